// Each DB2-for-i construct the system's statements use, run through the service on every engine
// over a small court, with the rows it must give: the program's own statements where one uses the
// construct (taken from the units that hold them), a short statement of its own otherwise.

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStandardPaths>
#include <QTest>

#include "TestDatabase.h"
#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/editor/PayDownStatements.h"
#include "core/hub/HubStatements.h"
#include "core/lookup/LookupStatement.h"
#include "core/renumber/RegisApply.h"
#include "core/renumber/RegisPreview.h"
#include "core/security/SecurityStatements.h"
#include "core/suite/LabelStatements.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Each entry is one whole statement; adjacent literals join and only the commas between entries
// separate them. The rows are chosen so that a wrong translation shows: attorney 1003 has
// addresses 1 and 3, so a highest number differs from a count; the second agency has an empty
// name; default 9999 has no address row; codes such as 'D ' carry a trailing blank. Changing a row
// changes the expectations below.
const char* const kFixture[] = {
    "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWCTY,LAWSTA,LAWZIP,LAWUDT,"
    "LAWBNDYER,LAWBNDTYP,LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT) VALUES "
    "(1001,1,'SMITH, JOHN','1 MAIN ST','SPRINGFIELD','IL',62701,1012025,2024,'NS',5,'P',1),"
    "(1001,2,'SMITH, JOHN','9 OAK AVE','SPRINGFIELD','IL',62702,5122024,0,'',0,'',0),"
    "(1002,1,'JONES, MARY','4 ELM ST','DECATUR','IL',62521,12312024,2024,'NS',5,'P',1),"
    "(1003,1,'O''BRIEN, PAT','7 PINE RD','PEORIA','IL',61602,7042024,0,'',0,'',0),"
    "(1003,3,'O''BRIEN, PAT','8 PINE RD','PEORIA','IL',61602,7042024,0,'',0,'',0),"
    "(1004,1,'smith, lower','2 LOW ST','URBANA','IL',61801,1012025,0,'',0,'',0)",
    "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASSAR,MASSA) "
    "VALUES (2023,'CF',100,'D ',1,1001,'SMITH, JOHN',1002,'JONES, MARY'),"
    "(2023,'CF',100,'D ',2,1003,'O''BRIEN, PAT',1002,'JONES, MARY'),"
    "(2023,'CF',101,'D ',1,1001,'SMITH, JON',1002,'JONES, MARY'),"
    "(2023,'T ',7,'D ',1,0,'',0,'')",
    "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY) VALUES "
    "(2022,'CH',55,'P ',1,1001,'SMITH, JOHN'),(2022,'CH',55,'D ',1,1003,'O''BRIEN, PAT')",
    "INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,ATYRGS) VALUES "
    "(2023,'CF',100,'D ',1,1004),(2023,'CF',100,'D ',2,1001),(2023,'T ',7,'D ',1,1003)",
    "INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM,PAYPDT,PAYRNO,"
    "PAYTOT,PAYNAM,PAYRDT) VALUES "
    "(2024,'NS',5,'P ',1,'B',1,20240512,7001,150.5,'SMITH & JONES',0),"
    "(2024,'NS',5,'P ',1,'B',2,20240601,7002,0.25,'SMITH & JONES',0),"
    "(2024,'NS',6,'P ',1,'B',1,20240301,6001,80,'SMALL FIRM',20240401),"
    "(2024,'CF',100,'D ',1,'F',1,20240110,5001,99.99,'SMITH, JOHN',0)",
    "INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES ('STATE POLICE'),(''),('COUNTY SHERIFF')",
    "INSERT INTO LEXLIB.ARYTYP (TYPCTP,TYPDSC,TYPCRM) VALUES ('CF','FELONY','Y'),"
    "('TR','TRAFFIC','Y'),('T ','TRAFFIC INFRACTION','Y'),('JA','JUVENILE','Y'),"
    "('CH','CHANCERY','N')",
    "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM) VALUES "
    "('TR',1,1001,1),('TR',0,1002,1),('CF',0,9999,1)",
    "INSERT INTO LEXLIB.ARYSEC (SECUSR,SECF04,SECF50) VALUES ('CLERK1','Y','Y')",
};

}  // namespace

// QtTest calls statementGivesRows() once for each row that statementGivesRows_data() adds, always
// over the one fixture loaded by initTestCase(). A new construct therefore needs only a new data
// row, and fixture rows where the present ones cannot tell right from wrong.
class DialectTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the cases. A statement that fails is printed as the message, and QtTest
    // then skips the cases instead of comparing them with a half-filled court.
    void initTestCase() {
        for (const char* statement : kFixture)
            QVERIFY2(TestDatabase::exec(QString::fromLatin1(statement)), statement);
    }

    void statementGivesRows_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("sorted");  // compare as a set where the statement has no order
        // One text per result row, its cells joined by "|" in the order of "columns". An empty
        // cell leaves nothing beside its bar, as in "9999|".
        QTest::addColumn<QStringList>("expected");

        // The lookup is built from the editor's own record source, and bind() turns the typed name
        // into the parameters, so the case runs the same text and values as a lookup would.
        const LookupStatement payors =
            LookupStatement::fromRecordSource(PayDownStatements::PayorLookupSource());
        QVariantList payorsTyped;
        QVERIFY(payors.bind(QStringLiteral("SMITH"), &payorsTyped));
        // Date 20240601 must come out as 06/01/2024. The amount 0.25 has no zero before its point
        // and is filled with blanks to eleven characters after the dollar sign, so the blanks in
        // the expected texts count.
        QTest::newRow("Digits, Substr and Concat format a payment date; Char(Decimal) an amount")
            << payors.sql() << payorsTyped << QStringList{"PAYNUM", "PAYPDT", "PAYTOT", "PAYNAM"}
            << true
            << QStringList{"1|05/12/2024|$150.50     |SMITH & JONES",
                           "2|06/01/2024|$.25        |SMITH & JONES"};
        // The stored 1012025 is month, day and year with the leading zero lost; only the padded
        // 01012025 can be cut into its parts by position.
        QTest::newRow("Digits pads a seven-digit change date to eight")
            << QStringLiteral(
                   "Select Digits(LAWUDT) As UDT From LEXLIB.LAWADR Where LAWRGS=? And "
                   "LAWNUM=?")
            << QVariantList{1001, 1} << QStringList{"UDT"} << false << QStringList{"01012025"};
        // 99.99 must give 99 and 99.9; an engine that rounds would give 100 and 100.0. Char of a
        // Decimal(5,1) is seven characters wide, the five digits plus room for sign and point,
        // hence three blanks after 99.9.
        QTest::newRow("Decimal cuts decimals as DB2 does")
            << QStringLiteral(
                   "Select Decimal(PAYTOT,5,0) As AMT, Char(Decimal(PAYTOT,5,1)) As "
                   "TXT From LEXLIB.PAYMNT Where PAYRNO=?")
            << QVariantList{5001} << QStringList{"AMT", "TXT"} << false
            << QStringList{"99|99.9   "};
        // The engines' Current_Date is the day in UTC here (the test server and SQLite alike).
        const QDate today = QDateTime::currentDateTimeUtc().date();
        // The expectation is worked out from today, so it does not age: attorney 1002 has bond
        // year 2024, and AGE is the current year less 2024. A part returned as a fraction or as
        // padded text would not match.
        QTest::newRow("Year, Month and Day of a date are whole numbers")
            << QStringLiteral(
                   "Select Year(Current_Date) - LAWBNDYER As AGE, Month(Current_Date) As M, "
                   "Day(Current_Date) As D From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=1")
            << QVariantList{1002} << QStringList{"AGE", "M", "D"} << false
            << QStringList{QStringLiteral("%1|%2|%3")
                               .arg(today.year() - 2024)
                               .arg(today.month())
                               .arg(today.day())};
        // Nothing is put between the two values, so '4 ELM ST' and 'DECATUR' run together. Blanks
        // kept at the end of the street would show here.
        QTest::newRow("Concat as a function")
            << QStringLiteral(
                   "Select Concat(LAWST1, LAWCTY) As LINE From LEXLIB.LAWADR Where "
                   "LAWRGS=? And LAWNUM=1")
            << QVariantList{1002} << QStringList{"LINE"} << false << QStringList{"4 ELM STDECATUR"};
        // 150.5 and 0.25 make 150.75. The 80 belongs to sequence 6 and must stay out. The code is
        // bound as "P" while the table holds 'P '.
        QTest::newRow("Sum of the pending deposits; a code bound without its blank still matches")
            << PayDownStatements::Balance() << QVariantList{2024, "NS", 5, "P", 1}
            << QStringList{"PAYTOT"} << false << QStringList{"150.75"};
        // Deposits 7001 of 20240512 and 7002 of 20240601 share this account; only 7002 has no
        // later one beside it.
        QTest::newRow("Not Exists finds the latest deposit")
            << PayDownStatements::LatestDeposit() << QVariantList{2024, "NS", 5, "P ", 1}
            << QStringList{"PAYNAM", "PAYPDT", "PAYTOT", "PAYRNO"} << false
            << QStringList{"SMITH & JONES|20240601|0.25|7002"};
        // The empty name is the second row inserted and keeps its number, so COUNTY SHERIFF must
        // be 3. Numbering the rows after filtering would give 2.
        QTest::newRow("RRN numbers agencies; the blank name is left out")
            << DefaultProsecutorStatements::Agencies() << QVariantList{}
            << QStringList{"AGNCOD", "AGNLIT"} << false
            << QStringList{"1|STATE POLICE", "3|COUNTY SHERIFF"};
        // Addresses 1 and 3 exist, so 3 proves a maximum; a count would give 2.
        QTest::newRow("IfNull of Max gives the highest address number")
            << AttorneySaveStatements::HighestAddressNumber() << QVariantList{1003}
            << QStringList{"MAXLAWNUM"} << false << QStringList{"3"};
        // Max over no rows is null, which IfNull turns into 0.
        QTest::newRow("IfNull of Max gives 0 for a new attorney")
            << AttorneySaveStatements::HighestAddressNumber() << QVariantList{4242}
            << QStringList{"MAXLAWNUM"} << false << QStringList{"0"};
        // Attorney 9999 has no row in LAWADR. The left join keeps the default and the name arrives
        // as empty text; an inner join would lose the row.
        QTest::newRow("IfNull over a left join lists a default whose attorney is gone")
            << DefaultProsecutorStatements::DefaultWithName() << QVariantList{"CF", 0}
            << QStringList{"DFTATYRGS", "LAWNAM"} << false << QStringList{"9999|"};
        // The first addresses of 1001 and 1002 carry this account. The second address of 1001 has
        // bond year 0 and does not count.
        QTest::newRow("Count (*) with blanks counts the attorneys sharing a bond account")
            << PayDownStatements::BondAccountHolders() << QVariantList{2024, "NS", 5, "P", 1}
            << QStringList{"RCDCNT"} << false << QStringList{"2"};
        // Attorney 1001 is spelled SMITH, JOHN on one criminal case and SMITH, JON on another, so
        // MASCRM gives two groups of 1 and not one of 2. The second address of 1001 must not
        // double a count.
        QTest::newRow("Union with tags groups an attorney's case references")
            << PreviewStatement() << QVariantList{1001, 1001, 1001, 1001}
            << QStringList{"RCDTYP", "MASATR", "MASATY", "RCDCNT"} << true
            << QStringList{"ATYDTA|1001|SMITH, JOHN|1", "MASCIVATY|1001|SMITH, JOHN|1",
                           "MASCRMATY|1001|SMITH, JOHN|1", "MASCRMATY|1001|SMITH, JON|1"};
        // Attorney 1003 stands once each in MASCRM, MASCIV and ATYDTA. Union drops duplicate rows,
        // so the equal counts come back as a single "1".
        QTest::newRow("Union of counts from three tables")
            << ReferenceCountStatement() << QVariantList{1003, 1003, 1003, 1003}
            << QStringList{"RCDCNT"} << true << QStringList{"1"};
        // Fills the first two data columns from the hub's own statement and returns the row, so
        // each caller streams the remaining three: columns, sorted, expected.
        const auto caseSearch = [](const char* name, const char* caseType, qint32 sequence,
                                   const char* litigantType, qint16 litigantNumber) -> QTestData& {
            const HubStatement s =
                HubStatements::Case(2023, QString::fromLatin1(caseType), sequence,
                                    QString::fromLatin1(litigantType), litigantNumber);
            return QTest::newRow(name) << s.Statement << s.Parameters;
        };
        // An empty litigant type and number 0 leave those filters open. 1002 stands on both
        // litigants, and 1001 is both attorney and appointed, yet each is listed once. The order
        // is checked too: capitals come before small letters, so 'smith, lower' is last.
        caseSearch("Optional filters open: every attorney of a criminal case, once", "CF", 100, "",
                   0)
            << QStringList{"LAWRGS", "LAWNAM"} << false
            << QStringList{"1002|JONES, MARY", "1003|O'BRIEN, PAT", "1001|SMITH, JOHN",
                           "1004|smith, lower"};
        // Litigant 2 has 1003 and 1002 on the case and 1001 appointed; 1004 is appointed to
        // litigant 1 only and drops out.
        caseSearch("Optional filters set: one litigant of the case", "CF", 100, "D", 2)
            << QStringList{"LAWRGS"} << false << QStringList{"1002", "1003", "1001"};
        // Both attorney numbers on this case are 0, which must not be listed as an attorney; 1003
        // comes from ATYDTA alone.
        caseSearch("Optional filters: a case without attorneys lists its appointments", "T ", 7, "",
                   0)
            << QStringList{"LAWRGS"} << false << QStringList{"1003"};
        // The slash has to be read as the separator of library and table, not as a division.
        QTest::newRow("LEXLIB/LAWADR system naming")
            << LabelStatements::LabelAddress() << QVariantList{1002, 1}
            << QStringList{"LAWNAM", "LAWCTY"} << false << QStringList{"JONES, MARY|DECATUR"};
        // 'smith%' must find 1004 but not SMITH, JOHN; SQLite's Like ignores the case of ASCII
        // letters unless told otherwise.
        QTest::newRow("Like is case-sensitive and a doubled quote matches one")
            << HubStatements::Condition(
                   QStringLiteral("LAWNAM Like  'O''B%' Or LAWNAM Like 'smith%'"), QString())
            << QVariantList{} << QStringList{"LAWRGS", "LAWNUM"} << false
            << QStringList{"1003|1", "1003|3", "1004|1"};
        // The types 'T ', 'JA' and 'CH' must be left out. The stored 'T ' equals a literal 'T'
        // only where the trailing blank is ignored.
        QTest::newRow("A code compared with a shorter literal; Substr on a code")
            << DefaultProsecutorStatements::CaseTypes() << QVariantList{} << QStringList{"TYPDSC"}
            << false << QStringList{"FELONY", "TRAFFIC"};
        // Both the default of agency 1 and the one of agency 0 come back, so the order is what
        // this case proves.
        QTest::newRow("The agency's own default comes first")
            << DefaultProsecutorStatements::DefaultFor() << QVariantList{"TR", 1}
            << QStringList{"DFTATYRGS", "DFTATYAGN"} << false << QStringList{"1001|1", "1002|0"};
        QTest::newRow("Select * with a marker")
            << SecurityStatements::UserRights() << QVariantList{"CLERK1"} << QStringList{"SECUSR"}
            << false << QStringList{"CLERK1"};
    }

    void statementGivesRows() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, columns);
        QFETCH(bool, sorted);
        QFETCH(QStringList, expected);

        clsAS400Query q;
        QString error;
        // Errors arrive by signal, so the text is caught here and checked before any row is read;
        // otherwise a failed statement would look like one that found nothing.
        connect(&q, &clsAS400Query::Error, [&error](qint32&, QString& text) { error = text; });
        q.Execute(statement, params);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList rows;
        // Execute() leaves the object on its first row, so the loop reads before it moves.
        for (; !q.EOF(); q.MoveNext()) {
            QStringList cells;
            for (const QString& c : columns)
                cells << q.FieldValue(c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Both sides are sorted, so the expected rows may be written in any order; duplicates
        // still count.
        if (sorted) {
            rows.sort();
            expected.sort();
        }
        QCOMPARE(rows, expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
ZANTO_DATABASE_TEST_MAIN(DialectTest)
#include "tst_dialect.moc"
