#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include "AdminSession.h"
#include "DatabaseAddress.h"
#include "DatabaseFailure.h"
#include "PgConnection.h"
#include "PreparedStatement.h"
#include "Schema.h"
#include "SqliteEngine.h"

namespace zanto {

namespace {

const char kConnectionName[] = "zanto";
const char kReadingConnectionName[] = "zanto_reading";

struct State {
    bool configured = false;
    ConnectionSettings settings;
    Database::Creation creation = Database::Creation::ExistingOnly;
    DatabaseAddress::Origin origin = DatabaseAddress::Origin::Default;
    QString openError;
    QString settingsError;
    DatabaseFailure lastFailure;
    int refusals = 0;
    DatabaseFailure refusal;
    int busyTimeout = -1;
    int readOnlyTimeLimit = 30000;
    // PostgreSQL: the service's own connection, on libpq.
    std::unique_ptr<PgConnection> postgres;
    // The read-only objects' own PostgreSQL connection, when a second address names one.
    bool readingConfigured = false;
    bool readingNamed = false;
    ConnectionSettings reading;
    QString readingOrigin;
    QString readingError;
    std::unique_ptr<PgConnection> readingPostgres;
    qint64 readOnlyResultLimit = 256LL * 1024 * 1024;
    quint64 generation = 1;
    // SQLite: the handle of the open driver connection.
    sqlite3* sqlite = nullptr;
    int depth = 0;
    // The connection was lost inside the open transaction: it is over on the server, and until
    // every level of it has ended here nothing more of it runs (on a new connection each
    // statement would be committed on its own).
    bool broken = false;
    DatabaseFailure brokenFailure;
    // The last commit lost its connection, and the server said afterwards that it committed.
    bool commitRecovered = false;
    int failCountdown = 0;
    QString failText;
};

State& state() {
    static State s;
    return s;
}

// Whether this user may write the file and what SQLite writes beside it (the -wal and -shm files,
// made in its folder).
bool mayWrite(const QFileInfo& file) {
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    if (::access(path.constData(), W_OK) != 0)
        return false;
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0)
        return true;
    return ::access((path + "-wal").constData(), W_OK) == 0 &&
           ::access((path + "-shm").constData(), W_OK) == 0;
}

bool openSqlite(QSqlDatabase& db, const ConnectionSettings& s, Database::Creation creation,
                QString* error) {
    const QFileInfo file(s.sqlitePath);
    const bool existed = file.exists();
    if (existed && ::access(QFile::encodeName(file.absoluteFilePath()).constData(), R_OK) != 0) {
        *error = QStringLiteral("permission denied: this user may not read the file");
        return false;
    }
    if (!existed) {
        if (creation == Database::Creation::ReadOnly) {
            *error = QStringLiteral("the file does not exist");
            return false;
        }
        if (!s.isDefault && creation == Database::Creation::ExistingOnly) {
            *error = QStringLiteral("the file does not exist (db init creates it)");
            return false;
        }
        if (!QDir().mkpath(file.absolutePath())) {
            *error = QStringLiteral("its folder cannot be created");
            return false;
        }
    }
    if (creation == Database::Creation::ReadOnly && file.size() == 0) {
        *error = QStringLiteral("the file is empty: it holds no court database");
        return false;
    }
    // A file this user may only read (a restored copy, a read-only share) is opened to read:
    // reading commands and windows work, and a save is refused with one clear message.
    const bool readOnly = creation == Database::Creation::ReadOnly || (existed && !mayWrite(file));
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Database::busyTimeout());
    db.setDatabaseName(s.sqlitePath);
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        // A file in write-ahead-log mode is read through its -shm file, which a folder this user
        // may not write cannot take: with none there, no program is writing the file, and it is
        // read as it stands.
        const bool shmThere = QFileInfo::exists(s.sqlitePath + QStringLiteral("-shm"));
        if (!shmThere && ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db.setDatabaseName(QStringLiteral("file:%1?immutable=1")
                                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(
                                       file.absoluteFilePath(), QByteArray("/")))));
        }
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        *error = failureOf(db.lastError()).text;
        return false;
    }
    if (!SqliteEngine::configure(db, error))
        return false;
    if (!existed &&
        !Schema::create(*AdminSession::onQt(db, Dialect::Sqlite), Dialect::Sqlite, error))
        return false;
    return true;
}

// Qt's ODBC driver puts "DSN=" in front of a connection string that names neither a driver nor a
// server, so "DSN=COURT" would reach the driver manager as "DSN=DSN=COURT" and find no data
// source: such a string is handed over without its leading key.
QString odbcDatabaseName(const QString& connection) {
    static const QRegularExpression leadingDsn(QStringLiteral("^\\s*DSN\\s*=\\s*"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (connection.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        connection.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return connection;
    QString name = connection;
    return name.remove(leadingDsn);
}

bool openOdbc(QSqlDatabase& db, const ConnectionSettings& s, QString* error) {
    db.setDatabaseName(odbcDatabaseName(s.odbcConnection));
    if (!db.open()) {
        *error = failureOf(db.lastError()).text;
        return false;
    }
    return true;
}

}  // namespace

void Database::configure(const ConnectionSettings& settings, Creation creation,
                         DatabaseAddress::Origin origin) {
    close();
    State& s = state();
    s.settings = settings;
    s.creation = creation;
    s.origin = origin;
    s.configured = true;
    s.openError.clear();
    s.settingsError.clear();
}

DatabaseAddress::Origin Database::addressOrigin() {
    settings();
    return state().origin;
}

const ConnectionSettings& Database::settings() {
    State& s = state();
    if (!s.configured) {
        const DatabaseAddress address = DatabaseAddress::choose();
        s.settings = ConnectionSettings::fromAddress(address, &s.settingsError);
        s.origin = address.origin;
        s.configured = true;
    }
    return s.settings;
}

namespace {

bool driverConnectionIsOpen() {
    return QSqlDatabase::contains(QLatin1String(kConnectionName)) &&
           QSqlDatabase::database(QLatin1String(kConnectionName), false).isOpen();
}

bool isPostgres() {
    return Database::settings().backend == ConnectionSettings::Backend::PostgreSql;
}

// Opens the connection through Qt SQL's driver for the configured database (SQLite, ODBC).
bool openDriverConnection() {
    const ConnectionSettings& settings = Database::settings();
    State& s = state();
    const bool sqlite = settings.backend == ConnectionSettings::Backend::Sqlite;
    if (!QSqlDatabase::isDriverAvailable(settings.driverName())) {
        // Each of Qt's drivers comes in a Debian package of its own.
        s.openError = QStringLiteral(
                          "Cannot open the %1: Qt's %2 driver is not installed (install the "
                          "Debian package %3).")
                          .arg(settings.describe(), settings.driverName(),
                               sqlite ? QStringLiteral("libqt6sql6-sqlite")
                                      : QStringLiteral("libqt6sql6-odbc"));
        return false;
    }
    QSqlDatabase db =
        QSqlDatabase::addDatabase(settings.driverName(), QLatin1String(kConnectionName));
    QString error;
    const bool ok =
        sqlite ? openSqlite(db, settings, s.creation, &error) : openOdbc(db, settings, &error);
    if (!ok) {
        s.openError =
            QStringLiteral("Cannot open the %1: %2").arg(settings.describe(), error.trimmed());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
        return false;
    }
    s.openError.clear();
    if (settings.backend == ConnectionSettings::Backend::Sqlite)
        s.sqlite = SqliteEngine::handle(db);
    return true;
}

}  // namespace

bool Database::isOpen() {
    const State& s = state();
    if (isPostgres())
        return s.postgres && s.postgres->isOpen();
    return driverConnectionIsOpen();
}

namespace {

void connectionLost(const DatabaseFailure& failure) {
    State& s = state();
    // Statements prepared on the lost connection are prepared again on the next one.
    ++s.generation;
    if (s.depth > 0 && !s.broken) {
        s.broken = true;
        s.brokenFailure = {kConnectionLostNumber, Database::lostDuringTransaction(failure.text)};
    }
}

}  // namespace

bool Database::open() {
    if (isOpen())
        return true;
    const ConnectionSettings& settings = Database::settings();
    State& s = state();
    if (!s.settingsError.isEmpty()) {
        s.openError = s.settingsError;
        return false;
    }
    if (!isPostgres()) {
        s.depth = 0;
        return openDriverConnection();
    }
    // A connection that was lost is made again on the same object, so that what holds it knows
    // by its session number that the old one is gone.
    if (!s.postgres) {
        s.postgres = std::make_unique<PgConnection>();
        s.postgres->setLostHandler(connectionLost);
    }
    QString error;
    ++s.generation;
    if (!s.postgres->open(settings, &error)) {
        s.openError =
            QStringLiteral("Cannot open the %1: %2").arg(settings.describe(), error.trimmed());
        return false;
    }
    s.openError.clear();
    return true;
}

QString Database::lostDuringTransaction(const QString& detail) {
    return QStringLiteral(
               "The connection to the court database was lost, so nothing of this save was "
               "written. Your entries are kept: press Save to try again. (%1)")
        .arg(detail);
}

bool Database::isConnectionLost(const DatabaseFailure& failure) {
    return failure.number == kConnectionLostNumber;
}

bool Database::lastCommitRecovered() {
    return state().commitRecovered;
}

PgConnection* Database::postgres() {
    if (!isPostgres() || !open())
        return nullptr;
    return state().postgres.get();
}

QSqlDatabase Database::readingConnection() {
    if (settings().backend != ConnectionSettings::Backend::Odbc)
        return connection();
    if (!open())
        return QSqlDatabase();
    const QLatin1String name(kReadingConnectionName);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(settings().driverName(), name);
    QString connection = odbcDatabaseName(settings().odbcConnection);
    // PostgreSQL's driver reads a select's rows a hundred at a time through a cursor (inside the
    // run's READ ONLY transaction) instead of the whole result at once, so the rows held in this
    // process stay within the read-only objects' bound.
    if (dialect() == Dialect::PostgreSql)
        connection += QStringLiteral(";UseDeclareFetch=1;Fetch=100");
    db.setDatabaseName(connection);
    // The data source itself refuses to write on this connection.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    if (!db.open()) {
        state().openError = QStringLiteral("Cannot open the %1 to read: %2")
                                .arg(settings().describe(), failureOf(db.lastError()).text);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return QSqlDatabase();
    }
    // Not every driver keeps the access mode (PostgreSQL's does not): a PostgreSQL server behind
    // the data source is told so itself, for the whole session, and each run begins a READ ONLY
    // transaction of its own (beginOdbcReading), which no setting of the session can undo.
    if (dialect() == Dialect::PostgreSql)
        QSqlQuery(db).exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return db;
}

bool Database::beginOdbcReading(DatabaseFailure* failure) {
    if (settings().backend != ConnectionSettings::Backend::Odbc || dialect() != Dialect::PostgreSql)
        return true;
    QSqlDatabase db = readingConnection();
    if (!db.isValid()) {
        *failure = {-1, openError()};
        return false;
    }
    if (!db.transaction()) {
        *failure = failureOf(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    const QString limit =
        QStringLiteral("SET LOCAL statement_timeout = %1").arg(readOnlyTimeLimit());
    if (!q.exec(QStringLiteral("SET TRANSACTION READ ONLY")) || !q.exec(limit)) {
        *failure = failureOf(q.lastError());
        db.rollback();
        return false;
    }
    return true;
}

void Database::endOdbcReading() {
    if (settings().backend != ConnectionSettings::Backend::Odbc ||
        dialect() != Dialect::PostgreSql ||
        !QSqlDatabase::contains(QLatin1String(kReadingConnectionName)))
        return;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kReadingConnectionName), false);
    if (db.isOpen())
        db.rollback();
}

namespace {

// What the SQL tab's own role may do beyond selecting, in words ("may change LEXLIB's tables,
// may end other sessions"); empty when nothing. Asked of the server right after connecting.
const char kBeyondSelecting[] =
    "SELECT concat_ws(', ',"
    " CASE WHEN r.rolsuper THEN 'is a superuser' END,"
    " CASE WHEN r.rolcreaterole THEN 'may create roles' END,"
    " CASE WHEN r.rolcreatedb THEN 'may create databases' END,"
    " CASE WHEN r.rolreplication THEN 'may replicate the server' END,"
    " CASE WHEN EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    "  WHERE n.nspname = 'lexlib' AND CASE WHEN c.relkind IN ('r', 'p', 'v', 'm', 'f')"
    "  THEN has_table_privilege(c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')"
    "  END)"
    "  THEN 'may change LEXLIB''s tables' END,"
    " CASE WHEN EXISTS (SELECT 1 FROM pg_sequence q JOIN pg_class c ON c.oid = q.seqrelid"
    "  JOIN pg_namespace n ON n.oid = c.relnamespace"
    "  WHERE n.nspname = 'lexlib' AND has_sequence_privilege(q.seqrelid, 'USAGE, UPDATE'))"
    "  THEN 'may move LEXLIB''s sequences' END,"
    " CASE WHEN has_schema_privilege('lexlib', 'CREATE') THEN 'may create objects in LEXLIB' END,"
    " CASE WHEN pg_has_role('pg_signal_backend', 'MEMBER') THEN 'may end other sessions' END,"
    " CASE WHEN pg_has_role('pg_write_all_data', 'MEMBER') OR"
    "  pg_has_role('pg_write_server_files', 'MEMBER') OR"
    "  pg_has_role('pg_execute_server_program', 'MEMBER')"
    "  THEN 'may write any data or server files' END)"
    " FROM pg_roles r WHERE r.rolname = current_user";

// The second address from where the program's addresses come from (DatabaseAddress), read once.
void readReadingAddress() {
    State& s = state();
    if (s.readingConfigured)
        return;
    const DatabaseAddress address = DatabaseAddress::chooseReading(Database::addressOrigin());
    Database::configureReading(address.text, address.originText());
}

}  // namespace

void Database::configureReading(const ConnectionSettings& settings) {
    State& s = state();
    s.readingPostgres.reset();
    s.reading = settings;
    s.readingNamed =
        settings.backend != ConnectionSettings::Backend::Sqlite || !settings.sqlitePath.isEmpty();
    s.readingOrigin = QStringLiteral("given for the SQL tab");
    s.readingError.clear();
    s.readingConfigured = true;
}

void Database::configureReading(const QString& address, const QString& origin) {
    configureReading(ConnectionSettings());
    State& s = state();
    s.readingOrigin = origin;
    if (address.trimmed().isEmpty())
        return;
    s.readingNamed = true;
    if (!ConnectionSettings::parse(address, &s.reading, &s.readingError)) {
        s.readingError =
            QStringLiteral("Cannot use the database %1: %2").arg(origin, s.readingError);
        s.reading = ConnectionSettings();
    }
}

bool Database::readingUsable(DatabaseFailure* failure) {
    readReadingAddress();
    State& s = state();
    if (!s.readingNamed)
        return true;
    QString why = s.readingError;
    if (why.isEmpty() && s.reading.backend != ConnectionSettings::Backend::PostgreSql)
        why = QStringLiteral(
                  "Cannot use the database %1: the SQL tab's own address must be a PostgreSQL "
                  "address (postgresql://... or host=... dbname=...), naming a role that may "
                  "only select.")
                  .arg(s.readingOrigin);
    if (why.isEmpty() && !isPostgres())
        why = QStringLiteral(
                  "Cannot use the database %1: the SQL tab has an address of its own only when "
                  "the court's database is on a PostgreSQL server.")
                  .arg(s.readingOrigin);
    if (why.isEmpty())
        return true;
    *failure = {-1, why};
    return false;
}

PgConnection* Database::postgresForReading() {
    State& s = state();
    if (!isPostgres())
        return nullptr;
    DatabaseFailure refused;
    if (!readingUsable(&refused)) {
        s.openError = refused.text;
        return nullptr;
    }
    if (!s.readingNamed)
        return postgres();
    if (s.readingPostgres && s.readingPostgres->isOpen())
        return s.readingPostgres.get();
    // Made again on the same object after a loss, as the service's own connection.
    if (!s.readingPostgres)
        s.readingPostgres = std::make_unique<PgConnection>();
    QString error;
    if (!s.readingPostgres->open(s.reading, &error)) {
        s.openError =
            QStringLiteral("Cannot open the %1: %2").arg(s.reading.describe(), error.trimmed());
        return nullptr;
    }
    // The role must be one that may only select: on a role that may do more, the SQL tab runs
    // nothing at all.
    QByteArray beyond;
    bool isNull = true;
    DatabaseFailure failure;
    if (!s.readingPostgres->queryValue(kBeyondSelecting, &beyond, &isNull, &failure)) {
        s.readingPostgres->close();
        s.openError = QStringLiteral("Cannot open the %1: what its role may do cannot be told (%2)")
                          .arg(s.reading.describe(), failure.text);
        return nullptr;
    }
    if (!isNull && !beyond.isEmpty()) {
        s.readingPostgres->close();
        s.openError = QStringLiteral(
                          "Cannot use the database %1: its role %2 %3. Give the SQL tab a role "
                          "that may only select (see the deployment guide).")
                          .arg(s.readingOrigin,
                               s.reading.pgUser.isEmpty() ? QStringLiteral("(the default)")
                                                          : s.reading.pgUser,
                               QString::fromUtf8(beyond));
        return nullptr;
    }
    return s.readingPostgres.get();
}

QString Database::openError() {
    return state().openError;
}

namespace {

// Closes a Qt SQL connection and forgets it (no QSqlDatabase of it may be left when it goes).
void removeDriverConnection(const char* name) {
    if (!QSqlDatabase::contains(QLatin1String(name)))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(name));
}

}  // namespace

void Database::close() {
    State& s = state();
    finalizeSqliteStatements();
    s.sqlite = nullptr;
    removeDriverConnection(kConnectionName);
    removeDriverConnection(kReadingConnectionName);
    s.postgres.reset();
    s.readingPostgres.reset();
    s.depth = 0;
    s.broken = false;
    ++s.generation;
}

sqlite3* Database::sqliteHandle() {
    State& s = state();
    if (!s.sqlite && settings().backend == ConnectionSettings::Backend::Sqlite && open())
        s.sqlite =
            SqliteEngine::handle(QSqlDatabase::database(QLatin1String(kConnectionName), false));
    return s.sqlite;
}

QSqlDatabase Database::connection() {
    if (isPostgres() || !open())
        return QSqlDatabase();
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

Dialect Database::dialect() {
    return settings().dialect;
}

quint64 Database::generation() {
    return state().generation;
}

namespace {

// Runs one of the service's own transaction statements. SQLite's run on the handle, which gives
// the extended result code (a busy file is 5, a stale snapshot 517).
bool control(const QString& statement, DatabaseFailure* failure) {
    if (isPostgres()) {
        PgConnection* postgres = Database::postgres();
        if (!postgres) {
            // Told as a lost connection, so that a writer keeps the clerk's entries.
            *failure = {kConnectionLostNumber,
                        QStringLiteral("The court database cannot be reached, so nothing was "
                                       "saved. Your entries are kept: press Save to try again in "
                                       "a moment; if it goes on, tell the court's administrator. "
                                       "(%1)")
                            .arg(Database::openError())};
            return false;
        }
        return postgres->command(statement.toUtf8().constData(), failure);
    }
    if (Database::settings().backend == ConnectionSettings::Backend::Sqlite) {
        sqlite3* handle = Database::sqliteHandle();
        if (!handle) {
            *failure = {-1, Database::openError()};
            return false;
        }
        if (sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, nullptr) ==
            SQLITE_OK)
            return true;
        *failure = {sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle))};
        return false;
    }
    QSqlDatabase db = Database::connection();
    if (!db.isValid()) {
        *failure = {-1, Database::openError()};
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    *failure = failureOf(q.lastError());
    return false;
}

bool isSqlite() {
    return Database::settings().backend == ConnectionSettings::Backend::Sqlite;
}

// The outer transaction elsewhere goes through the driver, which knows how its engine begins
// (ODBC switches autocommit off) and tells a commit that the server turned into a rollback.
enum class Outer { Begin, Commit, Rollback };
bool driverTransaction(Outer what, DatabaseFailure* failure) {
    QSqlDatabase db = Database::connection();
    if (!db.isValid()) {
        *failure = {-1, Database::openError()};
        return false;
    }
    const bool ok = what == Outer::Begin    ? db.transaction()
                    : what == Outer::Commit ? db.commit()
                                            : db.rollback();
    if (!ok)
        *failure = failureOf(db.lastError());
    return ok;
}

// What the server kept of a transaction whose COMMIT lost its connection, asked on a new
// connection: "committed", "aborted", or empty when it cannot be told. A transaction still "in
// progress" (its session not yet ended on the server) is waited for a little.
QByteArray transactionOutcome(const QByteArray& id) {
    if (id.isEmpty() ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const QByteArray ask = "SELECT txid_status(" + id + ")";
    for (int attempt = 0; attempt < 10; ++attempt) {
        PgConnection* postgres = Database::postgres();
        if (!postgres)
            return {};
        QByteArray status;
        bool isNull = true;
        DatabaseFailure failure;
        if (!postgres->queryValue(ask.constData(), &status, &isNull, &failure)) {
            if (!PgConnection::isLost(failure))
                return {};
        } else if (isNull) {
            return {};
        } else if (status != "in progress") {
            return status;
        }
        QThread::msleep(200);
    }
    return {};
}

// PostgreSQL answers COMMIT of a transaction in which a statement failed with a rollback: such a
// transaction is refused before it is sent. A COMMIT whose connection was lost is asked after
// on a new connection: the server keeps whether the transaction committed.
bool commitOnServer(DatabaseFailure* failure) {
    State& s = state();
    PgConnection* postgres = s.postgres.get();
    if (postgres && postgres->transactionStatus() == PQTRANS_INERROR) {
        *failure = {-1, QStringLiteral("A statement of the transaction failed, so nothing of it "
                                       "was written. (SQLSTATE 25P02)")};
        return false;
    }
    if (!postgres) {
        *failure = {kConnectionLostNumber, Database::openError()};
        return false;
    }
    QByteArray id;
    switch (postgres->commitTransaction(&id, failure)) {
        case PgConnection::CommitOutcome::Committed:
            return true;
        case PgConnection::CommitOutcome::Refused:
            return false;
        case PgConnection::CommitOutcome::Lost:
            break;
    }
    const QString detail = failure->text;
    if (id.isEmpty()) {
        // The transaction had written nothing.
        *failure = {kConnectionLostNumber, Database::lostDuringTransaction(detail)};
        return false;
    }
    const QByteArray outcome = transactionOutcome(id);
    if (outcome == "committed") {
        s.commitRecovered = true;
        return true;
    }
    if (outcome == "aborted") {
        *failure = {kConnectionLostNumber, Database::lostDuringTransaction(detail)};
        return false;
    }
    *failure = {kConnectionLostNumber,
                QStringLiteral("The connection to the court database was lost as the save was "
                               "being written, and whether the server kept it cannot be told. "
                               "Look at the record before you save it again. (%1)")
                    .arg(detail)};
    return false;
}

}  // namespace

bool Database::serialise(SerialLock lock, qint32 key) {
    State& s = state();
    if (s.broken) {
        s.lastFailure = s.brokenFailure;
        return false;
    }
    PgConnection* postgres = isPostgres() ? Database::postgres() : nullptr;
    if (!postgres)
        return true;
    DatabaseFailure failure;
    const std::unique_ptr<PreparedStatement> statement = postgres->prepare(
        QStringLiteral("Select pg_advisory_xact_lock(?::integer, ?::integer)"), &failure);
    if (statement && statement->exec({static_cast<int>(lock), key}, &failure))
        return true;
    // A lock whose connection went is told as the lost transaction it ended.
    s.lastFailure = s.broken ? s.brokenFailure : explained(failure);
    return false;
}

bool Database::command(const QString& statement, DatabaseFailure* failure) {
    return control(statement, failure);
}

bool Database::commandForReading(const QString& statement, DatabaseFailure* failure) {
    if (!isPostgres())
        return control(statement, failure);
    PgConnection* reading = postgresForReading();
    if (!reading) {
        *failure = {-1, openError()};
        return false;
    }
    return reading->command(statement.toUtf8().constData(), failure);
}

bool Database::begin() {
    State& s = state();
    DatabaseFailure failure;
    bool ok;
    if (s.broken) {
        s.lastFailure = s.brokenFailure;
        return false;
    }
    if (s.depth > 0)
        ok = control(QStringLiteral("SAVEPOINT zanto_%1").arg(s.depth), &failure);
    else if (isSqlite())
        ok = control(QStringLiteral("BEGIN IMMEDIATE"), &failure);
    else if (isPostgres()) {
        // A connection that went while idle (a restart, an ended session) is found by BEGIN,
        // which nothing has followed yet: it begins once more on a new connection.
        const bool wasOpen = s.postgres && s.postgres->isOpen();
        ok = control(QStringLiteral("BEGIN"), &failure);
        if (!ok && wasOpen && isConnectionLost(failure))
            ok = control(QStringLiteral("BEGIN"), &failure);
    } else
        ok = driverTransaction(Outer::Begin, &failure);
    if (!ok) {
        s.lastFailure = explained(failure);
        return false;
    }
    ++s.depth;
    return true;
}

bool Database::commit() {
    State& s = state();
    if (s.depth <= 0)
        return false;
    s.commitRecovered = false;
    if (s.broken) {
        s.lastFailure = s.brokenFailure;
        rollback();
        return false;
    }
    DatabaseFailure failure;
    const bool ok =
        s.depth > 1
            ? control(QStringLiteral("RELEASE SAVEPOINT zanto_%1").arg(s.depth - 1), &failure)
        : isSqlite()   ? control(QStringLiteral("COMMIT"), &failure)
        : isPostgres() ? commitOnServer(&failure)
                       : driverTransaction(Outer::Commit, &failure);
    if (!ok) {
        s.lastFailure = explained(failure);
        rollback();
        return false;
    }
    if (--s.depth == 0)
        s.broken = false;
    return true;
}

void Database::rollback() {
    State& s = state();
    if (s.depth <= 0)
        return;
    if (s.broken) {
        // Over on the server already: nothing is sent, least of all on a new connection.
        if (--s.depth == 0)
            s.broken = false;
        return;
    }
    DatabaseFailure ignored;
    if (s.depth > 1) {
        control(QStringLiteral("ROLLBACK TO SAVEPOINT zanto_%1").arg(s.depth - 1), &ignored);
        control(QStringLiteral("RELEASE SAVEPOINT zanto_%1").arg(s.depth - 1), &ignored);
    } else if (isSqlite() || isPostgres()) {
        control(QStringLiteral("ROLLBACK"), &ignored);
    } else {
        driverTransaction(Outer::Rollback, &ignored);
    }
    if (--s.depth == 0)
        s.broken = false;
}

int Database::transactionDepth() {
    return state().depth;
}

DatabaseFailure Database::lastFailure() {
    return state().lastFailure;
}

void Database::refuseStatements(const DatabaseFailure& failure) {
    State& s = state();
    if (s.refusals++ == 0)
        s.refusal = failure;
}

void Database::allowStatements() {
    State& s = state();
    if (s.refusals > 0)
        --s.refusals;
}

bool Database::refusesStatements(DatabaseFailure* failure) {
    const State& s = state();
    if (s.broken) {
        if (failure)
            *failure = s.brokenFailure;
        return true;
    }
    if (s.refusals <= 0)
        return false;
    if (failure)
        *failure = s.refusal;
    return true;
}

bool Database::isTransient(const DatabaseFailure& failure) {
    switch (failure.number) {
        case 40001:
        case -911:
        case -913:
            return true;
        default:
            // 40P01 is not all digits, so it stands in the text; a bare 40001 in a message
            // (a value of a key violation, say) is not taken for one.
            return failure.text.contains(QLatin1String("40P01")) ||
                   failure.text.contains(QLatin1String("SQLSTATE 40001"));
    }
}

bool Database::isBusy(const DatabaseFailure& failure) {
    switch (failure.number) {
        case 5:    // SQLITE_BUSY
        case 6:    // SQLITE_LOCKED
        case 261:  // SQLITE_BUSY_RECOVERY
        case 262:  // SQLITE_LOCKED_SHAREDCACHE
        case 517:  // SQLITE_BUSY_SNAPSHOT
        case 773:  // SQLITE_BUSY_TIMEOUT
            return true;
        default:
            // PostgreSQL: a lock wait that ran out (lock_timeout).
            return failure.text.contains(QLatin1String("55P03"));
    }
}

DatabaseFailure Database::explained(const DatabaseFailure& failure) {
    // SQLITE_READONLY and its extended codes: the file was opened to read only.
    if (isSqlite() && failure.number > 0 && (failure.number & 0xff) == 8 &&
        !failure.text.startsWith(QLatin1String("The court database may only be read")))
        return {failure.number,
                QStringLiteral("The court database may only be read here: this user may not "
                               "write to %1 or its folder. Nothing was saved. (%2)")
                    .arg(settings().sqlitePath, failure.text)};
    if (!isBusy(failure) || failure.text.startsWith(QLatin1String("The court database is busy")))
        return failure;
    return {failure.number,
            QStringLiteral("The court database is busy: another program is writing to it. "
                           "Nothing was saved; please try again in a moment. (%1)")
                .arg(failure.text)};
}

int Database::busyTimeout() {
    State& s = state();
    if (s.busyTimeout < 0) {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("ZANTO_BUSY_TIMEOUT_MS", &ok);
        s.busyTimeout = ok && fromEnvironment >= 0 ? fromEnvironment : 10000;
    }
    return s.busyTimeout;
}

void Database::setBusyTimeout(int milliseconds) {
    state().busyTimeout = std::max(0, milliseconds);
    if (isOpen())
        if (sqlite3* handle = SqliteEngine::handle(connection()))
            sqlite3_busy_timeout(handle, state().busyTimeout);
}

int Database::readOnlyTimeLimit() {
    return state().readOnlyTimeLimit;
}

void Database::setReadOnlyTimeLimit(int milliseconds) {
    state().readOnlyTimeLimit = std::max(1, milliseconds);
}

qint64 Database::readOnlyResultLimit() {
    return state().readOnlyResultLimit;
}

void Database::setReadOnlyResultLimit(qint64 bytes) {
    state().readOnlyResultLimit = std::max<qint64>(1, bytes);
}

void Database::failStatement(int nth, const QString& text) {
    State& s = state();
    s.failCountdown = nth;
    s.failText = text;
}

bool Database::takeInjectedFailure(qint32* number, QString* text) {
    State& s = state();
    if (s.failCountdown <= 0)
        return false;
    if (--s.failCountdown > 0)
        return false;
    // The number DB2 for i gives when the system cannot run a statement.
    *number = -901;
    *text = s.failText;
    return true;
}

}  // namespace zanto
