#include "PgStatement.h"

#include <QLocale>
#include <cmath>
#include <vector>

#include "BindValue.h"
#include "PgConnection.h"

namespace zanto {

namespace {

// Type OIDs of PostgreSQL's built-in types (pg_type), fixed since they were made.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// A whole number without exponent or fraction (so that it is taken by an integer marker),
// anything else with the fewest digits that give the same double back.
QByteArray doubleText(double d) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    if (d == std::trunc(d))
        return QByteArray::number(d, 'f', 0);
    return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// A value in the text form its marker takes, whatever the type the server gave the marker.
QByteArray textOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            // A boolean marker reads 1/0 as true/false; a number or a text keeps 1/0, as SQLite
            // stores it.
            return v.toBool() ? "1" : "0";
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return QByteArray::number(v.toLongLong());
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return QByteArray::number(v.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return doubleText(v.toDouble());
        default:
            return v.toString().toUtf8();
    }
}

double doubleOf(const QByteArray& text) {
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity")
        return HUGE_VAL;
    if (text == "-Infinity")
        return -HUGE_VAL;
    return text.toDouble();
}

QByteArray bytesOf(const char* text) {
    size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes)
        return {};
    QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return out;
}

QString sqlStateOf(const PGresult* result) {
    return QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
}

// The server no longer has the statement in a form it can run (a table it reads changed its
// columns), or this server session never had it (a pooler handed over another session); nothing
// of it ran.
bool isStale(const PGresult* result) {
    if (PQresultStatus(result) != PGRES_FATAL_ERROR)
        return false;
    const QString state = sqlStateOf(result);
    return state == QLatin1String("0A000") || state == QLatin1String("26000");
}

bool isMissing(const PGresult* result) {
    return sqlStateOf(result) == QLatin1String("26000");
}

// A COPY the statement started is ended at once: the service exchanges no COPY data.
void endCopy(PGconn* conn, ExecStatusType status) {
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(conn, "COPY is not supported here");
    } else if (status == PGRES_COPY_OUT) {
        char* row = nullptr;
        while (PQgetCopyData(conn, &row, 0) > 0)
            PQfreemem(row);
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

}  // namespace

PgStatement::PgStatement(PgConnection* connection, std::shared_ptr<PgPrepared> prepared)
    : connection_(connection),
      alive_(connection->token()),
      prepared_(std::move(prepared)),
      text_(prepared_->text) {}

PgStatement::~PgStatement() {
    clear();
}

PGresult* PgStatement::run(const QVariantList& values, bool* stale) {
    const int count = prepared_->markers;
    std::vector<QByteArray> buffers(static_cast<size_t>(count));
    std::vector<const char*> pointers(static_cast<size_t>(count), nullptr);
    std::vector<int> lengths(static_cast<size_t>(count), 0);
    std::vector<int> formats(static_cast<size_t>(count), 0);
    for (int i = 0; i < count && i < values.size(); ++i) {
        const QVariant v = bindableValue(values.at(i));
        if (!v.isValid() || v.isNull())
            continue;
        const auto at = static_cast<size_t>(i);
        if (v.typeId() == QMetaType::QByteArray) {
            buffers[at] = v.toByteArray();
            formats[at] = 1;
            lengths[at] = static_cast<int>(buffers[at].size());
        } else {
            buffers[at] = textOf(v);
        }
        pointers[at] = buffers[at].constData();
    }
    PGconn* conn = connection_->handle();
    // An unnamed statement goes with its text and values in one round trip (Parse, Bind,
    // Execute, Sync), so a pooler that hands each transaction to another server session runs it
    // whole on one.
    PGresult* result = prepared_->name.isEmpty()
                           ? PQexecParams(conn, prepared_->numbered.constData(), count, nullptr,
                                          pointers.data(), lengths.data(), formats.data(), 0)
                           : PQexecPrepared(conn, prepared_->name.constData(), count,
                                            pointers.data(), lengths.data(), formats.data(), 0);
    *stale = isStale(result);
    return result;
}

bool PgStatement::exec(const QVariantList& values, Failure* failure) {
    clear();
    if (alive_.expired()) {
        // The connection object may be gone too: nothing of it is touched.
        *failure = {kConnectionLostNumber,
                    QStringLiteral("The database connection the statement was prepared on is "
                                   "closed.")};
        return false;
    }
    if (!prepared_->live) {
        std::shared_ptr<PgPrepared> again = connection_->prepared(text_, failure);
        if (!again)
            return false;
        prepared_ = std::move(again);
    } else {
        connection_->touch(prepared_.get());
    }
    if (!connection_->isOpen()) {
        *failure = connection_->closedFailure();
        return false;
    }

    bool stale = false;
    PGresult* result = run(values, &stale);
    if (stale) {
        connection_->forget(prepared_);
        // Outside a transaction the failed run left nothing behind, so it runs again on the
        // statement prepared anew; inside one the caller rolls back and the next run prepares.
        if (connection_->transactionStatus() == PQTRANS_IDLE) {
            std::shared_ptr<PgPrepared> again = connection_->prepared(text_, failure);
            if (!again) {
                PQclear(result);
                return false;
            }
            prepared_ = std::move(again);
            PQclear(result);
            result = run(values, &stale);
        }
    }
    if (isMissing(result)) {
        // Prepared on one server session and run on another: a pooler in transaction mode.
        PQclear(result);
        failure->number = 26000;
        failure->text = QStringLiteral(
            "The database server ran this statement on a session that does not know it, so "
            "nothing of it ran: the court's connection pooler hands out sessions per "
            "transaction. Add zanto_pool_mode=transaction to the database address.");
        return false;
    }

    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        result_ = result;
        if (!prepared_->columnsKnown) {
            const int columns = PQnfields(result);
            for (int i = 0; i < columns; ++i)
                prepared_->columns << QString::fromUtf8(PQfname(result, i));
            prepared_->columnsKnown = true;
        }
        select_ = status == PGRES_TUPLES_OK;
        connection_->succeeded();
        return true;
    }
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        PQclear(result);
        endCopy(connection_->handle(), status);
        connection_->succeeded();
        failure->number = -1;
        failure->text = QStringLiteral("COPY cannot run through the database service.");
        return false;
    }
    if (!connection_->checkLost(result, failure))
        *failure = connection_->failureOf(result);
    PQclear(result);
    return false;
}

bool PgStatement::isSelect() const {
    return select_;
}

int PgStatement::rowCount() const {
    return result_ ? PQntuples(result_) : 0;
}

QVariant PgStatement::value(int row, int column) const {
    if (!result_ || row < 0 || column < 0 || row >= PQntuples(result_) ||
        column >= PQnfields(result_) || PQgetisnull(result_, row, column))
        return {};
    const char* text = PQgetvalue(result_, row, column);
    const int length = PQgetlength(result_, row, column);
    switch (PQftype(result_, column)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        case kNumeric:
        case kFloat4:
        case kFloat8:
            return QVariant(doubleOf(QByteArray::fromRawData(text, length)));
        case kBool:
            return QVariant(length > 0 && text[0] == 't');
        case kBytea:
            return QVariant(bytesOf(text));
        default:
            return QVariant(QString::fromUtf8(text, length));
    }
}

QStringList PgStatement::columnNames() const {
    return prepared_->columns;
}

int PgStatement::rowsAffected() const {
    return result_ ? QByteArray(PQcmdTuples(result_)).toInt() : 0;
}

void PgStatement::clear() {
    if (result_)
        PQclear(result_);
    result_ = nullptr;
}

}  // namespace zanto
