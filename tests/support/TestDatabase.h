#pragma once

struct sqlite3;

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <memory>

#include "data/AdminSession.h"

namespace zanto::test {

enum class Engine { Sqlite, PostgreSql, Odbc };

QString engineName(Engine engine);

// The engines a database test runs on: SQLite always, PostgreSQL when ZANTO_TEST_PG names a
// server (the test script's throwaway cluster).
QList<Engine> databaseEngines();
// The engine the running test functions are on.
Engine currentEngine();

// A fresh, empty court database per test program and engine, made the shared connection.
class TestDatabase {
public:
    static bool create(Engine engine, QString* error);
    static void drop();
    // The address of the current test database, as the host program takes it.
    static QString address();
    // Empties every court table.
    static bool clear();
    // The fixtures' own administration session, for the caller's statement (hold it no longer):
    // on PostgreSQL a connection of its own beside the service's, opened with the test database
    // and kept until drop(), so that it stays whatever the server does to the service's session
    // (and while the server takes no new connections); elsewhere the service's Qt SQL
    // connection. nullptr, with a warning, when there is none.
    static std::unique_ptr<AdminSession> fixtureSession();
    // A statement on fixtureSession(), committed on its own; false, with a warning naming the
    // statement, when it failed. The rows of a select go to *rows when given.
    static bool execOnFixtureSession(const QString& statement, const QVariantList& values = {},
                                     QList<QVariantList>* rows = nullptr);
    // Runs a statement on the shared connection directly (fixtures), untranslated; fails with a
    // message naming the statement.
    static bool exec(const QString& statement, const QVariantList& values = {});
    // The rows of a query as text, one "a|b|c" line per row (fixture checks).
    static QStringList rows(const QString& statement, const QVariantList& values = {});
    // Whether the PostgreSQL server takes new connections to the test database (sessions that
    // are open stay); false, with a warning, when it could not be changed.
    static bool setConnectionsAllowed(bool allowed);
};

// Another program on the test database's SQLite file: a connection of its own, as a second
// program of the suite would hold. Statements name the tables without their library.
class OtherSqliteProgram {
public:
    OtherSqliteProgram();
    ~OtherSqliteProgram();
    OtherSqliteProgram(const OtherSqliteProgram&) = delete;
    OtherSqliteProgram& operator=(const OtherSqliteProgram&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    // Runs one statement and commits it; false (with a warning) when it failed.
    bool exec(const QString& statement);
    // Takes the file's write lock and keeps it until releaseWriteLock (or the end).
    bool holdWriteLock();
    void releaseWriteLock();

private:
    ::sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// The file of the current SQLite test database.
QString sqliteFilePath();

// Another program's statement on the SQLite file, from a connection or from a process of its
// own (tests/support/sqlite_peer); the statement names the table without its library.
bool otherSqliteProgramRuns(bool ownProcess, const QString& statement);

// The two kinds of other program as the rows of a _data() table: a column "ownProcess", false
// for another connection of this process, true for a process of its own.
void addOtherProgramRows();

// Another program holding the SQLite file's write lock for as long as this lives, from a
// connection or from a process of its own. The service's busy timeout is made short meanwhile,
// so that a writer is refused at once instead of after ten seconds.
class SqliteWriteLock {
public:
    explicit SqliteWriteLock(bool ownProcess);
    ~SqliteWriteLock();
    SqliteWriteLock(const SqliteWriteLock&) = delete;
    SqliteWriteLock& operator=(const SqliteWriteLock&) = delete;

    bool held() const { return held_; }
    void release();

private:
    std::unique_ptr<OtherSqliteProgram> connection_;
    std::unique_ptr<QProcess> process_;
    bool held_ = false;
};

// The exit status of a test program that ran nothing because its server is missing; CTest counts
// the program as skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt).
inline constexpr int kSkippedWithoutServer = 77;

// Whether the PostgreSQL test server that ZANTO_TEST_PG names can be reached; why not in `why`.
bool testServerReachable(QString* why);
// Says why the server is missing and gives the program's exit status: kSkippedWithoutServer, or 1
// (failed) when the test script started a server (ZANTO_TEST_PG_REQUIRED=1).
int withoutTestServer(const QString& why);

// Runs a Qt Test object once per engine on its own fresh database. An engine whose server is
// missing is left out (withoutTestServer); when every engine was, the program's status is
// withoutTestServer's.
int runOnEngines(QObject* test, int argc, char** argv, const QList<Engine>& engines);

}  // namespace zanto::test

// main() of a windowless test of the PostgreSQL test server itself (no court database).
#define ZANTO_SERVER_TEST_MAIN(TestClass)               \
    int main(int argc, char** argv) {                   \
        QCoreApplication app(argc, argv);               \
        QString why;                                    \
        if (!zanto::test::testServerReachable(&why))    \
            return zanto::test::withoutTestServer(why); \
        TestClass tc;                                   \
        return QTest::qExec(&tc, argc, argv);           \
    }

// main() of a windowless database test, run on every engine of databaseEngines().
#define ZANTO_DATABASE_TEST_MAIN(TestClass)                                                \
    int main(int argc, char** argv) {                                                      \
        QCoreApplication app(argc, argv);                                                  \
        QStandardPaths::setTestModeEnabled(true);                                          \
        TestClass tc;                                                                      \
        return zanto::test::runOnEngines(&tc, argc, argv, zanto::test::databaseEngines()); \
    }

// main() of a database test with windows (offscreen), run on every engine.
#define ZANTO_DATABASE_WIDGET_TEST_MAIN(TestClass)                                         \
    int main(int argc, char** argv) {                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                       \
        QApplication app(argc, argv);                                                      \
        QStandardPaths::setTestModeEnabled(true);                                          \
        TestClass tc;                                                                      \
        return zanto::test::runOnEngines(&tc, argc, argv, zanto::test::databaseEngines()); \
    }
