// The host program's administration commands: db check names what the program needs and the
// database lacks or holds otherwise (status 3), on SQLite also a damaged file; db backup copies the
// SQLite file while another program writes to it, and refuses what it must not do; db restore puts
// a copy back only when the court loses no rows by it, or when told to.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "HostProgram.h"
#include "TestDatabase.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/Schema.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// The administration commands copy and check whole files: they may take longer than others.
HostRun runAdmin(const QStringList& args) {
    return runHost(args, {}, false, 120000);
}

// The test database on PostgreSQL through psqlODBC, spoken to as the court's DB2 for i (where
// db check probes the tables instead of reading a catalog).
QString odbcAsDb2Address() {
    ConnectionSettings s;
    QString error;
    ConnectionSettings::parse(TestDatabase::address(), &s, &error);
    return QStringLiteral(
               "odbc:DRIVER={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;Username=%4")
        .arg(s.pgHost)
        .arg(s.pgPort > 0 ? s.pgPort : 5432)
        .arg(s.pgDatabase, s.pgUser);
}

// One value of a query on an SQLite file of its own, through a connection of its own.
QString sqliteValue(const QString& file, const QString& statement) {
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbadmin_inspect"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbadmin_inspect"));
    return value;
}

}  // namespace

class DbAdminTest : public QObject {
    Q_OBJECT

private slots:
    // The host program opens its own connection; ours must hold nothing open.
    void init() { Database::close(); }

    void check_data() {
        QTest::addColumn<QString>("breaking");  // run on the test database first
        QTest::addColumn<QString>("mending");   // puts it right again (empty: db init's statements)
        QTest::addColumn<QString>("finding");   // db check's answer (empty: all is well)
        QTest::addColumn<QString>("probed");    // the answer on DB2 for i, which has no index check
        QTest::newRow("complete schema") << ""
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("dropped index")
            << "DROP INDEX LEXLIB.PAYMNT_RNO"
            << ""
            << "missing index LEXLIB.PAYMNT_RNO on LEXLIB.PAYMNT (PAYRNO)"
            << "";
        QTest::newRow("dropped column")
            << "ALTER TABLE LEXLIB.LAWADR DROP COLUMN LAWCEL"
            << "ALTER TABLE LEXLIB.LAWADR ADD COLUMN LAWCEL BIGINT NOT NULL DEFAULT 0"
            << "missing column LEXLIB.LAWADR.LAWCEL"
            << "missing column LEXLIB.LAWADR.LAWCEL";
        QTest::newRow("missing table") << "DROP TABLE LEXLIB.ATYDTA"
                                       << ""
                                       << "missing table LEXLIB.ATYDTA"
                                       << "missing table LEXLIB.ATYDTA";
        // A server an earlier version set up: 10-character user ids, which a clerk's longer id
        // meets only on the first save. DB2 for i's own columns are not compared.
        if (currentEngine() == Engine::PostgreSql)
            QTest::newRow("narrower user id")
                << "ALTER TABLE LEXLIB.LAWADR ALTER COLUMN LAWUSR TYPE VARCHAR(10)"
                << ""
                << "column LEXLIB.LAWADR.LAWUSR is character varying(10), not character "
                   "varying(32) as today's tables have it (db init brings it up to date)"
                << "";
    }

    void check() {
        QFETCH(QString, breaking);
        QFETCH(QString, mending);
        QFETCH(QString, finding);
        QFETCH(QString, probed);
        if (!breaking.isEmpty())
            QVERIFY(TestDatabase::exec(breaking));
        Database::close();
        const HostRun r = runAdmin({"--database", TestDatabase::address(), "db", "check"});
        HostRun odbc;
        if (currentEngine() == Engine::PostgreSql)
            odbc = runAdmin({"--database", odbcAsDb2Address(), "db", "check"});
        QString error;
        QVERIFY(mending.isEmpty()
                    ? Schema::create(*TestDatabase::fixtureSession(), Database::dialect(), &error)
                    : TestDatabase::exec(mending));
        Database::close();

        const auto expect = [](const HostRun& run, const QString& line) {
            if (line.isEmpty()) {
                QCOMPARE(withoutDatabaseLine(run.err), QString());
                QCOMPARE(run.status, 0);
                QVERIFY2(run.out.contains(QLatin1String("are in place")) ||
                             run.out.contains(QLatin1String("can be read")),
                         qPrintable(run.out));
            } else {
                QCOMPARE(run.status, 3);
                QCOMPARE(run.out, line + QLatin1Char('\n'));
                QVERIFY2(run.err.contains(QLatin1String("not as the program needs it")),
                         qPrintable(run.err));
            }
        };
        expect(r, finding);
        if (currentEngine() == Engine::PostgreSql && !QTest::currentTestFailed())
            expect(odbc, probed);
    }

    void damagedFile_data() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the file's own check is SQLite's");
        QTest::addColumn<bool>("header");  // the file's first page, else the root of an index
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("named");
        QTest::newRow("not a database") << true << QStringList{} << "file is not a database";
        QTest::newRow("damaged index page")
            << false << QStringList{} << "damaged table LEXLIB.LAWADR or one of its indexes";
        QTest::newRow("damaged index page, quick check")
            << false << QStringList{"--quick"}
            << "damaged table LEXLIB.LAWADR or one of its indexes";
    }

    void damagedFile() {
        QFETCH(bool, header);
        QFETCH(QStringList, options);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("court.db"));
        QCOMPARE(runAdmin({"--database", "sqlite:" + file, "db", "init"}).status, 0);
        const qint64 pageSize = sqliteValue(file, QStringLiteral("PRAGMA page_size")).toLongLong();
        const qint64 page =
            header ? 1
                   : sqliteValue(file, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE "
                                                      "name = 'LAWADR_NAM'"))
                         .toLongLong();
        QVERIFY(pageSize > 0 && page > 0);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((page - 1) * pageSize));
        f.write(QByteArray(static_cast<int>(pageSize), '\xff'));
        f.close();

        const HostRun r =
            runAdmin(QStringList{"--database", "sqlite:" + file, "db", "check"} + options);
        QCOMPARE(r.status, 3);
        QVERIFY2((r.out + r.err).contains(named), qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(file), qPrintable(r.err));
    }

    // A court file this user may only read (a restored copy, a read-only share) serves every
    // reading command as it stands, nothing of it written; a save is refused with one clear
    // message; a file the user may not read says so; db check creates and changes nothing. As
    // root, whom file modes do not stop, the commands run as the user nobody.
    void fileOpenedToRead_data() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("file modes are the embedded file's");
        QTest::addColumn<QString>("fileMode");    // octal
        QTest::addColumn<QString>("folderMode");  // octal
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // on standard output or error
        const QStringList get{"default-prosecutor", "get", "TR"};
        const QStringList import{"import", "777", "NEW, ATTORNEY"};
        const QStringList check{"db", "check"};
        QTest::newRow("read-only file: a read") << "444"
                                                << "755" << get << 0 << "111";
        QTest::newRow("read-only folder: a read") << "444"
                                                  << "555" << get << 0 << "111";
        QTest::newRow("read-only folder: db check") << "444"
                                                    << "555" << check << 0 << "intact";
        QTest::newRow("read-only file: a save") << "444"
                                                << "755" << import << 3 << "may only be read here";
        QTest::newRow("read-only folder: a save")
            << "444"
            << "555" << import << 3 << "may only be read here";
        QTest::newRow("unreadable file") << "000"
                                         << "755" << get << 3 << "permission denied";
        QTest::newRow("unreadable file: db check") << "000"
                                                   << "755" << check << 3 << "permission denied";
    }
    void fileOpenedToRead() {
        QFETCH(QString, fileMode);
        QFETCH(QString, folderMode);
        QFETCH(QStringList, command);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir top;
        QVERIFY(QFile::setPermissions(
            top.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString folder = top.filePath(QStringLiteral("court"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/court.db");
        QCOMPARE(runAdmin({"--database", "sqlite:" + file, "db", "init"}).status, 0);
        {
            // A court in write-ahead-log mode, as every court file becomes.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("dbadmin_fill"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,"
                                      "DFTATYNUM) VALUES ('TR',0,111,1)")));
            QCOMPARE(sqliteValue(file, QStringLiteral("PRAGMA journal_mode")),
                     QStringLiteral("wal"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dbadmin_fill"));
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        const bool root = ::geteuid() == 0;
        auto chmod = [](const QString& mode, const QString& path) {
            return QProcess::execute(QStringLiteral("chmod"), {mode, path}) == 0;
        };
        QVERIFY(chmod(fileMode, file));
        QVERIFY(chmod(folderMode, folder));
        const QString home = top.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(chmod(QStringLiteral("777"), home));
        QStringList args = QStringList{QStringLiteral(ZANTO_HOST_PROGRAM), "--user", "CLERK1",
                                       "--database", "sqlite:" + file} +
                           command;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZANTO_DATABASE"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        p.setProcessEnvironment(env);
        if (root)
            args = QStringList{"-u", "nobody", "--"} + args;
        p.start(root ? QStringLiteral("runuser") : args.takeFirst(), args);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY(chmod(QStringLiteral("755"), folder));
        QVERIFY(chmod(QStringLiteral("644"), file));
        QCOMPARE(p.exitCode(), status);
        QVERIFY2((out + err).contains(said), qPrintable(out + err));
        // Nothing written, not even the journal mode or a -wal file.
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == bytes);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")) ||
                QFileInfo(file + QStringLiteral("-wal")).size() == 0);
    }

    // db check looks at the SQL tab's own address too, when one is named: one that is not a
    // PostgreSQL address, or whose role may do more than select, fails the check.
    // The PC's configuration file's second address goes with the file's own database only: a
    // court named with --database is checked without it.
    void checkLooksAtTheSqlTabsAddress_data() {
        QTest::addColumn<QString>("reading");  // COURT: the test database's own address
        QTest::addColumn<bool>("inTheFile");   // else in ZANTO_SQL_TAB_DATABASE
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("not a PostgreSQL address")
            << "sqlite:/nonexistent/court.db" << false << 3 << "must be a PostgreSQL address";
        QTest::newRow("the file's, for another court than the one given")
            << "sqlite:/nonexistent/court.db" << true << 0 << "";
        if (currentEngine() == Engine::PostgreSql)
            QTest::newRow("a role that may do more than select")
                << "COURT" << false << 3 << "that may only select";
    }
    void checkLooksAtTheSqlTabsAddress() {
        QFETCH(QString, reading);
        QFETCH(bool, inTheFile);
        QFETCH(int, status);
        QFETCH(QString, said);
        if (reading == QLatin1String("COURT"))
            reading = TestDatabase::address();
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("zanto-attorney.conf"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (inTheFile) {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("sql_tab_database = " + reading + "\n").toUtf8());
            env.insert(QStringLiteral("ZANTO_CONFIG"), config);
        } else {
            env.insert(QStringLiteral("ZANTO_SQL_TAB_DATABASE"), reading);
        }
        Database::close();
        const HostRun r =
            runHost({"--database", TestDatabase::address(), "db", "check"}, env, false, 120000);
        QCOMPARE(r.status, status);
        if (status != 0) {
            QVERIFY2(r.err.contains(said), qPrintable(r.err));
            QVERIFY2(r.err.contains(QLatin1String("ZANTO_SQL_TAB_DATABASE")), qPrintable(r.err));
        }
    }

    // db check looks at the file as it is: one that is missing or empty is refused, and stays
    // missing or empty.
    void checkCreatesNothing_data() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the embedded file's");
        QTest::addColumn<bool>("empty");
        QTest::newRow("missing file") << false;
        QTest::newRow("empty file") << true;
    }
    void checkCreatesNothing() {
        QFETCH(bool, empty);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("court.db"));
        if (empty) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const HostRun r = runAdmin({"--database", "sqlite:" + file, "db", "check"});
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(empty ? QLatin1String("empty") : QLatin1String("does not exist")),
                 qPrintable(r.err));
        QCOMPARE(QFile::exists(file), empty);
        QCOMPARE(QFileInfo(file).size(), 0);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    void backupRefused_data() {
        QTest::addColumn<QString>("address");  // empty: the test database
        QTest::addColumn<bool>("existing");    // FILE is there before
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named");
        if (currentEngine() == Engine::Sqlite)
            QTest::newRow("existing file") << "" << true << QStringList{} << 1 << "--replace";
        else
            QTest::newRow("PostgreSQL")
                << "" << false << QStringList{"--replace"} << 2 << "pg_dump";
        QTest::newRow("ODBC") << "odbc:DSN=COURT" << false << QStringList{} << 2 << "ODBC";
    }

    void backupRefused() {
        QFETCH(QString, address);
        QFETCH(bool, existing);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("copy.db"));
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier copy");
        }
        const HostRun r = runAdmin(
            QStringList{"--database", address.isEmpty() ? TestDatabase::address() : address, "db",
                        "backup", file} +
            options);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("an earlier copy"));
        } else {
            QVERIFY(!QFile::exists(file));
        }
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 existing ? 1 : 0);
    }

    // db restore: a copy with fewer rows in a table than the court (an older copy, a court copy
    // without rows) is put back only with --replace, and what would be lost is named; a file
    // that is no court copy is never put back; the court is untouched by every refusal.
    void restore_data() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("db restore puts SQLite files back only");
        QTest::addColumn<QString>("copyKind");  // court, zero bytes, not a database, no tables
        QTest::addColumn<int>("courtRows");     // attorneys' addresses in the court
        QTest::addColumn<int>("copyRows");      // and in a court copy
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // on standard error (0: on standard output)
        QTest::newRow("older copy") << "court" << 3 << 2 << QStringList{} << 1
                                    << "  LEXLIB.LAWADR               3          2";
        QTest::newRow("court copy without rows")
            << "court" << 3 << 0 << QStringList{} << 1 << "--replace puts the copy";
        QTest::newRow("older copy, --replace")
            << "court" << 3 << 2 << QStringList{"--replace"} << 0 << "(rows: 2; the court held 3)";
        QTest::newRow("equal copy") << "court" << 3 << 3 << QStringList{} << 0 << "(rows: 3;";
        QTest::newRow("newer copy") << "court" << 1 << 3 << QStringList{} << 0 << "(rows: 3;";
        QTest::newRow("zero bytes")
            << "zero bytes" << 3 << 0 << QStringList{"--replace"} << 3 << "the file is empty";
        QTest::newRow("not a database") << "not a database" << 3 << 0 << QStringList{"--replace"}
                                        << 3 << "file is not a database";
        QTest::newRow("an SQLite file without the court tables")
            << "no tables" << 0 << 0 << QStringList{"--replace"} << 3 << "lacks the court table";
    }
    void restore() {
        QFETCH(QString, copyKind);
        QFETCH(int, courtRows);
        QFETCH(int, copyRows);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString court = dir.filePath(QStringLiteral("court.db"));
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        const auto fill = [](const QString& file, int rows) {
            if (runAdmin({"--database", "sqlite:" + file, "db", "init"}).status != 0)
                return false;
            for (int i = 1; i <= rows; ++i)
                sqliteValue(file, QStringLiteral("INSERT INTO LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES "
                                                 "(%1,1,'ATTORNEY %1')")
                                      .arg(i));
            return sqliteValue(file, QStringLiteral("SELECT count(*) FROM LAWADR")).toInt() == rows;
        };
        QVERIFY(fill(court, courtRows));
        QFile other(copy);
        if (copyKind == QLatin1String("court")) {
            QVERIFY(fill(copy, copyRows));
        } else if (copyKind == QLatin1String("no tables")) {
            sqliteValue(copy, QStringLiteral("CREATE TABLE NOTES (TEXT)"));
            sqliteValue(copy, QStringLiteral("VACUUM"));
            QVERIFY(QFileInfo(copy).size() > 0);
        } else {
            QVERIFY(other.open(QIODevice::WriteOnly));
            if (copyKind == QLatin1String("not a database"))
                other.write(QByteArray(8192, 'x'));
            other.close();
        }

        const HostRun r =
            runAdmin(QStringList{"--database", "sqlite:" + court, "db", "restore", copy} + options);
        QCOMPARE(r.status, status);
        QVERIFY2((status == 0 ? r.out : r.err).contains(said), qPrintable(r.out + r.err));
        const int expected = status == 0 ? copyRows : courtRows;
        QCOMPARE(sqliteValue(court, QStringLiteral("SELECT count(*) FROM LAWADR")).toInt(),
                 expected);
        const HostRun checked = runAdmin({"--database", "sqlite:" + court, "db", "check"});
        QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
    }

    // A clerk's save that holds the court's write lock when db restore begins: the restore waits
    // for it and counts the court's rows only then, so the saved row is not lost under an equal
    // copy (counted before the lock, the court would have matched the copy and the save been
    // overwritten).
    void restoreCountsUnderTheCourtsLock() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("db restore puts SQLite files back only");
        QTemporaryDir dir;
        const QString court = dir.filePath(QStringLiteral("court.db"));
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        QCOMPARE(runAdmin({"--database", "sqlite:" + court, "db", "init"}).status, 0);
        QCOMPARE(runAdmin({"--database", "sqlite:" + court, "db", "backup", copy}).status, 0);

        QProcess clerk;
        clerk.start(QStringLiteral(ZANTO_SQLITE_PEER),
                    {court, QStringLiteral("hold"),
                     QStringLiteral("INSERT INTO LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES "
                                    "(99,1,'LATE, SAVE')")});
        QVERIFY(clerk.waitForReadyRead(30000));
        QCOMPARE(clerk.readLine(), QByteArray("locked\n"));

        QProcess restore;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZANTO_DATABASE"));
        restore.setProcessEnvironment(env);
        restore.start(QStringLiteral(ZANTO_HOST_PROGRAM),
                      {"--database", "sqlite:" + court, "db", "restore", copy});
        restore.closeWriteChannel();
        // Its first line names the court: it has opened it and goes on to the restore.
        restore.setReadChannel(QProcess::StandardError);
        QVERIFY(restore.waitForReadyRead(30000));
        QTest::qWait(300);
        clerk.closeWriteChannel();
        QVERIFY(clerk.waitForFinished(30000));
        QCOMPARE(clerk.exitCode(), 0);
        QVERIFY(restore.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(restore.readAllStandardError());
        QCOMPARE(restore.exitCode(), 1);
        QVERIFY2(err.contains(QLatin1String("  LEXLIB.LAWADR               1          0")),
                 qPrintable(err));
        QCOMPARE(sqliteValue(court, QStringLiteral("SELECT LAWNAM FROM LAWADR")),
                 QStringLiteral("LATE, SAVE"));
    }

    // Another process commits a pair of rows (one criminal, one civil case) again and again while
    // the copy is made: the copy holds whole pairs only, passes db check, and --replace writes it
    // over an earlier copy.
    void backupWhileAnotherProcessWrites() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("db backup copies SQLite files only");
        // Enough pages for many steps of the copy.
        QVERIFY(TestDatabase::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 200000) INSERT INTO LEXLIB.ZIPDTA (ZIPKEY,ZIPCTY,ZIPSTA) SELECT "
                           "i % 90000, 'CITY ' || i, 'TX' FROM n")));
        Database::close();

        QTemporaryDir dir;
        const QString stop = dir.filePath(QStringLiteral("stop"));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::MergedChannels);
        writer.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("i=0; while [ ! -e \"$3\" ]; do i=$((i+1)); \"$1\" \"$2\" exec \"BEGIN "
                            "IMMEDIATE; INSERT INTO MASCRM (MASYER,MASTYP,MASSEQ) VALUES "
                            "(2024,'CF',$i); INSERT INTO MASCIV (MASYER,MASTYP,MASSEQ) VALUES "
                            "(2024,'CV',$i); COMMIT\" || exit 1; done"),
             QStringLiteral("writer"), QStringLiteral(ZANTO_SQLITE_PEER), sqliteFilePath(), stop});
        QVERIFY(writer.waitForStarted());
        const auto written = [] {
            return sqliteValue(sqliteFilePath(), QStringLiteral("SELECT count(*) FROM MASCRM"))
                .toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(written() > 0, 10000);

        const QString copy = dir.filePath(QStringLiteral("court-copy.db"));
        QFile earlier(copy);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier copy");
        earlier.close();
        const int before = written();
        const HostRun r =
            runAdmin({"--database", TestDatabase::address(), "db", "backup", copy, "--replace"});
        const int after = written();
        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(writer.waitForFinished(30000));
        QVERIFY2(writer.exitCode() == 0, writer.readAll().constData());
        QCOMPARE(withoutDatabaseLine(r.err), QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(after > before, "the other process wrote nothing while the copy was made");

        const int pairs = sqliteValue(copy, QStringLiteral("SELECT count(*) FROM MASCRM")).toInt();
        QVERIFY2(pairs >= before && pairs <= after, qPrintable(QString::number(pairs)));
        QCOMPARE(sqliteValue(copy, QStringLiteral("SELECT count(*) FROM MASCIV")).toInt(), pairs);
        QCOMPARE(sqliteValue(copy, QStringLiteral("SELECT count(*) FROM ZIPDTA")),
                 QStringLiteral("200000"));
        const HostRun checked = runAdmin({"--database", "sqlite:" + copy, "db", "check"});
        QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
        QVERIFY(TestDatabase::clear());
    }
};

ZANTO_DATABASE_TEST_MAIN(DbAdminTest)
#include "tst_dbadmin.moc"
