#include "PgStatement.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "BindValue.h"
#include "EngineText.h"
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

template <typename Number>
void decimalInto(Number n, std::string* out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out->assign(digits, end);
}

// A whole number as the server writes it (int2, int4, int8, oid).
qlonglong wholeNumberOf(const char* text) {
    const bool negative = *text == '-';
    if (negative || *text == '+')
        ++text;
    quint64 n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = n * 10 + static_cast<quint64>(*text - '0');
    return static_cast<qlonglong>(negative ? 0 - n : n);
}

// numeric, real, double precision; "NaN", "Infinity" and "-Infinity" included.
double doubleOf(const char* text) {
    double d = 0;
    std::from_chars(text, text + std::strlen(text), d);
    return d;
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

// Each value in the text form its marker takes, whatever the type the server gave the marker
// (bytes in binary form), converted once from where the QVariant holds it.
void PgStatement::bindValues(const QVariantList& values) {
    const auto count = static_cast<size_t>(prepared_->markers);
    texts_.resize(count);
    pointers_.assign(count, nullptr);
    lengths_.assign(count, 0);
    formats_.assign(count, 0);
    const size_t given = std::min(count, static_cast<size_t>(values.size()));
    for (size_t i = 0; i < given; ++i) {
        const QVariant& v = values.at(static_cast<qsizetype>(i));
        std::string& text = texts_[i];
        if (v.typeId() == QMetaType::QString) {
            // A null text is the empty text (bindableValue).
            utf8Into(heldValue<QString>(v), &text);
            pointers_[i] = text.c_str();
            continue;
        }
        if (v.isNull())
            continue;  // NULL
        switch (v.typeId()) {
            case QMetaType::Int:
                decimalInto(heldValue<int>(v), &text);
                break;
            case QMetaType::Short:
                decimalInto(heldValue<short>(v), &text);
                break;
            case QMetaType::LongLong:
                decimalInto(heldValue<qlonglong>(v), &text);
                break;
            case QMetaType::Bool:
                // A boolean marker reads 1/0 as true/false; a number or a text keeps 1/0, as
                // SQLite stores it.
                text.assign(1, heldValue<bool>(v) ? '1' : '0');
                break;
            case QMetaType::Char:
                decimalInto(static_cast<int>(heldValue<char>(v)), &text);
                break;
            case QMetaType::SChar:
                decimalInto(static_cast<int>(heldValue<signed char>(v)), &text);
                break;
            case QMetaType::Long:
                decimalInto(heldValue<long>(v), &text);
                break;
            case QMetaType::UChar:
                decimalInto(static_cast<unsigned>(heldValue<uchar>(v)), &text);
                break;
            case QMetaType::UShort:
                decimalInto(static_cast<unsigned>(heldValue<ushort>(v)), &text);
                break;
            case QMetaType::UInt:
                decimalInto(heldValue<uint>(v), &text);
                break;
            case QMetaType::ULong:
                decimalInto(heldValue<ulong>(v), &text);
                break;
            case QMetaType::ULongLong:
                decimalInto(heldValue<qulonglong>(v), &text);
                break;
            case QMetaType::Double:
            case QMetaType::Float: {
                const QByteArray number = doubleText(v.toDouble());
                text.assign(number.constData(), static_cast<size_t>(number.size()));
                break;
            }
            case QMetaType::QByteArray: {
                // The caller's bytes are sent as they are: they outlive the run.
                const QByteArray& bytes = heldValue<QByteArray>(v);
                pointers_[i] = bytes.constData();
                lengths_[i] = static_cast<int>(bytes.size());
                formats_[i] = 1;
                continue;
            }
            default:
                text = v.toString().toUtf8().toStdString();
                break;
        }
        pointers_[i] = text.c_str();
    }
}

PGresult* PgStatement::run(bool* stale) {
    tooLarge_ = false;
    if (heldLimit_ > 0)
        return runInRows(stale);
    const int count = prepared_->markers;
    PGconn* conn = connection_->handle();
    // An unnamed statement goes with its text and values in one round trip (Parse, Bind,
    // Execute, Sync), so a pooler that hands each transaction to another server session runs it
    // whole on one.
    PGresult* result = prepared_->name.isEmpty()
                           ? PQexecParams(conn, prepared_->numbered.constData(), count, nullptr,
                                          pointers_.data(), lengths_.data(), formats_.data(), 0)
                           : PQexecPrepared(conn, prepared_->name.constData(), count,
                                            pointers_.data(), lengths_.data(), formats_.data(), 0);
    *stale = isStale(result);
    return result;
}

PGresult* PgStatement::runInRows(bool* stale) {
    const int count = prepared_->markers;
    PGconn* conn = connection_->handle();
    const int sent =
        prepared_->name.isEmpty()
            ? PQsendQueryParams(conn, prepared_->numbered.constData(), count, nullptr,
                                pointers_.data(), lengths_.data(), formats_.data(), 0)
            : PQsendQueryPrepared(conn, prepared_->name.constData(), count, pointers_.data(),
                                  lengths_.data(), formats_.data(), 0);
    if (!sent)
        return nullptr;  // the connection's own failure
    PQsetSingleRowMode(conn);
    // The rows held so far, as one result of the statement's columns, and what they take.
    PGresult* rows = nullptr;
    size_t held = 0;
    PGresult* last = nullptr;
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_SINGLE_TUPLE) {
            // The end of the rows (with the columns, when there were none), or what ended them.
            if (last)
                PQclear(result);
            else
                last = result;
            continue;
        }
        if (!tooLarge_) {
            if (!rows)
                rows = PQcopyResult(result, PG_COPYRES_ATTRS);
            const int row = PQntuples(rows);
            const int columns = PQnfields(result);
            for (int c = 0; c < columns && rows; ++c) {
                const bool null = PQgetisnull(result, 0, c);
                const int length = null ? -1 : PQgetlength(result, 0, c);
                if (!PQsetvalue(rows, row, c, null ? nullptr : PQgetvalue(result, 0, c), length)) {
                    PQclear(rows);
                    rows = nullptr;
                }
                // libpq keeps a pointer and a length per value, and the value's bytes.
                held += 16 + static_cast<size_t>(std::max(length, 0));
            }
            if (!rows || held > heldLimit_) {
                tooLarge_ = true;
                PQclear(rows);
                rows = nullptr;
                char why[256];
                if (PGcancel* cancel = PQgetCancel(conn)) {
                    PQcancel(cancel, why, sizeof why);
                    PQfreeCancel(cancel);
                }
            }
        }
        PQclear(result);
    }
    if (tooLarge_) {
        PQclear(last);
        return nullptr;
    }
    if (rows && last && PQresultStatus(last) == PGRES_TUPLES_OK) {
        PQclear(last);
        return rows;
    }
    PQclear(rows);
    *stale = last && isStale(last);
    return last;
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

    bindValues(values);
    bool stale = false;
    PGresult* result = run(&stale);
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
            result = run(&stale);
        }
    }
    if (tooLarge_) {
        failure->number = kHeldLimitNumber;
        failure->text = QStringLiteral("The result is larger than may be held.");
        return false;
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_FATAL_ERROR && isMissing(result)) {
        // Prepared on one server session and run on another: a pooler in transaction mode.
        PQclear(result);
        failure->number = 26000;
        failure->text = QStringLiteral(
            "The database server ran this statement on a session that does not know it, so "
            "nothing of it ran: the court's connection pooler hands out sessions per "
            "transaction. Add zanto_pool_mode=transaction to the database address.");
        return false;
    }

    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        hold(result);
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

void PgStatement::hold(PGresult* result) {
    result_ = result;
    rows_ = PQntuples(result);
    columns_ = PQnfields(result);
    types_.resize(static_cast<size_t>(columns_));
    for (int c = 0; c < columns_; ++c)
        types_[static_cast<size_t>(c)] = PQftype(result, c);
}

int PgStatement::rowCount() const {
    return rows_;
}

QVariant PgStatement::value(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return {};
    const char* text = PQgetvalue(result_, row, column);
    // libpq gives SQL NULL as an empty value: only an empty one needs asking which it is.
    if (!*text && PQgetisnull(result_, row, column))
        return {};
    switch (types_[static_cast<size_t>(column)]) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(wholeNumberOf(text));
        case kNumeric:
        case kFloat4:
        case kFloat8:
            return QVariant(doubleOf(text));
        case kBool:
            return QVariant(*text == 't');
        case kBytea:
            return QVariant(bytesOf(text));
        default:
            return QVariant(stringFromEngine(text, PQgetlength(result_, row, column)));
    }
}

QStringList PgStatement::columnNames() const {
    return prepared_->columns;
}

int PgStatement::rowsAffected() const {
    return result_ ? static_cast<int>(wholeNumberOf(PQcmdTuples(result_))) : 0;
}

void PgStatement::clear() {
    if (result_)
        PQclear(result_);
    result_ = nullptr;
    rows_ = 0;
    columns_ = 0;
}

}  // namespace zanto
