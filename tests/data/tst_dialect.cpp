// Each DB2-for-i construct the system's statements use, in the statements' own texts, run
// through the service on every engine over a small court, with the rows it must give.

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStandardPaths>
#include <QTest>

#include "TestDatabase.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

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

const char kCaseSearch[] =
    "Select LAW.* From LEXLIB.MASCRM Join LEXLIB.LAWADR As LAW On LAWRGS=MASATR And LAWNUM=1 "
    "Where MASYER=? And MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) And (?=0 Or MASLIT=?) And "
    "MASATR > 0 Union Select LAW.* From LEXLIB.MASCRM Join LEXLIB.LAWADR As LAW On "
    "LAWRGS=MASSAR And LAWNUM=1 Where MASYER=? And MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) "
    "And (?=0 Or MASLIT=?) And MASSAR > 0 Union Select LAW.* From LEXLIB.ATYDTA Join "
    "LEXLIB.LAWADR As LAW On LAWRGS=ATYRGS And LAWNUM=1 Where ATYYER=? And ATYTYP=? And "
    "ATYSEQ=? And (?='' Or ATYLTP=?) And (?=0 Or ATYLIT=?) Order By LAWNAM,LAWRGS,LAWNUM";

QVariantList caseParams(int branches, qint16 year, const QString& type, qint32 seq,
                        const QString& ltp, qint16 lit) {
    QVariantList p;
    for (int i = 0; i < branches; ++i)
        p << year << type << seq << ltp << ltp << lit << lit;
    return p;
}

}  // namespace

class DialectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        for (const char* statement : kFixture)
            QVERIFY2(TestDatabase::exec(QString::fromLatin1(statement)), statement);
    }

    void statementGivesRows_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("sorted");  // compare as a set where the statement has no order
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("Digits, Substr and Concat format a payment date; Char(Decimal) an amount")
            << QStringLiteral(
                   "Select PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM, Substr(Digits "
                   "(PAYPDT),5,2) Concat '/' Concat Substr(Digits (PAYPDT) , 7, 2) Concat '/' "
                   "Concat Substr(Digits (PAYPDT),1,4) As PAYPDT,PAYRNO,'$' Concat "
                   "Char(Decimal(PAYTOT,9,2)) As PAYTOT,PAYNAM From LEXLIB.PAYMNT Where PAYNAM "
                   "Like ? And PAYTYP='NS' And PAYLTP='P ' And PAYLIT=1 And PAYTRN='B' And "
                   "PAYRDT=0")
            << QVariantList{QStringLiteral("SMITH%")}
            << QStringList{"PAYNUM", "PAYPDT", "PAYTOT", "PAYNAM"} << true
            << QStringList{"1|05/12/2024|$150.50     |SMITH & JONES",
                           "2|06/01/2024|$.25        |SMITH & JONES"};
        QTest::newRow("Digits pads a seven-digit change date to eight")
            << QStringLiteral(
                   "Select Digits(LAWUDT) As UDT From LEXLIB.LAWADR Where LAWRGS=? And "
                   "LAWNUM=?")
            << QVariantList{1001, 1} << QStringList{"UDT"} << false << QStringList{"01012025"};
        QTest::newRow("Decimal cuts decimals as DB2 does")
            << QStringLiteral(
                   "Select Decimal(PAYTOT,5,0) As AMT, Char(Decimal(PAYTOT,5,1)) As "
                   "TXT From LEXLIB.PAYMNT Where PAYRNO=?")
            << QVariantList{5001} << QStringList{"AMT", "TXT"} << false
            << QStringList{"99|99.9   "};
        // The engines' Current_Date is the day in UTC here (the test server and SQLite alike).
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QTest::newRow("Year, Month and Day of a date are whole numbers")
            << QStringLiteral(
                   "Select Year(Current_Date) - LAWBNDYER As AGE, Month(Current_Date) As M, "
                   "Day(Current_Date) As D From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=1")
            << QVariantList{1002} << QStringList{"AGE", "M", "D"} << false
            << QStringList{QStringLiteral("%1|%2|%3")
                               .arg(today.year() - 2024)
                               .arg(today.month())
                               .arg(today.day())};
        QTest::newRow("Concat as a function")
            << QStringLiteral(
                   "Select Concat(LAWST1, LAWCTY) As LINE From LEXLIB.LAWADR Where "
                   "LAWRGS=? And LAWNUM=1")
            << QVariantList{1002} << QStringList{"LINE"} << false << QStringList{"4 ELM STDECATUR"};
        QTest::newRow("Sum of the pending deposits; a code bound without its blank still matches")
            << QStringLiteral(
                   "Select Sum(PAYTOT) As PAYTOT From LEXLIB.PAYMNT Where PAYYER=? And PAYTYP=? "
                   "And PAYSEQ=? And PAYLTP=? And PAYLIT=? And PAYTRN='B' And PAYRDT=0")
            << QVariantList{2024, "NS", 5, "P", 1} << QStringList{"PAYTOT"} << false
            << QStringList{"150.75"};
        QTest::newRow("Not Exists finds the latest deposit")
            << QStringLiteral(
                   "Select PAYNAM,PAYPDT,PAYTOT,PAYRNO From LEXLIB.PAYMNT As P1 Where PAYYER=? And "
                   "PAYTYP=? And PAYSEQ=? And PAYLTP=? And PAYLIT=? And PAYTRN='B' And PAYRDT=0 "
                   "And Not Exists(Select * From LEXLIB.PAYMNT As P2 Where P2.PAYYER=P1.PAYYER "
                   "And P2.PAYTYP=P1.PAYTYP And P2.PAYSEQ=P1.PAYSEQ And P2.PAYLTP=P1.PAYLTP And "
                   "P2.PAYLIT=P1.PAYLIT And P2.PAYTRN=P1.PAYTRN And P2.PAYNUM>P1.PAYNUM)")
            << QVariantList{2024, "NS", 5, "P ", 1}
            << QStringList{"PAYNAM", "PAYPDT", "PAYTOT", "PAYRNO"} << false
            << QStringList{"SMITH & JONES|20240601|0.25|7002"};
        QTest::newRow("RRN numbers agencies; the blank name is left out")
            << QStringLiteral(
                   "Select RRN(LEXLIB.ARYAGN) As AGNCOD,AGNLIT From LEXLIB.ARYAGN Where "
                   "Trim(AGNLIT)>'' Order By RRN(LEXLIB.ARYAGN)")
            << QVariantList{} << QStringList{"AGNCOD", "AGNLIT"} << false
            << QStringList{"1|STATE POLICE", "3|COUNTY SHERIFF"};
        QTest::newRow("IfNull of Max gives the highest address number")
            << QStringLiteral(
                   "Select IfNull(Max(LAWNUM),0) As MAXLAWNUM From LEXLIB.LAWADR Where "
                   "LAWRGS=?")
            << QVariantList{1003} << QStringList{"MAXLAWNUM"} << false << QStringList{"3"};
        QTest::newRow("IfNull of Max gives 0 for a new attorney")
            << QStringLiteral(
                   "Select IfNull(Max(LAWNUM),0) As MAXLAWNUM From LEXLIB.LAWADR Where "
                   "LAWRGS=?")
            << QVariantList{4242} << QStringList{"MAXLAWNUM"} << false << QStringList{"0"};
        QTest::newRow("IfNull over a left join lists a default whose attorney is gone")
            << QStringLiteral(
                   "Select D.*,IfNull(L.LAWNAM,'') As LAWNAM From LEXLIB.DFTATYDTA As "
                   "D Left Join LEXLIB.LAWADR As L On L.LAWRGS=D.DFTATYRGS And "
                   "L.LAWNUM=D.DFTATYNUM Where DFTATYTYP=? And DFTATYAGN=?")
            << QVariantList{"CF", 0} << QStringList{"DFTATYRGS", "LAWNAM"} << false
            << QStringList{"9999|"};
        QTest::newRow("Count (*) with blanks counts the attorneys sharing a bond account")
            << QStringLiteral(
                   "Select IfNull (Count (*) , 0) As RCDCNT From (Select Distinct LAWRGS "
                   "From LEXLIB.LAWADR Where LAWBNDYER=? And LAWBNDTYP=? And "
                   "LAWBNDSEQ=? And LAWBNDLTP=? And LAWBNDLIT=?) As LAWBND")
            << QVariantList{2024, "NS", 5, "P", 1} << QStringList{"RCDCNT"} << false
            << QStringList{"2"};
        QTest::newRow("Union with tags groups an attorney's case references")
            << QStringLiteral(
                   "Select 'MASCRMATY' As RCDTYP, MASATR, MASATY, Count (*) As RCDCNT From "
                   "LEXLIB.MASCRM Where MASATR=? Group By MASATR, MASATY Union Select 'MASCIVATY' "
                   "As RCDTYP, MASATR, MASATY, Count (*) As RCDCNT From LEXLIB.MASCIV Where "
                   "MASATR=? Group By MASATR, MASATY Union Select 'MASCRMSA' As RCDTYP, MASSAR As "
                   "MASATR, MASSA As MASATY, Count (*) As RCDCNT From LEXLIB.MASCRM Where "
                   "MASSAR=? Group By MASSAR, MASSA Union Select 'ATYDTA' As RCDTYP, ATYRGS As "
                   "MASATR, LAWNAM As MASATY, Count (*) As RCDCNT From LEXLIB.ATYDTA Join "
                   "LEXLIB.LAWADR On LAWRGS=ATYRGS And LAWNUM=1 Where ATYRGS=? Group By ATYRGS, "
                   "LAWNAM")
            << QVariantList{1001, 1001, 1001, 1001}
            << QStringList{"RCDTYP", "MASATR", "MASATY", "RCDCNT"} << true
            << QStringList{"ATYDTA|1001|SMITH, JOHN|1", "MASCIVATY|1001|SMITH, JOHN|1",
                           "MASCRMATY|1001|SMITH, JOHN|1", "MASCRMATY|1001|SMITH, JON|1"};
        QTest::newRow("Union of counts from three tables")
            << QStringLiteral(
                   "Select Count(*) As RCDCNT From LEXLIB.MASCRM Where MASATR=? Or "
                   "MASSAR=? Union Select Count(*) As RCDCNT From LEXLIB.MASCIV Where "
                   "MASATR=? Union Select Count(*) As RCDCNT From LEXLIB.ATYDTA Where "
                   "ATYRGS=? ")
            << QVariantList{1003, 1003, 1003, 1003} << QStringList{"RCDCNT"} << true
            << QStringList{"1"};
        QTest::newRow("Optional filters open: every attorney of a criminal case, once")
            << QString::fromLatin1(kCaseSearch)
            << caseParams(3, 2023, QStringLiteral("CF"), 100, QString(), 0)
            << QStringList{"LAWRGS", "LAWNAM"} << false
            << QStringList{"1002|JONES, MARY", "1003|O'BRIEN, PAT", "1001|SMITH, JOHN",
                           "1004|smith, lower"};
        QTest::newRow("Optional filters set: one litigant of the case")
            << QString::fromLatin1(kCaseSearch)
            << caseParams(3, 2023, QStringLiteral("CF"), 100, QStringLiteral("D"), 2)
            << QStringList{"LAWRGS"} << false << QStringList{"1002", "1003", "1001"};
        QTest::newRow("Optional filters: a case without attorneys lists its appointments")
            << QString::fromLatin1(kCaseSearch)
            << caseParams(3, 2023, QStringLiteral("T "), 7, QString(), 0) << QStringList{"LAWRGS"}
            << false << QStringList{"1003"};
        QTest::newRow("LEXLIB/LAWADR system naming")
            << QStringLiteral(
                   "Select LAWNAM,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,'','' From "
                   "LEXLIB/LAWADR Where LAWRGS=1002 And LAWNUM=1")
            << QVariantList{} << QStringList{"LAWNAM", "LAWCTY"} << false
            << QStringList{"JONES, MARY|DECATUR"};
        QTest::newRow("Like is case-sensitive and a doubled quote matches one")
            << QStringLiteral(
                   "Select * From LEXLIB.LAWADR Where LAWNAM Like  'O''B%' Or LAWNAM "
                   "Like 'smith%' Order By LAWNAM,LAWRGS,LAWNUM")
            << QVariantList{} << QStringList{"LAWRGS", "LAWNUM"} << false
            << QStringList{"1003|1", "1003|3", "1004|1"};
        QTest::newRow("A code compared with a shorter literal; Substr on a code")
            << QStringLiteral(
                   "Select TYPCTP,TYPDSC From LEXLIB.ARYTYP Where TYPCRM='Y' And "
                   "TYPCTP<>'T' And Substr(TYPCTP,1,1)<>'J' Order By TYPCTP")
            << QVariantList{} << QStringList{"TYPDSC"} << false << QStringList{"FELONY", "TRAFFIC"};
        QTest::newRow("The agency's own default comes first")
            << QStringLiteral(
                   "Select DFTATYRGS,DFTATYAGN From LEXLIB.DFTATYDTA Where DFTATYTYP=? "
                   "And (DFTATYAGN=? Or DFTATYAGN=0) Order By DFTATYAGN Desc")
            << QVariantList{"TR", 1} << QStringList{"DFTATYRGS", "DFTATYAGN"} << false
            << QStringList{"1001|1", "1002|0"};
        QTest::newRow("Select * with a marker")
            << QStringLiteral("Select * From LEXLIB.ARYSEC Where SECUSR=?")
            << QVariantList{"CLERK1"} << QStringList{"SECUSR"} << false << QStringList{"CLERK1"};
    }

    void statementGivesRows() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, columns);
        QFETCH(bool, sorted);
        QFETCH(QStringList, expected);

        clsAS400Query q;
        QString error;
        connect(&q, &clsAS400Query::Error, [&error](qint32&, QString& text) { error = text; });
        q.Execute(statement, params);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList rows;
        for (; !q.EOF(); q.MoveNext()) {
            QStringList cells;
            for (const QString& c : columns)
                cells << q.FieldValue(c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        if (sorted) {
            rows.sort();
            expected.sort();
        }
        QCOMPARE(rows, expected);
    }
};

ZANTO_DATABASE_TEST_MAIN(DialectTest)
#include "tst_dialect.moc"
