// The host program as a shell user meets it: answers on standard output, usage errors with
// status 2, database failures with status 3 and a message naming the database.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostProgram.h"
#include "TestDatabase.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// The test database as the host program names it.
QString testDatabaseDescribed() {
    ConnectionSettings s;
    QString error;
    ConnectionSettings::parse(TestDatabase::address(), &s, &error);
    return s.describe();
}

// A "server" on a port of the loopback that takes every connection and closes it at once, and
// counts them: what the host program tries against a server that does not answer.
class ClosingListener {
public:
    ClosingListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;  // the socket was shut down
                ++taken_;
                ::close(c);
            }
        });
    }
    ~ClosingListener() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    ClosingListener(const ClosingListener&) = delete;
    ClosingListener& operator=(const ClosingListener&) = delete;
    int port() const { return port_; }
    int taken() const { return taken_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> taken_{0};
    std::thread thread_;
};

}  // namespace

class HostProgramTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(TestDatabase::clear());
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM) VALUES "
            "('TR',5,111,1),('TR',0,222,1),('CF',0,111,2)")));
        // The host program opens its own connection; ours must not hold a write lock.
        Database::close();
    }

    void answers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::newRow("get with agency")
            << QStringList{"default-prosecutor", "get", "TR", "5"} << "111\n";
        QTest::newRow("get without agency")
            << QStringList{"default-prosecutor", "get", "TR"} << "222\n";
        QTest::newRow("get of a type without default")
            << QStringList{"default-prosecutor", "get", "XX"} << "0\n";
        QTest::newRow("exists address 1 by default")
            << QStringList{"default-prosecutor", "exists", "111"} << "true\n";
        QTest::newRow("exists another address")
            << QStringList{"default-prosecutor", "exists", "222", "2"} << "false\n";
        QTest::newRow("renumber")
            << QStringList{"default-prosecutor", "renumber", "111", "2", "333", "1"} << "true\n";
        QTest::newRow("delete all numbers")
            << QStringList{"default-prosecutor", "delete", "111"} << "true\n";
        QTest::newRow("delete of nothing")
            << QStringList{"default-prosecutor", "delete", "999"} << "false\n";
    }

    void answers() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        const HostRun r = runHost(QStringList{"--database", TestDatabase::address()} + args);
        // Standard error names the database used and where its address came from, nothing else.
        QCOMPARE(r.err, QStringLiteral("zanto-attorney: the %1 (given with --database)\n")
                            .arg(testDatabaseDescribed()));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, out);
    }

    // The address is taken from the first place that names one: --database, ZANTO_DATABASE, the
    // PC's configuration file; every command says which database it used and where that came
    // from, and a bad address is a bad argument (2) wherever it was found.
    void addressOrigin_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("file");  // the configuration file's text ("": no file)
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named");
        // COURT stands for the test database's address.
        const QString elsewhere = QStringLiteral("database = sqlite:/nonexistent/file.db\n");
        QTest::newRow("option beats the environment and the file")
            << true << "sqlite:/nonexistent/env.db" << elsewhere << 0 << "(given with --database)";
        QTest::newRow("environment beats the file")
            << false << "COURT" << elsewhere << 0 << "(named by ZANTO_DATABASE)";
        QTest::newRow("the PC's configuration file") << false << ""
                                                     << "# the court\n\ndatabase = \"COURT\"\n"
                                                     << 0 << "(named in CONFIG)";
        QTest::newRow("a bad address in the environment is a bad argument")
            << false << "mysql://x/y"
            << "" << 2 << "named by ZANTO_DATABASE";
        QTest::newRow("a bad address in the file is a bad argument") << false << ""
                                                                     << "database = mysql://x/y\n"
                                                                     << 2 << "named in CONFIG";
        QTest::newRow("a file line that is no setting") << false << ""
                                                        << "court database\n"
                                                        << 2 << "line 1 of CONFIG";
        QTest::newRow("an unknown key") << false << ""
                                        << "databse = sqlite:/x.db\n"
                                        << 2 << "line 1 of CONFIG";
    }
    void addressOrigin() {
        QFETCH(bool, option);
        QFETCH(QString, environment);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("zanto-attorney.conf"));
        if (!file.isEmpty()) {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                QString(file).replace(QLatin1String("COURT"), TestDatabase::address()).toUtf8());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZANTO_CONFIG"), config);
        if (environment == QLatin1String("COURT"))
            env.insert(QStringLiteral("ZANTO_DATABASE"), TestDatabase::address());
        else if (!environment.isEmpty())
            env.insert(QStringLiteral("ZANTO_DATABASE"), environment);
        else
            env.insert(QStringLiteral("ZANTO_DATABASE"), QString());
        QStringList args{"default-prosecutor", "get", "TR", "5"};
        if (option)
            args = QStringList{"--database", TestDatabase::address()} + args;
        const HostRun r = runHost(args, env);
        QCOMPARE(r.status, status);
        named.replace(QLatin1String("CONFIG"), config);
        const QString first = r.err.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(first.contains(named), qPrintable(r.err));
        if (status == 0) {
            QVERIFY2(first.contains(testDatabaseDescribed()), qPrintable(r.err));
            QCOMPARE(r.out, QStringLiteral("111\n"));
        }
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("offscreen");
        QTest::addColumn<QString>("named");  // what the message must name, when anything
        QTest::newRow("no command") << QStringList{} << false << "";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << false << "frobnicate";
        QTest::newRow("get without a type")
            << QStringList{"default-prosecutor", "get"} << false << "";
        QTest::newRow("non-numeric agency")
            << QStringList{"default-prosecutor", "get", "TR", "x"} << false << "";
        QTest::newRow("non-numeric registration number")
            << QStringList{"default-prosecutor", "exists", "12a"} << false << "";
        QTest::newRow("address number out of range")
            << QStringList{"default-prosecutor", "delete", "1", "70000"} << false << "";
        QTest::newRow("renumber missing an argument")
            << QStringList{"default-prosecutor", "renumber", "1", "1", "2"} << false << "";
        QTest::newRow("database option without value") << QStringList{"--database"} << false << "";
        QTest::newRow("database option with an empty value")
            << QStringList{"--database=", "default-prosecutor", "get", "TR"} << false
            << "--database";
        QTest::newRow("unknown address")
            << QStringList{"--database", "mysql://x/y", "db", "init"} << false << "";
        QTest::newRow("password in the address")
            << QStringList{"--database", "postgresql://clerk:s3cret@localhost/court",
                           "default-prosecutor", "get", "TR"}
            << false << "";
        QTest::newRow("db demo with a bad size")
            << QStringList{"db", "demo", "--cases", "many"} << false << "";
        QTest::newRow("search with a stray argument names the one it takes")
            << QStringList{"search", "foo"} << true << "--type-name";
        QTest::newRow("search's name option without a name")
            << QStringList{"search", "--type-name"} << true << "--type-name";
    }

    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(bool, offscreen);
        QFETCH(QString, named);
        const HostRun r = runHost(args, {}, offscreen);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("s3cret")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // The user id is stamped into every write: one longer than the user columns hold is refused
    // before anything runs, with the limit named; one at the limit is written as given.
    void userIdLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("as long as the user columns") << 32 << 0;
        QTest::newRow("one character longer") << 33 << 2;
    }
    void userIdLimit() {
        QFETCH(int, length);
        QFETCH(int, status);
        const QString user(length, QLatin1Char('U'));
        const HostRun r = runHost({"--database", TestDatabase::address(), "--user", user, "import",
                                   "4242", "LONG, USER"});
        QCOMPARE(r.status, status);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWUSR FROM LEXLIB.LAWADR WHERE "
                                                   "LAWRGS=4242")),
                 status == 0 ? QStringList{user} : QStringList{});
        if (status != 0)
            QVERIFY2(r.err.contains(QLatin1String("at most 32 characters")), qPrintable(r.err));
    }

    void databaseFailures_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing SQLite file is not created") << "sqlite:/nonexistent-folder/court.db"
                                                            << "/nonexistent-folder/court.db";
        QTest::newRow("unreachable PostgreSQL server")
            << "postgresql://clerk@localhost/court?host=/nonexistent-socket-dir"
            << "PostgreSQL database court";
    }

    void databaseFailures() {
        QFETCH(QString, address);
        QFETCH(QString, named);
        const HostRun r = runHost({"--database", address, "default-prosecutor", "get", "TR"});
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-folder/court.db")));
    }

    // A server that cannot be reached is tried once in a run: the check of the user id before
    // the command and the command itself share the one attempt, whose failure the command tells.
    void unreachableServerIsTriedOnce() {
        ClosingListener server;
        QVERIFY(server.port() > 0);
        const QString address =
            QStringLiteral(
                "postgresql://clerk@127.0.0.1:%1/court?sslmode=disable&gssencmode=disable")
                .arg(server.port());
        const HostRun r = runHost({"--database", address, "default-prosecutor", "get", "TR"});
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(QLatin1String("Cannot open the PostgreSQL database court")),
                 qPrintable(r.err));
        QCOMPARE(server.taken(), 1);
    }

    void failingStatementExitsWithThree() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.db"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));  // an empty file: a database without tables
        f.close();
        const HostRun r =
            runHost({"--database", "sqlite:" + file, "default-prosecutor", "get", "TR"});
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(QLatin1String("DFTATYDTA"), Qt::CaseInsensitive),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void demoCourtKeepsExistingDataUnlessReplacing() {
        const QStringList tiny{"--attorneys", "30",         "--cases", "60",     "--appointments",
                               "20",          "--payments", "20",      "--zips", "20"};
        const QStringList demo = QStringList{"--database", TestDatabase::address(), "db", "demo"};
        HostRun r = runHost(demo + tiny);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("already holds data")), qPrintable(r.err));
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.DFTATYDTA")),
                 QStringList{"3"});
        Database::close();
        r = runHost(demo + tiny + QStringList{"--replace"});
        QCOMPARE(r.status, 0);
        QCOMPARE(
            TestDatabase::rows(QStringLiteral("SELECT COUNT(DISTINCT LAWRGS) FROM LEXLIB.LAWADR")),
            QStringList{"30"});
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT COUNT(*) FROM LEXLIB.DFTATYDTA WHERE DFTATYRGS=111")),
                 QStringList{"0"});
    }

    void initCreatesANamedFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new-court.db"));
        const HostRun r = runHost({"--database", "sqlite:" + file, "db", "init"});
        QCOMPARE(r.status, 0);
        QVERIFY(QFile::exists(file));
        QCOMPARE(runHost({"--database", "sqlite:" + file, "default-prosecutor", "get", "TR"}).out,
                 QStringLiteral("0\n"));
    }

    void defaultFileIsCreatedOnFirstUse() {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        const HostRun r = runHost({"default-prosecutor", "get", "TR"}, env);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("0\n"));
        // Written out rather than taken from core/settings/SettingsKeys.h: the place the README
        // gives, where every clerk's file and settings already are.
        QVERIFY(QFile::exists(home.filePath(
            QStringLiteral("Velnor Vudirovido, Ltd/ZANTOAttorney/zantoattorney.db"))));
    }

    void environmentNamesTheDatabase() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZANTO_DATABASE"), TestDatabase::address());
        const HostRun r = runHost({"default-prosecutor", "get", "TR", "5"}, env);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("111\n"));
    }
};

ZANTO_DATABASE_TEST_MAIN(HostProgramTest)
#include "tst_hostprogram.moc"
