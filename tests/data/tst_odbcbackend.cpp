// The ODBC backend, reached through Debian's PostgreSQL ODBC driver against the test server:
// the statements are translated for the engine behind the driver, values are bound, errors
// arrive as the service's event, transactions hold.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include "CourtFixtures.h"
#include "TestDatabase.h"
#include "api/clsDefaultProsecutors.h"
#include "core/editor/AttorneyImportStatements.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

// Each test starts from empty tables, brings its own rows and drives the service's public objects.
// Failures are gathered from the Error signal into lists, so a test can check how many came as
// well as what they say.
class OdbcBackendTest : public QObject {
    Q_OBJECT

private slots:
    // Without this check the tests could pass on another backend and prove nothing about the
    // driver. The dialect is that of the engine behind ODBC, so it is PostgreSql here.
    void initTestCase() {
        QCOMPARE(Database::settings().backend, ConnectionSettings::Backend::Odbc);
        QCOMPARE(Database::dialect(), Dialect::PostgreSql);
    }

    // QtTest calls this before every test function and every data row. The row count of 0 in
    // errorsAndRollback() relies on it.
    void init() { QVERIFY(TestDatabase::clear()); }

    void insertAndSelectWithBoundValues() {
        clsAS400Query q;
        QStringList errors;
        connect(&q, &clsAS400Query::Error, [&errors](qint32&, QString& t) { errors << t; });
        // Values go to the markers by position. The last two are the attorney and address numbers
        // that the next statement looks for, and the change date is bound as text though Digits
        // reads it back as a number.
        QCOMPARE(q.Execute(AttorneyImportStatements::InsertAttorney(),
                           {"", "", "", "", 0, "O'HARA, KIM", 0.0,      0.0,  0.0, "", 0, "",
                            0,  0,  "", "", 0, "12222026",    "CLERK1", 4321, 1}),
                 1);
        // Max alone would return a row even over no data. With Group By there is a row only if the
        // insert is really there, so the result of 1 means something.
        QCOMPARE(q.Execute(QStringLiteral("Select IfNull(Max(LAWNUM),0) As MAXLAWNUM, "
                                          "Digits(LAWUDT) As UDT From LEXLIB.LAWADR Where "
                                          "LAWRGS=? Group By LAWUDT"),
                           {4321}),
                 1);
        QCOMPARE(q.FieldValue(QStringLiteral("MAXLAWNUM")).toInt(), 1);
        QCOMPARE(q.FieldValue(QStringLiteral("UDT")).toString(), QStringLiteral("12222026"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The apostrophe is part of a bound value and is not doubled, unlike in a literal.
        q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNAM Like ?"),
                  {QStringLiteral("O'H%")});
        QCOMPARE(q.FieldValue(QStringLiteral("LAWRGS")).toInt(), 4321);
    }

    void defaultProsecutorsThroughTheDriver() {
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM) VALUES "
            "('TR',5,111,1),('TR',0,222,1)")));
        clsDefaultProsecutors p;
        QCOMPARE(p.GetDefaultProsecutor(QStringLiteral("TR"), 5), 111);
        // Without an agency the default stored under agency 0 is found, 222 and not 111.
        QCOMPARE(p.GetDefaultProsecutor(QStringLiteral("TR")), 222);
        // 333 is in neither row inserted above, so Exists(333) can hold only through the
        // renumbering.
        QVERIFY(p.ReNumber(111, 0, 333, 4));
        QVERIFY(p.Exists(333));
        QVERIFY(p.Delete(333));
        QVERIFY(!p.Exists(333));
    }

    void errorsAndRollback() {
        clsAS400Query q;
        QStringList errors;
        connect(&q, &clsAS400Query::Error, [&errors](qint32&, QString& t) { errors << t; });
        // A failure must raise the signal exactly once, and the same object is used again right
        // after it.
        q.Execute(QStringLiteral("Select * From LEXLIB.NOSUCHTABLE"));
        QCOMPARE(errors.size(), 1);
        {
            // The block ends the transaction's life without a commit, which has to undo the
            // insert; the count after it is therefore 0.
            DatabaseTransaction t;
            q.Execute(QStringLiteral("Insert Into LEXLIB.ARYTYP (TYPCTP,TYPDSC) Values (?,?)"),
                      {"TR", "TRAFFIC"});
        }
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.ARYTYP")),
                 QStringList{"0"});
    }

    // The driver's SQLSTATE comes with every failure (Qt's driver keeps only the native number,
    // which PostgreSQL's driver leaves at 1), so that a failure is told by its kind.
    void failuresCarryTheDriversSqlState_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inTheStatement");
        QTest::newRow("a table that is not there")
            << "Select * From LEXLIB.NOSUCH" << false << "42P01" << true;
        QTest::newRow("a syntax error")
            << "Select * From LEXLIB.LAWADR Where" << false << "42601" << true;
        // The divisor is zero only once the rows are counted, so the text is valid and the failure
        // comes from running it.
        QTest::newRow("a division by zero, read-only")
            << "Select 1 / (Count(*) - Count(*)) As X From LEXLIB.LAWADR" << true << "22012"
            << true;
        // nextval writes although the text is a Select, so only the data source can refuse it.
        // This is the one row whose failure is not laid to the statement: the text is valid, but
        // the transaction forbids it.
        QTest::newRow("a write in the read-only transaction")
            << "Select nextval('lexlib.aryagn_agnrrn_seq') As X" << true << "25006" << false;
    }
    void failuresCarryTheDriversSqlState() {
        QFETCH(QString, statement);
        QFETCH(bool, readOnly);
        QFETCH(QString, state);
        QFETCH(bool, inTheStatement);
        clsAS400Query q;
        q.setReadOnly(readOnly);
        QStringList texts;
        connect(&q, &clsAS400Query::Error, [&texts](qint32&, QString& t) { texts << t; });
        QCOMPARE(q.Execute(statement), 0);
        QCOMPARE(texts.size(), 1);
        // The state must close the text in exactly this form, not merely occur in it.
        QVERIFY2(texts.first().endsWith(QStringLiteral("(SQLSTATE %1)").arg(state)),
                 qPrintable(texts.first()));
        QCOMPARE(q.lastErrorIsInTheStatement(), inTheStatement);
    }

    // A read-only object runs on a connection of its own in read-only access mode, with the
    // time limit as the driver's query timeout: the data source refuses to write, and a
    // statement past the limit is stopped and told as such.
    void readOnlyObjectsRunOnAReadOnlyConnection() {
        clsAS400Query q;
        q.setReadOnly(true);
        QList<qint32> numbers;
        QStringList texts;
        connect(&q, &clsAS400Query::Error, [&](qint32& n, QString& t) {
            numbers << n;
            texts << t;
        });
        // The row is inserted outside the read-only object, whose own connection must then see it.
        QVERIFY(insertCaseTypes({{QStringLiteral("CF"), QStringLiteral("FELONY"), true}}));
        QCOMPARE(
            q.Execute(QStringLiteral("Select TYPDSC From LEXLIB.ARYTYP Where TYPCTP=?"), {"CF"}),
            1);
        QCOMPARE(q.Execute(QStringLiteral("Select nextval('lexlib.aryagn_agnrrn_seq') As N")), 0);
        QCOMPARE(numbers.size(), 1);
        // The limit is one second against a sleep of five. It is set on Database and not on the
        // object, so it is put back before the next statement.
        Database::setReadOnlyTimeLimit(1000);
        QCOMPARE(q.Execute(QStringLiteral("Select pg_sleep(5) As N")), 0);
        Database::setReadOnlyTimeLimit(30000);
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers.last(), clsAS400Query::kStoppedNumber);
        // The same query as before must work again: neither the refused write nor the stopped
        // statement may leave the object unusable.
        QCOMPARE(
            q.Execute(QStringLiteral("Select TYPDSC From LEXLIB.ARYTYP Where TYPCTP=?"), {"CF"}),
            1);
        QVERIFY2(texts.first().contains(QLatin1String("read-only")), qPrintable(texts.first()));
    }
};

// Runs the tests on the ODBC engine alone. Test mode is switched on before they start, so that
// standard paths lead to Qt's test locations and not to the user's own files.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    OdbcBackendTest tc;
    return zanto::test::runOnEngines(&tc, argc, argv, {zanto::test::Engine::Odbc});
}
#include "tst_odbcbackend.moc"
