#include "clsAS400Query.h"

#include <algorithm>
#include <optional>

#include "Database.h"
#include "ErrorPresenter.h"
#include "PgConnection.h"
#include "PreparedStatement.h"
#include "SqlTranslator.h"
#include "SqliteEngine.h"

namespace zanto {

namespace {

// On PostgreSQL a read-only object's statement is prepared and run inside a READ ONLY
// transaction with a time limit, begun before anything of the statement reaches the server; the
// rows are held before it is rolled back. A connection lost meanwhile is left as it is: nothing
// is sent on the connection made after it.
class ServerReadOnlyRun {
public:
    ServerReadOnlyRun() = default;
    ServerReadOnlyRun(const ServerReadOnlyRun&) = delete;
    ServerReadOnlyRun& operator=(const ServerReadOnlyRun&) = delete;
    ~ServerReadOnlyRun() {
        DatabaseFailure ignored;
        if (active_ && connection_->isOpen() && connection_->session() == session_)
            connection_->command("ROLLBACK", &ignored);
    }

    bool begin(DatabaseFailure* failure) {
        if (Database::transactionDepth() > 0) {
            *failure = {-817, QStringLiteral("A statement that may only read cannot run inside a "
                                             "transaction that writes.")};
            return false;
        }
        connection_ = Database::postgresForReading();
        if (!connection_) {
            *failure = {-1, Database::openError()};
            return false;
        }
        session_ = connection_->session();
        if (!connection_->command("BEGIN TRANSACTION READ ONLY", failure))
            return false;
        active_ = true;
        const QByteArray limit =
            "SET LOCAL statement_timeout = " + QByteArray::number(Database::readOnlyTimeLimit());
        return connection_->command(limit.constData(), failure);
    }

private:
    PgConnection* connection_ = nullptr;
    quint64 session_ = 0;
    bool active_ = false;
};

// Over ODBC to a PostgreSQL server a read-only object's statement runs in a READ ONLY
// transaction of its own on the reading connection, with the time limit on the server too
// (Database::beginOdbcReading); it is rolled back when the run ends.
class OdbcReadOnlyRun {
public:
    OdbcReadOnlyRun() = default;
    OdbcReadOnlyRun(const OdbcReadOnlyRun&) = delete;
    OdbcReadOnlyRun& operator=(const OdbcReadOnlyRun&) = delete;
    ~OdbcReadOnlyRun() {
        if (active_)
            Database::endOdbcReading();
    }

    bool begin(DatabaseFailure* failure) {
        active_ = Database::beginOdbcReading(failure);
        return active_;
    }

private:
    bool active_ = false;
};

// A statement that only reads can run once more after a lost connection, when no transaction is
// open: nothing of it was kept.
bool onlyReadsByItsText(const QString& sql) {
    const QStringView text = QStringView(sql).trimmed();
    return text.startsWith(QLatin1String("Select"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("With"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("Values"), Qt::CaseInsensitive);
}

// A read-only statement that the engine stopped, on every engine told with one number and one
// text: DB2 for i's numbers for an interrupted statement and for a resource that ran out.
DatabaseFailure stoppedOrAsGiven(const DatabaseFailure& failure) {
    switch (failure.number) {
        case 9:      // SQLITE_INTERRUPT: the progress handler's time limit
        case 57014:  // PostgreSQL's query_canceled: statement_timeout
        case -952:   // DB2 for i through ODBC: the query timeout interrupted it
            return {clsAS400Query::kStoppedNumber,
                    QStringLiteral("The search took too long and was stopped.")};
        case 7:                 // SQLITE_NOMEM: the memory limit
        case 18:                // SQLITE_TOOBIG: a value or the result past its limit
        case kHeldLimitNumber:  // the rows past Database::readOnlyResultLimit
        case 53200:             // PostgreSQL's out_of_memory
            return {clsAS400Query::kTooLargeNumber,
                    QStringLiteral("The search needed more memory than it may use and was "
                                   "stopped.")};
        default:
            // Over ODBC the driver's text is all there is: its timeout (HYT00), or PostgreSQL's
            // own words for the statement time limit.
            if (failure.text.contains(QLatin1String("HYT00")) ||
                failure.text.contains(
                    QLatin1String("canceling statement due to statement timeout")))
                return {clsAS400Query::kStoppedNumber,
                        QStringLiteral("The search took too long and was stopped.")};
            return failure.text.contains(QLatin1String("54001"))  // statement too complex
                       ? DatabaseFailure{clsAS400Query::kTooLargeNumber,
                                         QStringLiteral("The search needed more memory than it "
                                                        "may use and was stopped.")}
                       : failure;
    }
}

}  // namespace

clsAS400Query::clsAS400Query(QObject* parent) : QObject(parent) {}

clsAS400Query::~clsAS400Query() = default;

void clsAS400Query::setSQL(const QString& statement) {
    sql_ = statement;
}

bool clsAS400Query::holds(const Kept& kept) const {
    return kept.readOnly == readOnly_ && (sql_.isSharedWith(kept.text) || sql_ == kept.text);
}

void clsAS400Query::select(Kept* kept) {
    current_ = kept;
    query_ = kept->statement.get();
    kept->lastUse = ++useClock_;
}

void clsAS400Query::discardCurrent() {
    const auto found =
        std::find_if(kept_.begin(), kept_.end(),
                     [this](const std::unique_ptr<Kept>& k) { return k.get() == current_; });
    if (found != kept_.end())
        kept_.erase(found);
    current_ = nullptr;
    query_ = nullptr;
}

void clsAS400Query::discardAll() {
    kept_.clear();
    current_ = nullptr;
    query_ = nullptr;
}

bool clsAS400Query::prepare(PreparedStatement::Failure* failure) {
    // A statement run before on the same connection is run again as it was prepared; its text
    // is neither translated nor looked up again.
    const quint64 generation = Database::generation();
    if (generation != generation_) {
        discardAll();
        generation_ = generation;
    }
    if (current_ && holds(*current_)) {
        current_->lastUse = ++useClock_;
        return true;
    }
    for (const std::unique_ptr<Kept>& kept : kept_) {
        if (holds(*kept)) {
            select(kept.get());
            return true;
        }
    }
    const QString translated = SqlTranslator::translate(sql_, Database::dialect());
    std::unique_ptr<PreparedStatement> statement = PreparedStatement::prepare(
        translated, failure,
        readOnly_ ? PreparedStatement::For::Reading : PreparedStatement::For::Service);
    // Opening the connection may have made a new one: what was kept belongs to the old one.
    if (Database::generation() != generation_) {
        discardAll();
        generation_ = Database::generation();
    }
    current_ = nullptr;
    query_ = nullptr;
    if (!statement)
        return false;
    if (kept_.size() >= kKeptStatements)
        kept_.erase(
            std::min_element(kept_.begin(), kept_.end(),
                             [](const std::unique_ptr<Kept>& a, const std::unique_ptr<Kept>& b) {
                                 return a->lastUse < b->lastUse;
                             }));
    auto kept = std::make_unique<Kept>();
    kept->text = sql_;
    kept->readOnly = readOnly_;
    kept->statement = std::move(statement);
    select(kept.get());
    kept_.push_back(std::move(kept));
    return true;
}

bool clsAS400Query::runOnce(const QVariantList& Params, PreparedStatement::Failure* failure) {
    // A second address that cannot be used runs nothing, on any backend.
    if (readOnly_ && !Database::readingUsable(failure))
        return false;
    const ConnectionSettings::Backend backend = Database::settings().backend;
    ServerReadOnlyRun serverReadOnly;
    if (readOnly_ && backend == ConnectionSettings::Backend::PostgreSql &&
        !serverReadOnly.begin(failure))
        return false;
    OdbcReadOnlyRun odbcReadOnly;
    if (readOnly_ && backend == ConnectionSettings::Backend::Odbc && !odbcReadOnly.begin(failure))
        return false;
    if (!prepare(failure))
        return false;
    if (readOnly_ && !query_->onlyReads()) {
        // DB2 for i: the statement would change the database.
        *failure = {-817, QStringLiteral("This statement would change the database; here it may "
                                         "only read.")};
        return false;
    }
    bool ran;
    if (readOnly_) {
        std::optional<SqliteLimitedRun> limited;
        if (sqlite3* handle =
                backend == ConnectionSettings::Backend::Sqlite ? Database::sqliteHandle() : nullptr)
            limited.emplace(handle, Database::readOnlyTimeLimit());
        query_->setHeldLimit(static_cast<size_t>(Database::readOnlyResultLimit()));
        ran = query_->exec(Params, failure);
        query_->setHeldLimit(0);
    } else {
        ran = query_->exec(Params, failure);
    }
    if (!ran) {
        discardCurrent();
        return false;
    }
    return true;
}

qint32 clsAS400Query::Execute(const QString& statement, const QVariantList& Params, qint32 Option1,
                              qint32 Option2) {
    Q_UNUSED(Option1);
    Q_UNUSED(Option2);
    if (!statement.isEmpty())
        sql_ = statement;
    row_ = 0;
    rows_ = 0;
    if (query_)
        query_->clear();
    if (sql_.isEmpty())
        return 0;

    PreparedStatement::Failure refused;
    if (Database::refusesStatements(&refused)) {
        fail(refused.number, refused.text);
        return 0;
    }
    if (Database::takeInjectedFailure(&refused.number, &refused.text)) {
        fail(refused.number, refused.text);
        return 0;
    }
    if (readOnly_ && SqlTranslator::separatesStatements(sql_, Database::dialect())) {
        // DB2 for i's "illegal symbol" number.
        fail(-104, QStringLiteral("Only one statement may run here: \";\" may stand only inside "
                                  "a text in quotes."));
        return 0;
    }
    PreparedStatement::Failure failure;
    if (!runOnce(Params, &failure)) {
        if (!Database::isConnectionLost(failure)) {
            const DatabaseFailure explained =
                readOnly_ ? stoppedOrAsGiven(failure) : Database::explained(failure);
            fail(explained.number, explained.text);
            return 0;
        }
        // A lost connection: inside a transaction the save is over (nothing of it was kept); a
        // read outside one runs once more on a new connection before anything is shown.
        if (Database::transactionDepth() > 0) {
            fail(kConnectionLostNumber, Database::lostDuringTransaction(failure.text));
            return 0;
        }
        if (!(readOnly_ || onlyReadsByItsText(sql_))) {
            fail(kConnectionLostNumber,
                 QStringLiteral("The connection to the court database was lost, so it cannot "
                                "be told whether this change was written. Look at the record "
                                "before you make it again. (%1)")
                     .arg(failure.text));
            return 0;
        }
        PreparedStatement::Failure again;
        if (!runOnce(Params, &again)) {
            if (!Database::isConnectionLost(again) && again.number != -1) {
                const DatabaseFailure explained =
                    readOnly_ ? stoppedOrAsGiven(again) : Database::explained(again);
                fail(explained.number, explained.text);
                return 0;
            }
            fail(kConnectionLostNumber,
                 QStringLiteral("The connection to the court database was lost and could not "
                                "be made again. Please try again in a moment; if it goes on, "
                                "tell the court's administrator. (%1)")
                     .arg(again.text));
            return 0;
        }
    }
    errorNumber_ = 0;
    errorText_.clear();
    current_->columnsChecked = false;
    if (query_->isSelect()) {
        rows_ = query_->rowCount();
        return rows_ > 0 ? 1 : 0;
    }
    const int affected = query_->rowsAffected();
    return affected < 0 ? 0 : affected;
}

int clsAS400Query::fieldIndex(const QString& Name) const {
    return current_ ? currentColumns().placeOf(Name) : -1;
}

QVariant clsAS400Query::fieldAt(int column) const {
    if (row_ >= rows_ || column < 0)
        return {};
    return query_->value(row_, column);
}

QVariant clsAS400Query::FieldValue(const QString& Name) const {
    // A current row means a statement that ran.
    if (row_ >= rows_)
        return {};
    const int column = currentColumns().placeOf(Name);
    return column < 0 ? QVariant() : query_->value(row_, column);
}

void clsAS400Query::MoveNext() {
    if (row_ < rows_)
        ++row_;
}

bool clsAS400Query::EOF() const {
    return row_ >= rows_;
}

void clsAS400Query::CloseQuery() {
    row_ = 0;
    rows_ = 0;
    if (query_)
        query_->clear();
}

bool clsAS400Query::lastErrorIsKeyViolation() const {
    // SQLite: SQLITE_CONSTRAINT and its primary-key and unique codes; PostgreSQL and DB2 for i:
    // SQLSTATE 23505; DB2's own SQL0803.
    switch (errorNumber_) {
        case 19:
        case 1555:
        case 2067:
        case 23505:
        case -803:
            return true;
        default:
            return errorText_.contains(QLatin1String("23505")) ||
                   errorText_.contains(QLatin1String("SQL0803"));
    }
}

bool clsAS400Query::lastErrorIsConnectionLost() const {
    return errorNumber_ == kConnectionLostNumber;
}

bool clsAS400Query::lastErrorIsTransient() const {
    return Database::isTransient({errorNumber_, errorText_});
}

bool clsAS400Query::lastErrorIsInTheStatement() const {
    if (errorNumber_ == 0)
        return false;
    // PostgreSQL's SQLSTATE: the number when it is all digits, else at the end of the text.
    QString state;
    if (errorNumber_ >= 10000 && errorNumber_ <= 99999)
        state = QString::number(errorNumber_);
    else if (const qsizetype at = errorText_.lastIndexOf(QLatin1String("(SQLSTATE ")); at >= 0)
        state = errorText_.mid(at + 10, 5);
    if (!state.isEmpty())
        return (state.startsWith(QLatin1String("42")) && state != QLatin1String("42501")) ||
               state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("21"));
    switch (Database::settings().backend) {
        case ConnectionSettings::Backend::Sqlite:
            // SQLITE_ERROR (an SQL error), SQLITE_MISMATCH, SQLITE_RANGE
            return errorNumber_ == 1 || errorNumber_ == 20 || errorNumber_ == 25;
        case ConnectionSettings::Backend::Odbc:
            if (Database::dialect() == Dialect::PostgreSql)
                return errorText_.contains(QLatin1String("syntax error"), Qt::CaseInsensitive);
            // DB2 for i: SQL0104 to SQL0499 (syntax, names, types, values), SQL0802 (a value
            // that does not fit), SQL0811 (a subquery of more than one row)
            return (errorNumber_ <= -104 && errorNumber_ >= -499) || errorNumber_ == -802 ||
                   errorNumber_ == -811;
        case ConnectionSettings::Backend::PostgreSql:
            return false;
    }
    return false;
}

void clsAS400Query::ShowError(QObject* ParentForm) const {
    ErrorPresenter::present(ParentForm, errorNumber_, errorText_);
}

void clsAS400Query::fail(qint32 number, const QString& text) {
    errorNumber_ = number;
    errorText_ = text;
    qint32 n = number;
    QString d = text;
    emit Error(n, d);
}

}  // namespace zanto
