/*
 * Gives a test program a database of its own on each engine it asks for: runOnEngines creates it,
 * runs the test and drops it again. One State, shared by the functions here, holds the engine, the
 * address and what must be cleaned up. Statements take two routes: exec and rows use the service's
 * connection, while execOnFixtureSession and clear use fixtureSession, a separate connection on
 * PostgreSQL only. The SQLite helpers play another program that writes to or locks the same file,
 * whose path they take from the address, so create must come first.
 */
#include "TestDatabase.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <memory>

#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/PgConnection.h"
#include "data/PreparedStatement.h"
#include "data/Schema.h"

namespace zanto::test {

namespace {

// What create builds and drop takes down. dir is set for SQLite, pgDatabase for both server
// engines, and fixtures for PostgreSQL but not ODBC.
struct State {
    Engine engine = Engine::Sqlite;
    std::unique_ptr<QTemporaryDir> dir;
    QString pgDatabase;
    QString address;
    // PostgreSQL: the fixtures' own connection to the test database.
    std::unique_ptr<PgConnection> fixtures;
};

State& state() {
    static State s;
    return s;
}

// Callers here detect failure by text in error, not by the returned settings, so the string must
// be empty beforehand.
ConnectionSettings serverSettings(QString* error) {
    ConnectionSettings s;
    ConnectionSettings::parse(qEnvironmentVariable("ZANTO_TEST_PG"), &s, error);
    return s;
}

// Runs a statement on the server's maintenance database (creating and dropping databases), on a
// connection of its own.
bool adminExec(const QString& statement, QString* error) {
    QString parseError;
    const ConnectionSettings s = serverSettings(&parseError);
    if (!parseError.isEmpty()) {
        *error = parseError;
        return false;
    }
    auto connection = std::make_unique<PgConnection>();
    if (!connection->open(s, error))
        return false;
    // The session is a temporary that takes over the connection, so neither is kept after the
    // statement.
    return AdminSession::onPostgres(std::move(connection))->exec(statement, {}, nullptr, error);
}

QString pgAddress(const ConnectionSettings& server, const QString& database) {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(server.pgUser);
    url.setHost(QStringLiteral("localhost"));
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    // The server's host travels as a query item because it may be a socket directory, whose
    // slashes do not fit in a URL's host part.
    query.addQueryItem(QStringLiteral("host"), server.pgHost);
    url.setQuery(query);
    return url.toString();
}

QString odbcAddress(const ConnectionSettings& server, const QString& database) {
    return QStringLiteral(
               "odbc:DRIVER={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;Username=%4;"
               "ZantoDialect=postgresql")
        .arg(server.pgHost)
        .arg(server.pgPort > 0 ? server.pgPort : 5432)
        .arg(database, server.pgUser);
}

}  // namespace

QString engineName(Engine engine) {
    switch (engine) {
        case Engine::Sqlite:
            return QStringLiteral("sqlite");
        case Engine::PostgreSql:
            return QStringLiteral("postgresql");
        case Engine::Odbc:
            return QStringLiteral("odbc");
    }
    return {};
}

// ODBC is not offered here even when a server is configured; a test that wants it must put it in
// the list it gives to runOnEngines.
QList<Engine> databaseEngines() {
    QList<Engine> engines{Engine::Sqlite};
    if (!qEnvironmentVariableIsEmpty("ZANTO_TEST_PG"))
        engines << Engine::PostgreSql;
    return engines;
}

Engine currentEngine() {
    return state().engine;
}

// Sets the address, opens the service's connection and, on a server, creates the schema. A failure
// returns at once and leaves what was made so far, so the caller must still call drop(), as
// runOnEngines does. error must be empty on entry, because the server branch reads any text in it
// as a failure.
bool TestDatabase::create(Engine engine, QString* error) {
    State& st = state();
    st.engine = engine;
    ConnectionSettings settings;
    if (engine == Engine::Sqlite) {
        st.dir = std::make_unique<QTemporaryDir>();
        st.address = QStringLiteral("sqlite:") + st.dir->filePath(QStringLiteral("court.db"));
    } else {
        const ConnectionSettings server = serverSettings(error);
        if (!error->isEmpty())
            return false;
        QString app = QCoreApplication::applicationName().toLower();
        // Leaves only characters that an unquoted PostgreSQL name may hold. An application named
        // 'Tst-Save' in process 4321 gets the database zt_tst_save_4321; the process number keeps
        // programs running side by side apart.
        app.replace(QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("_"));
        // Stored before the database is created, since drop() goes by this name; its IF EXISTS
        // covers a creation that failed.
        st.pgDatabase = QStringLiteral("zt_%1_%2").arg(app).arg(QCoreApplication::applicationPid());
        if (!adminExec(QStringLiteral("CREATE DATABASE %1").arg(st.pgDatabase), error))
            return false;
        st.address = engine == Engine::PostgreSql ? pgAddress(server, st.pgDatabase)
                                                  : odbcAddress(server, st.pgDatabase);
    }
    if (!ConnectionSettings::parse(st.address, &settings, error))
        return false;
    Database::configure(settings, Database::Creation::CreateIfMissing);
    if (!Database::open()) {
        *error = Database::openError();
        return false;
    }
    if (engine == Engine::PostgreSql) {
        // Must be open before fixtureSession() is called below, which returns null on PostgreSQL
        // while there is no such connection.
        st.fixtures = std::make_unique<PgConnection>();
        if (!st.fixtures->open(settings, error))
            return false;
    }
    // ODBC also gets the PostgreSQL schema, because its address leads to the same kind of server.
    if (engine != Engine::Sqlite) {
        const std::unique_ptr<AdminSession> session = fixtureSession();
        if (!session || !Schema::create(*session, Dialect::PostgreSql, error))
            return false;
    }
    return true;
}

// Returns a session for fixture statements, or null after a warning. Only PostgreSQL has a
// connection apart from the service's; on SQLite and ODBC the session works on the service's own.
std::unique_ptr<AdminSession> TestDatabase::fixtureSession() {
    State& st = state();
    if (st.engine == Engine::PostgreSql) {
        if (!st.fixtures) {
            qWarning("The fixtures' session is asked for with no PostgreSQL test database.");
            return nullptr;
        }
        if (!st.fixtures->isOpen()) {
            // Lost (a test ended every session of the database): made again.
            ConnectionSettings settings;
            QString error;
            if (!ConnectionSettings::parse(st.address, &settings, &error) ||
                !st.fixtures->open(settings, &error)) {
                qWarning("The fixtures' session cannot be opened: %s", qPrintable(error));
                return nullptr;
            }
        }
        // Passes a plain pointer: State keeps the connection, and later sessions use it again.
        return AdminSession::onPostgres(st.fixtures.get());
    }
    QSqlDatabase db = Database::connection();
    if (!db.isValid()) {
        qWarning("The fixtures' session cannot be opened: %s", qPrintable(Database::openError()));
        return nullptr;
    }
    return AdminSession::onQt(db, Database::dialect());
}

// Connections close before the database goes, and FORCE ends sessions that others still have in
// it. The temporary directory goes last, after the SQLite file in it has been closed. The empty
// name and null pointers of a partial create() are passed over.
void TestDatabase::drop() {
    State& st = state();
    Database::close();
    st.fixtures.reset();
    if (!st.pgDatabase.isEmpty()) {
        QString error;
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(st.pgDatabase),
                  &error);
        st.pgDatabase.clear();
    }
    st.dir.reset();
}

QString sqliteFilePath() {
    const QString address = state().address;
    // Drops the seven characters of 'sqlite:'. On the server engines the path is empty, which
    // makes OtherSqliteProgram refuse to open.
    return address.startsWith(QLatin1String("sqlite:")) ? address.mid(7) : QString();
}

OtherSqliteProgram::OtherSqliteProgram() {
    const QString path = sqliteFilePath();
    // Without SQLITE_OPEN_CREATE a missing file is an error, instead of becoming a new, empty
    // database.
    if (path.isEmpty() || sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE,
                                          nullptr) != SQLITE_OK) {
        qWarning("The other program cannot open %s", qPrintable(path));
        // SQLite usually hands out a handle even when opening fails, and it must be closed. The
        // null pointer then makes exec() return false.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to five seconds for a lock held by the service before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
}

OtherSqliteProgram::~OtherSqliteProgram() {
    releaseWriteLock();
    sqlite3_close(db_);
}

bool OtherSqliteProgram::exec(const QString& statement) {
    if (!db_)
        return false;
    if (sqlite3_exec(db_, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    qWarning("The other program's statement failed: %s\n  %s", sqlite3_errmsg(db_),
             qPrintable(statement));
    return false;
}

bool OtherSqliteProgram::holdWriteLock() {
    // IMMEDIATE takes the write lock now, not at the first write. The transaction stays open, and
    // holds it, until releaseWriteLock().
    locked_ = exec(QStringLiteral("BEGIN IMMEDIATE"));
    return locked_;
}

void OtherSqliteProgram::releaseWriteLock() {
    if (locked_)
        exec(QStringLiteral("ROLLBACK"));
    locked_ = false;
}

// Runs one statement as an outsider, either on a short-lived second connection in this process or
// through the peer program. QProcess::execute gives a negative number when the peer crashes or
// cannot start, so only exit code 0 counts as success.
bool otherSqliteProgramRuns(bool ownProcess, const QString& statement) {
    if (!ownProcess)
        return OtherSqliteProgram().exec(statement);
    return QProcess::execute(QStringLiteral(ZANTO_SQLITE_PEER),
                             {sqliteFilePath(), QStringLiteral("exec"), statement}) == 0;
}

// For a test's _data function; the test then fetches ownProcess and passes it on to the helpers
// here.
void addOtherProgramRows() {
    QTest::addColumn<bool>("ownProcess");
    QTest::newRow("another connection") << false;
    QTest::newRow("another process") << true;
}

SqliteWriteLock::SqliteWriteLock(bool ownProcess) {
    // Shortened so that a service write blocked by this lock gives up soon; release() sets the
    // longer wait.
    Database::setBusyTimeout(100);
    if (!ownProcess) {
        connection_ = std::make_unique<OtherSqliteProgram>();
        held_ = connection_->holdWriteLock();
        return;
    }
    process_ = std::make_unique<QProcess>();
    process_->start(QStringLiteral(ZANTO_SQLITE_PEER), {sqliteFilePath(), QStringLiteral("hold")});
    // The lock counts as held only once the peer has written 'locked'. Starting the process is not
    // enough, as the test could write before the lock is taken.
    held_ = process_->waitForReadyRead(10000) && process_->readLine().trimmed() == "locked";
}

SqliteWriteLock::~SqliteWriteLock() {
    release();
}

// Can be called early and again by the destructor. Closing the peer's standard input is its signal
// to finish, and waiting for its end makes sure the lock is gone before the test goes on.
void SqliteWriteLock::release() {
    if (connection_)
        connection_->releaseWriteLock();
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
        process_->waitForFinished(10000);
    }
    held_ = false;
    Database::setBusyTimeout(10000);
}

QString TestDatabase::address() {
    return state().address;
}

bool TestDatabase::setConnectionsAllowed(bool allowed) {
    QString error;
    // Goes through the maintenance database, because the test database itself takes no new
    // connection while this is switched off.
    if (adminExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                      .arg(state().pgDatabase,
                           allowed ? QStringLiteral("true") : QStringLiteral("false")),
                  &error))
        return true;
    qWarning("Cannot change whether the test database takes connections: %s", qPrintable(error));
    return false;
}

bool TestDatabase::execOnFixtureSession(const QString& statement, const QVariantList& values,
                                        QList<QVariantList>* rows) {
    const std::unique_ptr<AdminSession> session = fixtureSession();
    QString error;
    if (session && session->exec(statement, values, rows, &error))
        return true;
    qWarning("Fixture statement failed: %s\n  %s", qPrintable(error), qPrintable(statement));
    return false;
}

bool TestDatabase::clear() {
    QString error;
    const std::unique_ptr<AdminSession> session = fixtureSession();
    if (!session || !Schema::clear(*session, Database::dialect(), &error)) {
        qWarning("Cannot empty the test database: %s", qPrintable(error));
        return false;
    }
    return true;
}

namespace {

// Fixture statements run as written on the service's own connection, so that they see (and are
// seen by) the transaction the test has open.
std::unique_ptr<PreparedStatement> run(const QString& statement, const QVariantList& values) {
    PreparedStatement::Failure failure;
    std::unique_ptr<PreparedStatement> prepared = PreparedStatement::prepare(statement, &failure);
    if (prepared && prepared->exec(values, &failure))
        return prepared;
    qWarning("Fixture statement failed: %s\n  %s", qPrintable(failure.text), qPrintable(statement));
    return nullptr;
}

}  // namespace

bool TestDatabase::exec(const QString& statement, const QVariantList& values) {
    return run(statement, values) != nullptr;
}

// Returns each row as one string with its cells joined by a bar, such as 'IL|ILLINOIS', for easy
// comparison. A failed statement gives the single entry '<error>', so it cannot pass for a query
// without rows. A null and an empty text look the same.
QStringList TestDatabase::rows(const QString& statement, const QVariantList& values) {
    const std::unique_ptr<PreparedStatement> result = run(statement, values);
    if (!result)
        return {QStringLiteral("<error>")};
    QStringList out;
    const int columns = static_cast<int>(result->columnNames().size());
    for (int row = 0; row < result->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << result->value(row, column).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Tries a real statement, since a configured server may still be down. why is written only when
// the answer is false.
bool testServerReachable(QString* why) {
    if (qEnvironmentVariableIsEmpty("ZANTO_TEST_PG")) {
        *why = QStringLiteral("no PostgreSQL test server (ZANTO_TEST_PG is not set)");
        return false;
    }
    QString error;
    if (!adminExec(QStringLiteral("SELECT 1"), &error)) {
        *why = QStringLiteral("the PostgreSQL test server cannot be reached: %1").arg(error);
        return false;
    }
    return true;
}

// Turns a missing server into an exit status: a skip normally, but a failure when
// ZANTO_TEST_PG_REQUIRED is exactly 1, so that a run meant to cover PostgreSQL cannot pass without
// it.
int withoutTestServer(const QString& why) {
    const bool required = qEnvironmentVariable("ZANTO_TEST_PG_REQUIRED") == QLatin1String("1");
    std::printf("%s: %s\n", required ? "FAIL" : "SKIP", qPrintable(why));
    std::fflush(stdout);
    return required ? 1 : kSkippedWithoutServer;
}

// Runs the whole test once per engine; a failure on one does not stop the next. With SQLite and
// PostgreSQL listed and no server, a passing SQLite run gives 0, while PostgreSQL alone gives
// kSkippedWithoutServer.
int runOnEngines(QObject* test, int argc, char** argv, const QList<Engine>& engines) {
    int status = 0;
    bool ran = false;
    int missing = 0;
    for (Engine engine : engines) {
        std::printf("=== %s on %s ===\n", test->metaObject()->className(),
                    qPrintable(engineName(engine)));
        // Flushed so that the heading comes out before the test's own output.
        std::fflush(stdout);
        QString error;
        if (engine != Engine::Sqlite && !testServerReachable(&error)) {
            missing = withoutTestServer(error);
            if (missing != kSkippedWithoutServer)
                status = 1;
            continue;
        }
        if (!TestDatabase::create(engine, &error)) {
            std::printf("FAIL: cannot create the %s test database: %s\n",
                        qPrintable(engineName(engine)), qPrintable(error));
            TestDatabase::drop();
            status = 1;
            continue;
        }
        ran = true;
        // qExec returns the number of failed checks; it is reduced to 1 so that a count is not
        // taken for the skip status.
        if (QTest::qExec(test, argc, argv) != 0)
            status = 1;
        TestDatabase::drop();
    }
    // Reports a skip only if no engine ran and none failed. An empty engine list gives 0.
    if (!ran && status == 0 && missing == kSkippedWithoutServer)
        return kSkippedWithoutServer;
    return status;
}

}  // namespace zanto::test
