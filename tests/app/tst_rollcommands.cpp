// zanto-attorney roll compare and roll import as a court's nightly job runs them: their exit
// statuses, what they print and write, and the right to add attorneys, on every engine.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CourtFixtures.h"
#include "HostProgram.h"
#include "TestDatabase.h"

using namespace zanto::test;

namespace {

const QByteArray kHeader = "regis,name,status,firm,street1,street2,city,state,zip,phone,email\n";
// The registry's one attorney, as the roll lists it.
const QByteArray kOnFile = "1001,\"DOE, JANE\",ACTIVE,,1 MAIN ST,,MADISON,WI,53703,,\n";
const QByteArray kNew = "2002,\"Rick Roe\",ACTIVE,,2 OAK ST,,MADISON,WI,53703,6085550101,\n";

QStringList registry() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWUSR FROM LEXLIB.LAWADR ORDER BY LAWRGS,LAWNUM"));
}

}  // namespace

class RollCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString file(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(content);
        return path;
    }

    HostRun run(const QStringList& args, const QString& user = kClerk, bool offscreen = false) {
        return runHost(QStringList{QStringLiteral("--database"), TestDatabase::address(),
                                   QStringLiteral("--user"), user} +
                           args,
                       {}, offscreen);
    }

private slots:
    void init() {
        QVERIFY(TestDatabase::clear());
        QVERIFY(insertClerkAndReader({QStringLiteral("SECF50")}));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWCTY,LAWSTA,LAWZIP,LAWUSR,"
            "LAWUDT) VALUES (1001,1,'DOE, JANE','1 MAIN ST','MADISON','WI',53703,'OLD',1012024)")));
    }

    void compare_data() {
        QTest::addColumn<QByteArray>("roll");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("roll and registry agree")
            << kHeader + kOnFile << QStringList() << 0 << "0 new, 0 changed, 0 missing, 0 refused\n"
            << "";
        QTest::newRow("a new attorney is a difference")
            << kHeader + kOnFile + kNew << QStringList() << 4
            << "1 new, 0 changed, 0 missing, 0 refused\n"
            << "";
        QTest::newRow("a refused row is a difference")
            << kHeader + kOnFile + "3003,CHER,ACTIVE,,,,,,,,\n"
            << QStringList() << 4 << "0 new, 0 changed, 0 missing, 1 refused\n"
            << "";
        QTest::newRow("a roll whose header does not fit")
            << QByteArray("bar,name\n1001,\"DOE, JANE\"\n") << QStringList() << 1 << ""
            << "zanto-attorney: The roll's header (line 1) lacks the columns \"regis\" (regis), "
               "\"status\" (status), \"firm\" (firm), \"street1\" (street1), \"street2\" "
               "(street2), \"city\" (city), \"state\" (state), \"zip\" (zip), \"phone\" (phone), "
               "\"email\" (email).\n";
        QTest::newRow("a map file naming the bar's columns")
            << QByteArray("Bar No,Full Name\n1001,Jane Doe\n")
            << QStringList{QStringLiteral("--map"), QStringLiteral("MAP")} << 0
            << "0 new, 0 changed, 0 missing, 0 refused\n"
            << "";
    }

    void compare() {
        QFETCH(QByteArray, roll);
        QFETCH(QStringList, extra);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString map = file(QStringLiteral("bar.map"), "regis = Bar No\nname = Full Name\n");
        extra.replaceInStrings(QStringLiteral("MAP"), map);
        const HostRun r = run(QStringList{QStringLiteral("roll"), QStringLiteral("compare"),
                                          file(QStringLiteral("roll.csv"), roll)} +
                              extra);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        QVERIFY2(r.err.startsWith(QLatin1String("zanto-attorney: the ")), qPrintable(r.err));
        QCOMPARE(withoutDatabaseLine(r.err), err);
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{"roll", "compare"};
        QTest::newRow("no verb") << QStringList{"roll"};
        QTest::newRow("import takes no report")
            << QStringList{"roll", "import", "x.csv", "--report", "r.csv"};
        QTest::newRow("a map file that is not there")
            << QStringList{"roll", "compare", "x.csv", "--map", "/nonexistent/bar.map"};
    }

    void usage() {
        QFETCH(QStringList, args);
        QCOMPARE(run(args).status, 2);
    }

    // The report goes to the file named, as CSV or (without a display) as PDF.
    void report_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("CSV") << "report.csv" << QByteArray("List,Regis,Line,Name,");
        QTest::newRow("PDF") << "report.pdf" << QByteArray("%PDF-");
    }

    void report() {
        QFETCH(QString, name);
        QFETCH(QByteArray, begins);
        const QString out = dir_.filePath(name);
        QFile::remove(out);
        const HostRun r = run({QStringLiteral("roll"), QStringLiteral("compare"),
                               file(QStringLiteral("roll.csv"), kHeader + kNew),
                               QStringLiteral("--report"), out});
        QCOMPARE(r.status, 4);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(begins));
    }

    // Only a clerk who may add attorneys registers; a dry run writes nothing; the second run
    // registers nothing and changes nobody on file.
    void import() {
        const QString roll = file(QStringLiteral("roll.csv"),
                                  kHeader + "1001,\"DOE, JANET\",ACTIVE,,,,,,,,\n" + kNew);
        const QStringList before = registry();
        HostRun r = run({QStringLiteral("roll"), QStringLiteral("import"), roll}, kReader);
        QCOMPARE(r.status, 1);
        QVERIFY(withoutDatabaseLine(r.err).contains(QLatin1String("may not add attorneys")));
        QCOMPARE(registry(), before);

        r = run(
            {QStringLiteral("roll"), QStringLiteral("import"), roll, QStringLiteral("--dry-run")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QLatin1String("would register 2002 ROE, RICK with the roll's")));
        QCOMPARE(registry(), before);

        r = run({QStringLiteral("roll"), QStringLiteral("import"), roll});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QLatin1String("registered 2002 ROE, RICK: Registered with the "
                                              "roll's address\n")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String(
            "on file, not changed 1001 DOE, JANE: Name \"DOE, JANE\" on the roll \"DOE, JANET\"")));
        QCOMPARE(registry(), before + QStringList{"2002|1|ROE, RICK|2 OAK ST|CLERK"});

        r = run({QStringLiteral("roll"), QStringLiteral("import"), roll});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.endsWith(
            QLatin1String("0 registered, 1 changed on the roll (not changed here), 0 refused\n")));
        QCOMPARE(registry(), before + QStringList{"2002|1|ROE, RICK|2 OAK ST|CLERK"});
    }

    // Two clerks import the same roll at the same moment, each a process of its own: every new
    // attorney is registered once, by one of them; the other is told it is on file already.
    void twoClerksAtOnce() {
        QByteArray content = kHeader;
        constexpr int kNewOnes = 150;
        for (int i = 1; i <= kNewOnes; ++i)
            content += QByteArray::number(500000 + i) + ",\"NEW, NUMBER " + QByteArray::number(i) +
                       "\",ACTIVE,,1 ELM ST,,MADISON,WI,53703,,\n";
        const QString roll = file(QStringLiteral("many.csv"), content);
        QProcess clerks[2];
        for (QProcess& p : clerks) {
            p.setProgram(QStringLiteral(ZANTO_HOST_PROGRAM));
            p.setArguments({QStringLiteral("--database"), TestDatabase::address(),
                            QStringLiteral("--user"), kClerk, QStringLiteral("roll"),
                            QStringLiteral("import"), roll});
        }
        for (QProcess& p : clerks)
            p.start();
        int registered = 0;
        for (QProcess& p : clerks) {
            QVERIFY(p.waitForFinished(120000));
            const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(out + QString::fromLocal8Bit(p.readAllStandardError())));
            QVERIFY(!out.contains(QLatin1String("Not registered")));
            registered += int(out.count(QLatin1String("\nregistered ")) +
                              (out.startsWith(QLatin1String("registered ")) ? 1 : 0));
        }
        QCOMPARE(registered, kNewOnes);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*),COUNT(DISTINCT LAWRGS) FROM "
                                                   "LEXLIB.LAWADR WHERE LAWRGS>500000")),
                 QStringList{QStringLiteral("%1|%1").arg(kNewOnes)});
    }
};

ZANTO_DATABASE_TEST_MAIN(RollCommandsTest)
#include "tst_rollcommands.moc"
