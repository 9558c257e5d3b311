// db init on a court database that an earlier version wrote: values that today's tables refuse
// (a 56-character name, a 40-character user id, a receipt number given twice) are listed and
// nothing is changed; db init --fix shortens and renumbers them in one transaction and reports
// each change; what it cannot mend (a number out of range, a key's text) stops it with nothing
// changed. The earlier tables are made with raw statements: on SQLite today's without their
// checks and without the unique receipt index, on PostgreSQL wider columns and no such index.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "HostProgram.h"
#include "OlderSchema.h"
#include "TestDatabase.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// The count of 56 is in characters: Ñ, Á and Í take two bytes each in UTF-8, so a limit measured
// in bytes would report 59. The first 35 characters end at the comma after ZAPATA, so the
// shortened name has no trailing blank to lose when it is read back.
const QString kLongName =
    QStringLiteral("MUÑOZ-ÁLVAREZ DE LA TORRE Y ZAPATA, MARÍA INMACULADA EVA");
const QString kLongUser = QString(40, QLatin1Char('U'));
const QString kReader = QStringLiteral("Zanto Upgrade Reader");  // a role name to be quoted

// The court as an earlier version left it: registry and payment tables that hold what today's
// refuse, and rows that use it. On PostgreSQL `alters` widen further columns first.
bool makeOlderCourt(const QStringList& alters = {}) {
    QStringList statements;
    if (currentEngine() == Engine::Sqlite) {
        // The view goes first because it reads LAWADR. The two tables are dropped and made again
        // since SQLite cannot take a check off an existing table. Both new definitions are put
        // into the list before the loop below runs its first DROP. This branch ignores `alters`.
        statements << "DROP VIEW LEXLIB.LAWIDX"
                   << "DROP TABLE LEXLIB.LAWADR"
                   << "DROP TABLE LEXLIB.PAYMNT" << sqliteTableWithoutChecks("LAWADR")
                   << sqliteTableWithoutChecks("PAYMNT");
    } else {
        // PostgreSQL refuses to change the type of a column that a view reads, so the view is
        // dropped first and made again only after `alters`, which may widen LAWZIP, another of its
        // columns. Dropping it also drops its grants, hence the GRANT at the end. Roles belong to
        // the whole server and outlive the test's tables, so the DO block lets a role that already
        // exists pass.
        statements << "DROP VIEW LEXLIB.LAWIDX"
                   << "ALTER TABLE LEXLIB.LAWADR ALTER COLUMN LAWNAM TYPE VARCHAR(60), ALTER "
                      "COLUMN LAWUSR TYPE TEXT"
                   << "DROP INDEX LEXLIB.PAYMNT_RNO_ONCE" << alters
                   << "CREATE VIEW LEXLIB.LAWIDX AS SELECT LAWRGS,LAWNUM,LAWNAM,LAWACT,LAWST1,"
                      "LAWST2,LAWCTY,LAWSTA,LAWZIP,LAWFRM,LAWEML FROM LEXLIB.LAWADR"
                   << QStringLiteral(
                          "DO $$BEGIN CREATE ROLE \"%1\"; EXCEPTION WHEN "
                          "duplicate_object THEN NULL; END$$")
                          .arg(kReader)
                   << QStringLiteral("GRANT SELECT ON LEXLIB.LAWIDX TO \"%1\"").arg(kReader);
    }
    // Order matters here, so the first statement that fails ends the set-up, and the caller's
    // QVERIFY stops the test before it runs the program on a half-made court.
    for (const QString& statement : statements)
        if (!TestDatabase::exec(statement))
            return false;
    // Payments 2 and 3 were taken first, so they keep their receipt numbers.
    return TestDatabase::exec(
               "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWUSR) VALUES "
               "(1001,1,?,?),(1002,1,'SHORT, NAME','CLERK1')",
               {kLongName, kLongUser}) &&
           TestDatabase::exec(
               "INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYNUM,PAYPDT,"
               "PAYRNO) VALUES (2019,'NS',1,'P ',1,1,20190105,500),"
               "(2019,'NS',2,'P ',1,1,20190101,500),(2019,'NS',3,'P ',1,1,20190201,700),"
               "(2019,'NS',4,'P ',1,1,20190301,700)");
}

// What the court holds, rows and table definitions, to compare before and after.
QStringList snapshot() {
    // Every query here is ordered, so two snapshots of an unchanged court compare equal as plain
    // lists.
    QStringList out = TestDatabase::rows(
        "SELECT LAWRGS,LAWNUM,LAWNAM,LAWUSR,LAWZIP FROM LEXLIB.LAWADR ORDER BY LAWRGS");
    out << TestDatabase::rows(
        "SELECT PAYSEQ,PAYTYP,PAYPDT,PAYRNO FROM LEXLIB.PAYMNT ORDER BY PAYSEQ,PAYTYP");
    // The definitions show a change of structure even when the rows stay the same. SQLite keeps no
    // text for the indexes it makes by itself, hence the coalesce. On PostgreSQL pg_class also
    // lists indexes and views, format_type gives the declared length, so VARCHAR(60) and
    // VARCHAR(35) differ, and attnum > 0 leaves out the system columns.
    out << (currentEngine() == Engine::Sqlite
                ? TestDatabase::rows("SELECT name, coalesce(sql,'') FROM sqlite_schema ORDER BY "
                                     "name")
                : TestDatabase::rows(
                      "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod) FROM "
                      "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN "
                      "pg_attribute a ON a.attrelid = c.oid WHERE n.nspname = 'lexlib' AND "
                      "a.attnum > 0 ORDER BY 1, 2"));
    return out;
}

// The key of a payment as the program prints it. PAYLTP is stored as 'P ' but expected here
// without its trailing blank.
QString payment(int sequence, const QString& type = QStringLiteral("NS")) {
    return QStringLiteral("PAYYER=2019, PAYTYP=%1, PAYSEQ=%2, PAYLTP=P, PAYLIT=1, PAYNUM=1")
        .arg(type)
        .arg(sequence);
}

// A file that cannot be read gives one line naming its path, so the comparison fails with the
// reason in view and not with an empty list.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read %1>").arg(path)};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Closes this process's Database session before the program, a process of its own, changes the
// same database, because an open session could hold locks against it. Tests that call runHost
// directly have to close it themselves.
HostRun dbInit(const QStringList& options) {
    Database::close();
    return runHost(QStringList{"--database", TestDatabase::address(), "db", "init"} + options, {},
                   false, 120000);
}

}  // namespace

// Each test makes the earlier court, runs the real program on it as a separate process, and then
// judges the exit status, the printed text and what the database holds.
class DbUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Database::close(); }

    // Whatever a test left, the next starts on today's empty tables.
    void cleanup() {
        // Qt Test calls this after every data row, and after a failed check too, so a test that
        // stops halfway does not hand its earlier tables on.
        QVERIFY(TestDatabase::clear());
        QString error;
        QVERIFY2(Schema::create(*TestDatabase::fixtureSession(), Database::dialect(), &error),
                 qPrintable(error));
        Database::close();
    }

    void initListsAndChangesNothing() {
        QVERIFY(makeOlderCourt());
        const QStringList before = snapshot();
        const HostRun r = dbInit({});
        QCOMPARE(r.status, 1);
        // The whole output is compared, so order counts and no further line may appear. Of two
        // payments with one number, the one taken later is listed: payment 1 is dated 20190105 and
        // payment 2 20190101, so payment 1 is named although its sequence is lower.
        QCOMPARE(
            r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{"LEXLIB.LAWADR (LAWRGS=1001, LAWNUM=1) LAWNAM: 56 characters, over the "
                         "limit of 35",
                         "LEXLIB.LAWADR (LAWRGS=1001, LAWNUM=1) LAWUSR: 40 characters, over the "
                         "limit of 32",
                         "LEXLIB.PAYMNT (" + payment(1) + ") PAYRNO: 500 is also that of (" +
                             payment(2) + "), and may be given once",
                         "LEXLIB.PAYMNT (" + payment(4) + ") PAYRNO: 700 is also that of (" +
                             payment(3) + "), and may be given once"}));
        // The summary and the advice go to standard error, which keeps standard output to the list
        // alone.
        QVERIFY2(r.err.contains(QLatin1String("nothing was changed")) &&
                     r.err.contains(QLatin1String("db init --fix")),
                 qPrintable(r.err));
        QCOMPARE(snapshot(), before);
        // Neither does another program's set-up (db demo) get past them.
        Database::close();
        const HostRun demo =
            runHost({"--database", TestDatabase::address(), "db", "demo"}, {}, false, 120000);
        // Status 3 is a refusal to start, apart from the 1 that db init gives after listing; the
        // message sends the user to db init for the details.
        QCOMPARE(demo.status, 3);
        QVERIFY2(demo.err.contains(QLatin1String("db init lists them")), qPrintable(demo.err));
        QCOMPARE(snapshot(), before);
    }

    void fixMendsAndReports_data() {
        QTest::addColumn<bool>("reportOption");  // else the default place
        QTest::newRow("--report FILE") << true;
        if (currentEngine() == Engine::Sqlite)
            QTest::newRow("report beside the file") << false;
    }
    void fixMendsAndReports() {
        QFETCH(bool, reportOption);
        QVERIFY(makeOlderCourt());
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("fix-report.txt"));
        const HostRun r =
            dbInit(reportOption ? QStringList{"--fix", "--report", chosen} : QStringList{"--fix"});
        // Compared before the status, so that a failing run shows its message and not just a
        // number.
        QCOMPARE(withoutDatabaseLine(r.err), QString());
        QCOMPARE(r.status, 0);
        QString report = chosen;
        if (!reportOption) {
            const QFileInfo court(sqliteFilePath());
            const QStringList made = court.dir().entryList(
                {court.fileName() + QStringLiteral("-fix-*.txt")}, QDir::Files);
            // Exactly one match is required, so a report left by an earlier run would fail here.
            QCOMPARE(made.size(), 1);
            report = court.dir().filePath(made.first());
        }
        QVERIFY2(r.out.contains(
                     QStringLiteral("4 stored value(s) mended; each change is in %1.").arg(report)),
                 qPrintable(r.out));
        // ReadUser and WriteUser speak of whoever runs the test and, on Unix, repeat the owner's
        // rights, so they are masked out. What remains must be the owner's read and write alone,
        // since the report repeats the old names and user ids.
        QCOMPARE(QFileInfo(report).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QStringList lines = readLines(report);
        // The heading names the database and varies, so only its start is checked. takeFirst also
        // removes it, leaving just the changes for the comparison below; the isEmpty test must
        // come first, as takeFirst needs a line to take.
        QVERIFY2(!lines.isEmpty() &&
                     lines.takeFirst().startsWith(QLatin1String("db init --fix on the ")),
                 qPrintable(lines.join('\n')));
        // New receipt numbers follow the highest in use, 700, and do not fill gaps such as 501:
        // payment 1 gets 701 and payment 4 gets 702.
        QCOMPARE(lines,
                 (QStringList{"LEXLIB.LAWADR (LAWRGS=1001, LAWNUM=1) LAWNAM: \"" + kLongName +
                                  "\" (56 characters) shortened to the limit of 35: \"" +
                                  kLongName.left(35) + "\"",
                              "LEXLIB.LAWADR (LAWRGS=1001, LAWNUM=1) LAWUSR: \"" + kLongUser +
                                  "\" (40 characters) shortened to the limit of 32: \"" +
                                  kLongUser.left(32) + "\"",
                              "LEXLIB.PAYMNT (" + payment(1) +
                                  ") PAYRNO: receipt number 500, "
                                  "also that of (" +
                                  payment(2) + "), renumbered 701",
                              "LEXLIB.PAYMNT (" + payment(4) +
                                  ") PAYRNO: receipt number 700, "
                                  "also that of (" +
                                  payment(3) + "), renumbered 702"}));
        QCOMPARE(TestDatabase::rows("SELECT LAWRGS,LAWNAM,LAWUSR FROM LEXLIB.LAWADR ORDER BY "
                                    "LAWRGS"),
                 (QStringList{"1001|" + kLongName.left(35) + "|" + kLongUser.left(32),
                              "1002|SHORT, NAME|CLERK1"}));
        QCOMPARE(TestDatabase::rows("SELECT PAYSEQ,PAYRNO FROM LEXLIB.PAYMNT ORDER BY PAYSEQ"),
                 (QStringList{"1|701", "2|500", "3|700", "4|702"}));
        // Narrowing LAWNAM means removing the view that reads it, and its grants go with it, so
        // this shows that the reader's right was put back. The view's name is in lower case
        // because PostgreSQL folds unquoted names.
        if (currentEngine() == Engine::PostgreSql)
            QCOMPARE(TestDatabase::rows("SELECT CASE WHEN has_table_privilege(?, "
                                        "'lexlib.lawidx', 'SELECT') THEN 1 ELSE 0 END",
                                        {kReader}),
                     QStringList{"1"});
        Database::close();
        const HostRun check =
            runHost({"--database", TestDatabase::address(), "db", "check"}, {}, false, 120000);
        QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
        // Today's tables refuse what the earlier ones held.
        QVERIFY(!TestDatabase::exec("UPDATE LEXLIB.PAYMNT SET PAYRNO = 500 WHERE PAYSEQ = 1"));
        // exec returns false for a refused statement. Here the length limit refuses the name;
        // above it was the unique index, as payment 2 still holds 500.
        QVERIFY(!TestDatabase::exec("UPDATE LEXLIB.LAWADR SET LAWNAM = ? WHERE LAWRGS = 1002",
                                    {kLongName}));
        // Once mended, there is nothing more to mend, and no report.
        const HostRun again = dbInit({"--fix", "--report", dir.filePath("again.txt")});
        QCOMPARE(again.status, 0);
        QVERIFY2(again.out.contains(QLatin1String("Nothing to mend")), qPrintable(again.out));
        QVERIFY(!QFile::exists(dir.filePath("again.txt")));
        // A report at the chosen path goes with the temporary directory, but the default one lies
        // beside the database and would be a second match for the pattern in a later run.
        if (!reportOption)
            QFile::remove(report);
    }

    // A number past its range or a key's text is the administrator's to change: db init --fix
    // names it and changes nothing, not even what it could mend.
    void fixLeavesWhatNeedsAHand_data() {
        QTest::addColumn<QString>("widening");  // PostgreSQL: the earlier column
        QTest::addColumn<QString>("storing");
        QTest::addColumn<QString>("line");
        // The value needs more than 32 bits, so PostgreSQL has to widen the column to BIGINT
        // first. SQLite stores integers of up to 64 bits and, with the checks gone, takes it as it
        // is.
        QTest::newRow("a zip code past its range")
            << "ALTER TABLE LEXLIB.LAWADR ALTER COLUMN LAWZIP TYPE BIGINT"
            << "UPDATE LEXLIB.LAWADR SET LAWZIP = 99999999999 WHERE LAWRGS = 1002"
            << "LEXLIB.LAWADR (LAWRGS=1002, LAWNUM=1) LAWZIP: 99999999999 is outside "
               "-2147483648 to 2147483647 (change it by hand, db init --fix does not)";
        // The expected line names the payment by its stored key, so NSX appears in the key as well
        // as being the value complained of.
        QTest::newRow("a case type in a payment's key")
            << "ALTER TABLE LEXLIB.PAYMNT ALTER COLUMN PAYTYP TYPE CHAR(3)"
            << "UPDATE LEXLIB.PAYMNT SET PAYTYP = 'NSX' WHERE PAYSEQ = 3"
            << "LEXLIB.PAYMNT (" + payment(3, "NSX") +
                   ") PAYTYP: 3 characters, over the limit of 2 (a key: change it by hand, db "
                   "init --fix does not)";
    }
    void fixLeavesWhatNeedsAHand() {
        QFETCH(QString, widening);
        QFETCH(QString, storing);
        QFETCH(QString, line);
        QVERIFY(makeOlderCourt({widening}));
        QVERIFY(TestDatabase::exec(storing));
        // Taken after the bad value is stored, so `before` holds it together with the four values
        // that --fix could have mended. Equality afterwards proves that those were left alone too.
        const QStringList before = snapshot();
        QTemporaryDir dir;
        const HostRun r = dbInit({"--fix", "--report", dir.filePath("report.txt")});
        QCOMPARE(r.status, 1);
        // Split into lines so that the text must match one whole line; the mendable values may be
        // listed around it.
        QVERIFY2(r.out.split(QLatin1Char('\n')).contains(line), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("cannot be mended")), qPrintable(r.err));
        QCOMPARE(snapshot(), before);
        QVERIFY(!QFile::exists(dir.filePath("report.txt")));
    }
};

ZANTO_DATABASE_TEST_MAIN(DbUpgradeTest)
#include "tst_dbupgrade.moc"
