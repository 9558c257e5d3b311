// Stamps the court's PostgreSQL server vouches for (db init --stamp-by-role): each clerk logs in
// with a role of his or her own, and the server takes a user-id stamp only as that role, from
// the host program, the public classes and psql alike; without the option all is as before.
// The clerks are real processes (the host program, psql) logged in as their own roles.

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "HostProgram.h"
#include "TestDatabase.h"
#include "api/clsAttorney.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/StampGuard.h"

using namespace zanto;
using namespace zanto::test;

namespace {

ConnectionSettings courtSettings() {
    ConnectionSettings s;
    QString error;
    ConnectionSettings::parse(TestDatabase::address(), &s, &error);
    return s;
}

// The two clerks' login roles (cluster-wide, so named after this program's database) and the
// user ids they stamp.
QString clerkRole(char clerk) {
    return QStringLiteral("%1_%2").arg(courtSettings().pgDatabase).arg(QLatin1Char(clerk));
}
QString clerkId(char clerk) {
    return clerkRole(clerk).toUpper();
}

// The court's address as the clerk's PC names it: the clerk's own role, no password (the test
// server trusts its Unix socket).
QString clerkAddress(char clerk) {
    const ConnectionSettings s = courtSettings();
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(clerkRole(clerk));
    url.setHost(QStringLiteral("localhost"));
    url.setPath(QLatin1Char('/') + s.pgDatabase);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), s.pgHost);
    url.setQuery(query);
    return url.toString();
}

struct PsqlRun {
    int status = -1;
    QString err;
};

// psql as the clerk's role (or the court's owner, '-'), stopping at the first error.
PsqlRun psql(char clerk, const QString& statements) {
    const ConnectionSettings s = courtSettings();
    const QString role = clerk == '-' ? s.pgUser : clerkRole(clerk);
    QProcess p;
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("host=%1 dbname=%2 user=%3").arg(s.pgHost, s.pgDatabase, role),
             QStringLiteral("-c"), statements});
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// db init as the court's owner, with the stamp option given (empty: without it).
HostRun initCourt(const QString& stampOption) {
    QStringList args{"--database", TestDatabase::address(), "db", "init"};
    if (!stampOption.isEmpty())
        args << stampOption;
    return runHost(args, {}, false, 120000);
}

QStringList tableRows(const QString& table) {
    return TestDatabase::rows(QStringLiteral("SELECT * FROM LEXLIB.%1 ORDER BY 1, 2").arg(table));
}

const char kRefusedByTheServer[] = "the role this session logged in as";

}  // namespace

class StampsTest : public QObject {
    Q_OBJECT

    bool postgres() const { return currentEngine() == Engine::PostgreSql; }

private slots:
    void initTestCase() {
        if (!postgres())
            return;
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty(),
                 "psql is needed for a clerk's own session");
        // Clerk a may SET ROLE to clerk b's role, as a clerk standing in for another might.
        for (char clerk : {'a', 'b'})
            for (const QString& statement :
                 {QStringLiteral("CREATE ROLE %1 LOGIN"),
                  QStringLiteral("GRANT USAGE ON SCHEMA LEXLIB TO %1"),
                  QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                 "LEXLIB TO %1")})
                QVERIFY(TestDatabase::exec(statement.arg(clerkRole(clerk))));
        QVERIFY(TestDatabase::exec(
            QStringLiteral("GRANT %1 TO %2").arg(clerkRole('b'), clerkRole('a'))));
    }

    void cleanupTestCase() {
        if (!postgres())
            return;
        Database::configure(courtSettings());
        for (char clerk : {'a', 'b'})
            for (const QString& statement :
                 {QStringLiteral("DROP OWNED BY %1"), QStringLiteral("DROP ROLE %1")})
                TestDatabase::exec(statement.arg(clerkRole(clerk)));
    }

    void init() {
        Database::configure(courtSettings());
        QVERIFY(TestDatabase::clear());
        if (postgres())
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWUSR) VALUES "
                               "(900,1,'DOE, JANE',?)"),
                {clerkId('a')}));
        Database::close();
    }

    // The embedded file and ODBC have no login roles to check against: the option is refused
    // before anything is opened or created.
    void optionRefusedOffPostgres_data() {
        if (postgres())
            QSKIP("the engines without login roles");
        QTest::addColumn<QString>("address");  // FILE: a file in a new folder
        QTest::newRow("embedded file") << "FILE";
        QTest::newRow("ODBC data source") << "odbc:DSN=COURT";
    }
    void optionRefusedOffPostgres() {
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("court.db"));
        if (address == QLatin1String("FILE"))
            address = QStringLiteral("sqlite:") + file;
        for (const char* option : {"--stamp-by-role", "--stamp-by-role=off"}) {
            const HostRun r = runHost({"--database", address, "db", "init", option});
            QCOMPARE(r.status, 2);
            QVERIFY2(r.err.contains(QLatin1String("--stamp-by-role is for a court on a "
                                                  "PostgreSQL server")),
                     qPrintable(r.err));
        }
        QVERIFY(!QFile::exists(file));
    }

    // With the check on, the server refuses every stamp that is not the writing session's login
    // role in upper case, on every stamp column, also after SET ROLE to another clerk's role;
    // an update that leaves the stamp alone (a name cascade) and the owner's own tools pass.
    void serverRefusesForgedStamps_data() {
        if (!postgres())
            QSKIP("a check on the court's PostgreSQL server");
        QTest::addColumn<char>("clerk");  // '-': the court's owner
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statements");  // A, B: clerks a's and b's user ids
        QTest::addColumn<bool>("refused");
        QTest::newRow("update of a stamp to another clerk's id")
            << 'a' << "LAWADR"
            << "UPDATE LEXLIB.LAWADR SET LAWUSR = 'B'" << true;
        QTest::newRow("update of a stamp after SET ROLE to that clerk's role")
            << 'a' << "LAWADR"
            << "SET ROLE ROLE_B; UPDATE LEXLIB.LAWADR SET LAWUSR = 'B'" << true;
        QTest::newRow("own id in lower case")
            << 'a' << "LAWADR"
            << "UPDATE LEXLIB.LAWADR SET LAWUSR = lower('A')" << true;
        QTest::newRow("empty stamp")
            << 'a' << "LAWADR"
            << "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM) VALUES (901,1)" << true;
        QTest::newRow("a row stamped with the clerk's own id")
            << 'a' << "LAWADR"
            << "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWUSR) VALUES (901,1,'A')" << false;
        QTest::newRow(
            "another clerk's row stamped with the clerk's own id (a registration "
            "change)")
            << 'b' << "LAWADR"
            << "UPDATE LEXLIB.LAWADR SET LAWNAM = 'DOE, J.', LAWUSR = 'B'" << false;
        QTest::newRow("update that leaves the stamp alone")
            << 'b' << "LAWADR"
            << "UPDATE LEXLIB.LAWADR SET LAWNAM = 'DOE, J.'" << false;
        QTest::newRow("the court's owner writing another clerk's id")
            << '-' << "LAWADR"
            << "UPDATE LEXLIB.LAWADR SET LAWUSR = 'B'" << false;
        for (const StampGuard::StampColumn& c : StampGuard::stampColumns())
            QTest::addRow("forged stamp in LEXLIB.%s.%s", qPrintable(c.table), qPrintable(c.column))
                << 'a' << c.table
                << QStringLiteral("INSERT INTO LEXLIB.%1 (%2) VALUES ('B')").arg(c.table, c.column)
                << true;
    }
    void serverRefusesForgedStamps() {
        QFETCH(char, clerk);
        QFETCH(QString, table);
        QFETCH(QString, statements);
        QFETCH(bool, refused);
        const HostRun on = initCourt(QStringLiteral("--stamp-by-role"));
        QVERIFY2(on.status == 0, qPrintable(on.err));
        QVERIFY2(on.out.contains(QLatin1String("takes a user-id stamp only")), qPrintable(on.out));
        statements.replace(QLatin1String("ROLE_B"), clerkRole('b'))
            .replace(QLatin1String("'A'"), QLatin1Char('\'') + clerkId('a') + QLatin1Char('\''))
            .replace(QLatin1String("'B'"), QLatin1Char('\'') + clerkId('b') + QLatin1Char('\''));
        Database::configure(courtSettings());
        const QStringList before = tableRows(table);
        Database::close();
        const PsqlRun r = psql(clerk, statements);
        Database::configure(courtSettings());
        if (refused) {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QLatin1String(kRefusedByTheServer)), qPrintable(r.err));
            QCOMPARE(tableRows(table), before);
        } else {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            QVERIFY(tableRows(table) != before);
        }
    }

    // With the check on, the host program refuses a --user that is not the clerk's role before
    // anything runs (no window opens, nothing is written); the clerk's own id saves and is
    // stamped. Without it, any id is taken and stamped, as before.
    void hostTakesOnlyTheRole_data() {
        if (!postgres())
            QSKIP("a check on the court's PostgreSQL server");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("command");  // A, B: clerks a's and b's user ids
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stamped");  // the new row's stamp, empty: none written
        const QStringList import{"--user", "B", "import", "902", "ROE, RICHARD"};
        QTest::newRow("forged --user, windowless") << true << import << 2 << "";
        QTest::newRow("forged --user, a window command")
            << true << QStringList{"--user", "B", "add", "902", "ROE, RICHARD"} << 2 << "";
        QTest::newRow("no --user: the account's name is not the role")
            << true << QStringList{"import", "902", "ROE, RICHARD"} << 2 << "";
        QTest::newRow("the clerk's own id")
            << true << QStringList{"--user", "A", "import", "902", "ROE, RICHARD"} << 0 << "A";
        QTest::newRow("another id without the check") << false << import << 0 << "B";
    }
    void hostTakesOnlyTheRole() {
        QFETCH(bool, checked);
        QFETCH(QStringList, command);
        QFETCH(int, status);
        QFETCH(QString, stamped);
        const HostRun set = initCourt(checked ? "--stamp-by-role" : "--stamp-by-role=off");
        QVERIFY2(set.status == 0, qPrintable(set.err));
        command.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), clerkId('a'));
        command.replaceInStrings(QRegularExpression(QStringLiteral("^B$")), clerkId('b'));
        const HostRun r =
            runHost(QStringList{"--database", clerkAddress('a')} + command, {}, true, 30000);
        QCOMPARE(r.status, status);
        if (status == 2) {
            QVERIFY2(r.err.contains(QStringLiteral("is not \"%1\"").arg(clerkId('a'))),
                     qPrintable(r.err));
            QVERIFY2(r.err.contains(QLatin1String("--user")), qPrintable(r.err));
            // The database is named first, as by every command.
            const qsizetype named = r.err.indexOf(QLatin1String("zanto-attorney: the PostgreSQL"));
            QVERIFY2(named >= 0 && named < r.err.indexOf(QLatin1String("is not")),
                     qPrintable(r.err));
        }
        Database::configure(courtSettings());
        const QStringList written = TestDatabase::rows(
            QStringLiteral("SELECT LAWUSR FROM LEXLIB.LAWADR WHERE LAWRGS = 902"));
        if (stamped.isEmpty())
            QCOMPARE(written, QStringList());
        else
            QCOMPARE(written,
                     QStringList{stamped == QLatin1String("A") ? clerkId('a') : clerkId('b')});
    }

    // The public classes refuse another id once, through their Error, before anything is
    // written, and take the role's own; the server is asked once per connection, so a check
    // turned off shows on the next connection.
    void publicClassesTakeOnlyTheRole() {
        if (!postgres())
            QSKIP("a check on the court's PostgreSQL server");
        QVERIFY(initCourt(QStringLiteral("--stamp-by-role")).status == 0);
        ConnectionSettings clerk;
        QString error;
        QVERIFY(ConnectionSettings::parse(clerkAddress('a'), &clerk, &error));
        Database::configure(clerk);
        clsAttorney attorney;
        QList<qint32> errors;
        QString told;
        connect(&attorney, &clsAttorney::Error, this, [&](qint32& number, QString& text) {
            errors << number;
            told = text;
        });
        QVERIFY(!attorney.Import(clerkId('b'), 903, QStringLiteral("ROE, RICHARD")));
        QCOMPARE(errors, QList<qint32>{StampGuard::kErrorNumber});
        QVERIFY2(told.contains(clerkId('b')) && told.contains(clerkId('a')), qPrintable(told));
        QVERIFY(attorney.Import(clerkId('a'), 904, QStringLiteral("POE, EDGAR")));
        QCOMPARE(errors.size(), 1);

        // Turned off meanwhile: this connection keeps its answer, the next one asks again.
        QVERIFY(initCourt(QStringLiteral("--stamp-by-role=off")).status == 0);
        QVERIFY(!attorney.Import(clerkId('b'), 903, QStringLiteral("ROE, RICHARD")));
        QCOMPARE(errors.size(), 2);
        Database::close();
        QVERIFY(attorney.Import(clerkId('b'), 903, QStringLiteral("ROE, RICHARD")));
        Database::configure(courtSettings());
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWRGS, LAWUSR FROM LEXLIB.LAWADR WHERE LAWRGS > 902 ORDER BY 1")),
                 (QStringList{QStringLiteral("903|") + clerkId('b'),
                              QStringLiteral("904|") + clerkId('a')}));
    }

    // db check says when the server checks the stamps, and names a stamp column whose trigger
    // was dropped or disabled since (the check is open there); db init puts it back.
    void dbCheckFindsTheCheckOpen_data() {
        if (!postgres())
            QSKIP("a check on the court's PostgreSQL server");
        QTest::addColumn<QString>("opening");  // run as the owner after db init --stamp-by-role
        QTest::addColumn<QString>("finding");
        QTest::newRow("every trigger in place") << ""
                                                << "";
        QTest::newRow("a trigger dropped")
            << "DROP TRIGGER STAMP_BY_ROLE_CHANGE ON LEXLIB.LAWADR"
            << "missing trigger STAMP_BY_ROLE_CHANGE on LEXLIB.LAWADR: the server does not "
               "check the user-id stamps of LAWUSR";
        QTest::newRow("a trigger disabled")
            << "ALTER TABLE LEXLIB.PAYMNT DISABLE TRIGGER STAMP_BY_ROLE"
            << "disabled trigger STAMP_BY_ROLE on LEXLIB.PAYMNT: the server does not check the "
               "user-id stamps of PAYUSR";
        QTest::newRow("a trigger that fires only where the session replicates")
            << "ALTER TABLE LEXLIB.MASCRM ENABLE REPLICA TRIGGER STAMP_BY_ROLE"
            << "disabled trigger STAMP_BY_ROLE on LEXLIB.MASCRM: the server does not check the "
               "user-id stamps of MASUSR";
    }
    void dbCheckFindsTheCheckOpen() {
        QFETCH(QString, opening);
        QFETCH(QString, finding);
        QVERIFY(initCourt(QStringLiteral("--stamp-by-role")).status == 0);
        if (!opening.isEmpty()) {
            Database::configure(courtSettings());
            QVERIFY(TestDatabase::exec(opening));
            Database::close();
        }
        const QStringList check{"--database", TestDatabase::address(), "db", "check"};
        const HostRun r = runHost(check, {}, false, 120000);
        if (finding.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
            QVERIFY2(r.out.contains(QLatin1String("takes a user-id stamp only")),
                     qPrintable(r.out));
            return;
        }
        QCOMPARE(r.status, 3);
        QVERIFY2(r.out.contains(finding + QLatin1Char('\n')), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("db init puts it back")), qPrintable(r.err));
        QVERIFY(initCourt(QString()).status == 0);
        const HostRun mended = runHost(check, {}, false, 120000);
        QVERIFY2(mended.status == 0, qPrintable(mended.out + mended.err));
    }

    // The setting is the server's: db init without the option keeps it as it is, on or off.
    void dbInitKeepsTheSetting_data() {
        if (!postgres())
            QSKIP("a check on the court's PostgreSQL server");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("refused");
        QTest::newRow("on") << "--stamp-by-role" << true;
        QTest::newRow("off") << "--stamp-by-role=off" << false;
    }
    void dbInitKeepsTheSetting() {
        QFETCH(QString, option);
        QFETCH(bool, refused);
        QVERIFY(initCourt(option).status == 0);
        const HostRun again = initCourt(QString());
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(again.out.contains(QLatin1String("takes a user-id stamp only")), refused);
        const PsqlRun r =
            psql('a', QStringLiteral("UPDATE LEXLIB.LAWADR SET LAWUSR = '%1'").arg(clerkId('b')));
        QCOMPARE(r.status, refused ? 1 : 0);
        QCOMPARE(r.err.contains(QLatin1String(kRefusedByTheServer)), refused);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(StampsTest)
#include "tst_stamps.moc"
