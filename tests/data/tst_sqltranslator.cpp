// The translator's text rewriting where the rows alone would not show a fault: literals and
// qualified names are left alone, DB2 gets its statements unchanged.

#include <QTest>

#include "data/SqlTranslator.h"

using namespace zanto;

// Checks the translator's output as exact text, with a table of statements and one slot that
// translates and compares them. Some rows expect a rewrite for SQLite or PostgreSQL, and others
// give the same text as input and expected result to show what must be left alone. Blanks and
// letter case count in the comparison, so a change in how the translator spaces its output shows
// up here.
class SqlTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    void translate_data() {
        // The engine is kept as an int, which needs no metatype declaration, and translate casts
        // it back.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");

        const int sqlite = int(Dialect::Sqlite);
        const int pg = int(Dialect::PostgreSql);
        const QString payor = QStringLiteral(
            "Select Substr(Digits (PAYPDT),5,2) Concat '/' Concat Substr(Digits (PAYPDT),1,4) "
            "As PAYPDT From LEXLIB.PAYMNT");
        QTest::newRow("DB2 for i gets the text unchanged")
            << int(Dialect::Db2ForI) << payor << payor;
        // The 8 is not in the input: the translator adds it as the column's width. The Substr
        // calls depend on a fixed width, because they take digits 5 to 6 and 1 to 4 by position.
        QTest::newRow("Digits takes the column's width on SQLite")
            << sqlite << payor
            << QStringLiteral(
                   "Select Substr(DIGITS(PAYPDT,8),5,2) || '/' || "
                   "Substr(DIGITS(PAYPDT,8),1,4) As PAYPDT From LEXLIB.PAYMNT");
        QTest::newRow("words inside literals are not rewritten")
            << sqlite
            << QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNAM Like 'CONCAT IFNULL(?)%'")
            << QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNAM Like 'CONCAT IFNULL(?)%'");
        // The IfNull after the literal must still be rewritten, which shows that the reading is
        // back in step after the doubled quote.
        QTest::newRow("a quote doubled inside a literal stays one literal")
            << pg
            << QStringLiteral(
                   "Select * From LEXLIB.LAWADR Where LAWNAM Like 'O''CONCAT%' "
                   "And IfNull(LAWFRM,'')=''")
            << QStringLiteral(
                   "Select * From LEXLIB.LAWADR Where LAWNAM Like 'O''CONCAT%' And "
                   "Coalesce(LAWFRM,'')=''");
        const QString firstRows = QStringLiteral(
            "Select LAWRGS From LEXLIB.LAWIDX Where LAWNAM Like ? Order By LAWNAM "
            "Fetch First 101 Rows Only");
        QTest::newRow("a row limit becomes LIMIT on SQLite")
            << sqlite << firstRows
            << QStringLiteral(
                   "Select LAWRGS From LEXLIB.LAWIDX Where LAWNAM Like ? Order By "
                   "LAWNAM LIMIT 101");
        QTest::newRow("PostgreSQL keeps the row limit as written") << pg << firstRows << firstRows;
        // After a dot Concat is a column name; taken as the operator, it would turn into ||.
        QTest::newRow("a column named like a function after a dot is left alone")
            << sqlite << QStringLiteral("Select D.Concat From LEXLIB.X As D")
            << QStringLiteral("Select D.Concat From LEXLIB.X As D");
        QTest::newRow("system naming") << pg << QStringLiteral("Select * From LEXLIB/LAWADR")
                                       << QStringLiteral("Select * From LEXLIB.LAWADR");
        QTest::newRow("RRN of an unknown table is left to the engine")
            << sqlite << QStringLiteral("Select RRN(LEXLIB.FOO) From LEXLIB.FOO")
            << QStringLiteral("Select RRN(LEXLIB.FOO) From LEXLIB.FOO");
        // The inner Count (*) loses its blank as well, so the argument is itself translated before
        // it goes into Coalesce.
        QTest::newRow("nested calls are rewritten inside out")
            << sqlite << QStringLiteral("Select IfNull (Count (*) , 0) As RCDCNT From T")
            << QStringLiteral("Select Coalesce(Count(*),0) As RCDCNT From T");
        // The length 65 is 63 digits plus a sign and a decimal point. TRUNC comes before the cast
        // because PostgreSQL rounds when it casts to a smaller scale. The pattern drops the zero
        // before the point, so a text starting "-0.5" starts "-.5".
        QTest::newRow("a decimal's text at DB2's longest precision")
            << pg << QStringLiteral("Select Char(Decimal(PAYTOT,63,63)) From T")
            << QStringLiteral(
                   "Select RPAD(REGEXP_REPLACE(CAST(CAST(TRUNC(CAST(PAYTOT AS NUMERIC),63) AS "
                   "NUMERIC(63,63)) AS TEXT), '^(-?)0\\.', '\\1.'), 65) From T");
        // Calls whose precision or scale cannot be used, so the surrounding Char must stay
        // unchanged too. 64 is one past the longest precision, 99999999999 does not fit a 32-bit
        // int, and 2147483647 just fits but leaves no room to add the sign and the point. In 9,10
        // the scale exceeds the precision; the others have a column name, a fraction or one
        // argument too many.
        const char* const outOfRange[] = {
            "Select Char(Decimal(PAYTOT,2147483647,0)) From T",
            "Select Char(Decimal(PAYTOT,99999999999,0)) From T",
            "Select Char(Decimal(PAYTOT,64,0)) From T",
            "Select Char(Decimal(PAYTOT,0)) From T",
            "Select Char(Decimal(PAYTOT,-1,0)) From T",
            "Select Char(Decimal(PAYTOT,9,10)) From T",
            "Select Char(Decimal(PAYTOT,LAWRGS,0)) From T",
            "Select Decimal(PAYTOT,9.5) From T",
            "Select Dec(PAYTOT,9,2,1) From T",
        };
        // Nine statements on two engines make 18 rows, each expecting its own input back.
        for (const char* statement : outOfRange)
            for (int dialect : {sqlite, pg})
                QTest::newRow(qPrintable(QStringLiteral("%1, left to the engine on %2")
                                             .arg(QLatin1String(statement))
                                             .arg(dialect == sqlite ? "SQLite" : "PostgreSQL")))
                    << dialect << QString::fromLatin1(statement) << QString::fromLatin1(statement);
        // With no closing bracket the call has no end, so even the name IfNull stays as written.
        QTest::newRow("unbalanced brackets are passed on for the engine to refuse")
            << sqlite << QStringLiteral("Select IfNull(LAWNAM From LEXLIB.LAWADR")
            << QStringLiteral("Select IfNull(LAWNAM From LEXLIB.LAWADR");
    }

    void translate() {
        QFETCH(int, dialect);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(SqlTranslator::translate(statement, Dialect(dialect)), expected);
    }
};

QTEST_GUILESS_MAIN(SqlTranslatorTest)
#include "tst_sqltranslator.moc"
