/*
 * Runs administrative statements, transactions and bulk loads over one PgConnection. exec prepares
 * and runs a statement through that connection and copies its rows out; begin, commit and rollback
 * send plain commands; copyRows goes past prepared statements and streams rows in COPY's text form
 * straight through libpq. exec and copyRows both set rowsAffected_ to zero at the start and fill
 * it again only on an answer of success. The two onPostgres factories differ only in who owns the
 * connection.
 */
#include <libpq-fe.h>

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "AdminSession.h"
#include "PgConnection.h"
#include "PreparedStatement.h"

namespace zanto {

namespace {

// A value in COPY's text form: \N for NULL; a backslash, tab, newline and carriage return of a
// text escaped, so that a value can end neither its column nor its row.
void appendCopyValue(const QVariant& v, QByteArray* line) {
    // A null value of type QString goes on as an empty text; other null values, an invalid
    // QVariant included, are written as NULL.
    if (v.isNull() && v.typeId() != QMetaType::QString) {
        line->append("\\N");
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
            line->append(QByteArray::number(v.toLongLong()));
            return;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar:
            line->append(QByteArray::number(v.toULongLong()));
            return;
        case QMetaType::Bool:
            line->append(v.toBool() ? '1' : '0');
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // A whole double is written without point or exponent, so 1500.0 becomes 1500, which
            // an integer column takes too. 12.5 goes as the fewest digits that read back as the
            // same double.
            line->append(d == std::trunc(d)
                             ? QByteArray::number(d, 'f', 0)
                             : QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1());
            return;
        }
        default:
            break;
    }
    const QByteArray text = v.toString().toUtf8();
    // Going byte by byte is sound because in UTF-8 the bytes of a multi-byte character are all
    // 0x80 or above and cannot equal one of the four escaped characters.
    for (const char c : text) {
        switch (c) {
            case '\\':
                line->append("\\\\");
                break;
            case '\t':
                line->append("\\t");
                break;
            case '\n':
                line->append("\\n");
                break;
            case '\r':
                line->append("\\r");
                break;
            default:
                line->append(c);
        }
    }
}

// Names are put into the COPY statement unquoted, hence the narrow form: ATYDTA passes, while A-B,
// 1A and an empty name do not.
bool isSchemaName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Accepts a null result, for which the connection's own message is used. simplified() folds
// libpq's several lines into one.
QString resultError(PGconn* conn, const PGresult* result) {
    QString text =
        result ? QString::fromUtf8(PQresultErrorMessage(result)).simplified() : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).simplified();
    return text.isEmpty() ? QStringLiteral("The statement failed.") : text;
}

// PostgreSQL through libpq, on the service's own connection class: statements go through the
// extended protocol (a text holding a second statement is refused before any of it runs), values
// are bound as the service binds them, rows read as the service reads them. They go unnamed:
// the schema's work alters tables inside its transaction, after which a statement kept on the
// server could not run (its plan's result changed) and would abort the transaction.
class PgAdminSession final : public AdminSession {
public:
    PgAdminSession(PgConnection* connection, std::unique_ptr<PgConnection> owned)
        : connection_(connection), owned_(std::move(owned)) {
        // The switch belongs to the connection, not to this session: a borrowed connection goes on
        // sending unnamed statements after this object is gone, until it is opened again.
        connection_->sendStatementsUnnamed();
    }

    Dialect dialect() const override { return Dialect::PostgreSql; }

    bool exec(const QString& text, const QVariantList& values, QList<QVariantList>* rows,
              QString* error) override {
        rowsAffected_ = 0;
        PreparedStatement::Failure failure;
        std::unique_ptr<PreparedStatement> statement = connection_->prepare(text, &failure);
        if (!statement || !statement->exec(values, &failure)) {
            if (error)
                *error = failure.text;
            return false;
        }
        rowsAffected_ = statement->rowsAffected();
        // The caller's list is cleared only after success, so a failed statement leaves its old
        // contents. The whole result is copied into memory, which matters for large queries.
        if (rows) {
            rows->clear();
            const int columns = static_cast<int>(statement->columnNames().size());
            rows->reserve(statement->rowCount());
            for (int r = 0; r < statement->rowCount(); ++r) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << statement->value(r, c);
                rows->append(std::move(row));
            }
        }
        return true;
    }

    qint64 rowsAffected() const override { return rowsAffected_; }

    bool begin(QString* error) override { return command("BEGIN", error); }

    bool commit(QString* error) override {
        // COMMIT of a transaction that a failed statement aborted answers ROLLBACK, not a
        // failure: it is told as one here.
        if (connection_->transactionStatus() == PQTRANS_INERROR) {
            rollback();
            if (error)
                *error = QStringLiteral(
                    "The transaction was rolled back: a statement of it had failed.");
            return false;
        }
        if (command("COMMIT", error))
            return true;
        // A COMMIT the server refused has normally ended the transaction already, and rollback
        // then returns at once because the session is idle.
        rollback();
        return false;
    }

    // Outside a transaction nothing is sent. A closed connection reports an unknown state rather
    // than idle, so the command is tried, fails, and its failure is dropped.
    void rollback() override {
        if (connection_->transactionStatus() == PQTRANS_IDLE)
            return;
        PreparedStatement::Failure ignored;
        connection_->command("ROLLBACK", &ignored);
    }

    bool canCopy() const override { return true; }

    bool copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                  QString* error) override;

private:
    bool command(const char* text, QString* error) {
        PreparedStatement::Failure failure;
        if (connection_->command(text, &failure))
            return true;
        if (error)
            *error = failure.text;
        return false;
    }

    PgConnection* connection_;
    // Null when the connection is borrowed; otherwise destroying the session closes the connection
    // with it. connection_ is the pointer used in both cases.
    std::unique_ptr<PgConnection> owned_;
    qint64 rowsAffected_ = 0;
};

bool PgAdminSession::copyRows(const QString& table, const QStringList& columns,
                              const QList<QVariantList>& rows, QString* error) {
    rowsAffected_ = 0;
    QString ignored;
    // Gives the error paths below a place to write even when the caller passed null.
    QString* why = error ? error : &ignored;
    bool named = isSchemaName(table) && !columns.isEmpty();
    for (const QString& column : columns)
        named = named && isSchemaName(column);
    if (!named) {
        *why = QStringLiteral("COPY takes the schema's own table and column names only.");
        return false;
    }
    PGconn* conn = connection_->handle();
    if (!connection_->isOpen()) {
        *why = QStringLiteral("The database connection is not open.");
        return false;
    }
    // For table ZIPDTA and columns A and B this reads COPY LEXLIB.ZIPDTA (A,B) FROM STDIN. The
    // values in each row must follow the same order as the columns.
    const QByteArray statement = QStringLiteral("COPY LEXLIB.%1 (%2) FROM STDIN")
                                     .arg(table, columns.join(QLatin1Char(',')))
                                     .toUtf8();
    PGresult* started =
        PQexecParams(conn, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        *why = resultError(conn, started);
        PQclear(started);
        return false;
    }
    // From here the connection is in copy mode: no other statement can run until the copy is ended
    // and its results are read to the last.
    PQclear(started);
    // The rows go in pieces of about 256 KiB, each one call of libpq.
    QByteArray buffer;
    // The extra room beyond 256 KiB takes the row that crosses the mark, usually without the
    // buffer growing.
    buffer.reserve(300 * 1024);
    bool sent = true;
    for (const QVariantList& row : rows) {
        if (row.size() != columns.size()) {
            // Ending with a message makes the server fail the whole COPY, pieces already sent
            // included. That message comes back through the result loop below.
            PQputCopyEnd(conn, "a row does not have one value per column");
            sent = false;
            break;
        }
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                buffer.append('\t');
            appendCopyValue(row.at(c), &buffer);
        }
        buffer.append('\n');
        // Checked only after a whole row, so a piece ends at a row's end and may be larger than
        // 256 KiB by part of one row.
        if (buffer.size() >= 256 * 1024) {
            if (PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size())) != 1) {
                sent = false;
                break;
            }
            buffer.clear();
        }
    }
    if (sent && !buffer.isEmpty() &&
        PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size())) != 1)
        sent = false;
    if (sent && PQputCopyEnd(conn, nullptr) != 1)
        sent = false;
    bool ok = sent;
    QString failure;
    // Read until null even after a failure, otherwise libpq would refuse the next command. The
    // first failure is kept as the most telling one.
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) == PGRES_COMMAND_OK) {
            rowsAffected_ = QByteArray(PQcmdTuples(result)).toLongLong();
        } else {
            ok = false;
            if (failure.isEmpty())
                failure = resultError(conn, result);
        }
        PQclear(result);
    }
    if (!ok)
        *why = QStringLiteral("%1: %2").arg(
            table, failure.isEmpty() ? resultError(conn, nullptr) : failure);
    return ok;
}

}  // namespace

// The caller keeps ownership, so the connection must outlive the session.
std::unique_ptr<AdminSession> AdminSession::onPostgres(PgConnection* connection) {
    return std::make_unique<PgAdminSession>(connection, nullptr);
}

std::unique_ptr<AdminSession> AdminSession::onPostgres(std::unique_ptr<PgConnection> connection) {
    // Taken before the move, which leaves connection empty.
    PgConnection* used = connection.get();
    return std::make_unique<PgAdminSession>(used, std::move(connection));
}

}  // namespace zanto
