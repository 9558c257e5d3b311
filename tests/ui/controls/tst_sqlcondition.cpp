// The free selection condition of the hub's SQL tab: how a text splits into its condition and
// ordering parts, and which texts are refused with which message.

#include <QTest>

#include "ui/controls/SqlCondition.h"

using zanto::SqlCondition;

// Feeds condition texts to SqlCondition and checks what it makes of them. Each test slot runs once
// for every row of its _data slot: the accepted rows give the condition and ordering parts a text
// must split into, the refused rows give the full message it must be turned down with. A new
// SqlCondition is built per row, so no state passes between them. The rows pair up across the two
// tables, because the same semicolon, statement word or Order By is fine in one place and refused
// in another.
class SqlConditionTest : public QObject {
    Q_OBJECT

private slots:
    void accepted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("condition alone, blanks around it removed") << "  LAWCTY = 'SPRINGFIELD'  "
                                                                   << "LAWCTY = 'SPRINGFIELD'"
                                                                   << "";
        // The ordering part keeps its own Order By words in the case typed. The blank between the
        // two parts belongs to neither of them.
        QTest::newRow("ordering part split off with its words")
            << "LAWACT = 'Y' Order By LAWNAM, LAWRGS"
            << "LAWACT = 'Y'"
            << "Order By LAWNAM, LAWRGS";
        // The line break in front of ORDER goes, as blanks at the edge of a part do, but the break
        // between ORDER and by stays, because the text inside a part is handed back as typed.
        QTest::newRow("order by in any case, over a line break")
            << "LAWZIP > 60000\nORDER\n  by LAWZIP Desc"
            << "LAWZIP > 60000"
            << "ORDER\n  by LAWZIP Desc";
        QTest::newRow("order by inside a literal is text") << "LAWFRM = 'LAW AND ORDER BY THE LAKE'"
                                                           << "LAWFRM = 'LAW AND ORDER BY THE LAKE'"
                                                           << "";
        // The two quotes in O''BRIEN do not end the literal for good, so the Order By behind it is
        // still found. They come back doubled, still valid as SQL.
        QTest::newRow("doubled quote inside a literal") << "LAWNAM Like 'O''BRIEN%' Order By LAWNAM"
                                                        << "LAWNAM Like 'O''BRIEN%'"
                                                        << "Order By LAWNAM";
        // Counterpart of the trailing semicolon row in refused_data: the same character is plain
        // text here because it lies between quotes.
        QTest::newRow("semicolon inside a literal") << "LAWST1 = 'SUITE 5; REAR'"
                                                    << "LAWST1 = 'SUITE 5; REAR'"
                                                    << "";
        QTest::newRow("statement word inside a literal") << "LAWFRM = 'DROP AND DELETE LLP'"
                                                         << "LAWFRM = 'DROP AND DELETE LLP'"
                                                         << "";
        // Only an Order By outside all parentheses splits the text. The first one here belongs to
        // the subquery and stays in the condition, and Select, From and Where are accepted at that
        // depth although SELECT and WHERE are refused at the outer level.
        QTest::newRow("subquery in parentheses, with its own order by")
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Where ATYYER = 2019 Order By "
               "ATYRGS) Order By LAWNAM"
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Where ATYYER = 2019 Order By "
               "ATYRGS)"
            << "Order By LAWNAM";
        // A double-quoted name is skipped like a literal, and the empty literal '' opens and
        // closes at once without leaving a quote open.
        QTest::newRow("quoted column name") << "\"LAWNAM\" <> ''"
                                            << "\"LAWNAM\" <> ''"
                                            << "";
        // Statement words count only as whole words: LAWUPDATE ends in UPDATE, which is refused
        // when it stands alone, yet passes as a column name.
        QTest::newRow("column names that contain statement words") << "LAWUPDATE = 1 Or SETTLED = 2"
                                                                   << "LAWUPDATE = 1 Or SETTLED = 2"
                                                                   << "";
        // The E between digits belongs to the number and does not start a word. The number is
        // passed on as typed, not turned into 60000.
        QTest::newRow("number with an exponent") << "LAWZIP < 6E4"
                                                 << "LAWZIP < 6E4"
                                                 << "";
    }

    void accepted() {
        QFETCH(QString, text);
        QFETCH(QString, where);
        QFETCH(QString, orderBy);
        const SqlCondition condition(text);
        // The message is printed when a text is wrongly refused, so the log names the rule that
        // caught it.
        QVERIFY2(condition.isValid(), qPrintable(condition.error()));
        QCOMPARE(condition.whereClause(), where);
        QCOMPARE(condition.orderByClause(), orderBy);
        QVERIFY(condition.error().isEmpty());
    }

    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Shared ending of the longer messages. It brings the closing full stop, so the texts it
        // is added to have none.
        const QString example = QStringLiteral("for example LAWNAM Like 'SMITH%'.");
        QTest::newRow("empty") << ""
                               << "Please enter a selection condition, " + example;
        QTest::newRow("blanks and line breaks only")
            << "  \n\t "
            << "Please enter a selection condition, " + example;
        // Leaves an empty condition part, but gets its own message instead of the one for an empty
        // text, since something was typed.
        QTest::newRow("order by without a condition")
            << "Order By LAWNAM"
            << "Please enter a selection condition in front of Order By.";
        // The blanks behind By do not count as a column, so the ordering part is judged after
        // trimming.
        QTest::newRow("order by without columns") << "LAWACT = 'Y' Order By  "
                                                  << "Order By must name the columns to sort by.";
        // Both Order By stand at the outer level. The subquery row in accepted_data has two as
        // well, but one of them is inside parentheses.
        QTest::newRow("second order by") << "LAWACT = 'Y' Order By LAWNAM Order By LAWRGS"
                                         << "The condition may have only one Order By.";
        QTest::newRow("literal not closed") << "LAWNAM = 'SMITH"
                                            << "The condition has a quote (') that is not closed.";
        // The double quote opens a name that takes in the rest of the text, 'X' included, so the
        // message is about the double quote and not the single ones.
        QTest::newRow("quoted name not closed")
            << "\"LAWNAM = 'X'"
            << "The condition has a double quote (\") that is not closed.";
        // One opening and one closing parenthesis would balance by count alone. The depth falls to
        // -1 at the first one, and that must already be refused, because such a text could break
        // out of parentheses put around it.
        QTest::newRow("closing parenthesis without opening one")
            << "LAWRGS = 1) Or (LAWRGS = 2"
            << "The parentheses of the condition do not pair up.";
        QTest::newRow("opening parenthesis not closed")
            << "(LAWRGS = 1 Or LAWRGS = 2"
            << "The parentheses of the condition do not pair up.";
        // This text has both a semicolon and a Delete, and the semicolon is the one reported.
        QTest::newRow("second statement after a semicolon")
            << "LAWRGS = 1; Delete From LEXLIB.LAWADR"
            << "The condition may not contain a semicolon (;) outside quotes: only one "
               "condition can be searched for.";
        QTest::newRow("trailing semicolon")
            << "LAWRGS = 1;"
            << "The condition may not contain a semicolon (;) outside quotes: only one "
               "condition can be searched for.";
        // The Order By sits behind the comment mark. The text is refused as a whole, neither split
        // there nor cut off at the mark.
        QTest::newRow("line comment") << "LAWRGS = 1 -- Order By LAWNAM"
                                      << "The condition may not contain comments (-- or /*).";
        QTest::newRow("block comment") << "LAWRGS = 1 /* all */"
                                       << "The condition may not contain comments (-- or /*).";
        QTest::newRow("a select statement")
            << "Select * From LEXLIB.ARYSEC"
            << "The condition may not contain SELECT outside parentheses: enter only a "
               "selection condition, " +
                   example;
        QTest::newRow("where typed in front")
            << "Where LAWRGS = 1"
            << "The condition may not contain WHERE outside parentheses: enter only a "
               "selection condition, " +
                   example;
        // Union and Select are both refused words at this level. The message names the one that
        // comes first, in capitals whatever the typing.
        QTest::newRow("a second query joined on")
            << "LAWRGS = 1 Union Select * From LEXLIB.LAWADR"
            << "The condition may not contain UNION outside parentheses: enter only a "
               "selection condition, " +
                   example;
        // The Select in parentheses would be allowed by itself. WITH is named because it comes
        // before the outer Select.
        QTest::newRow("with starting a query")
            << "With X As (Select 1 From LEXLIB.LAWADR) Select * From X"
            << "The condition may not contain WITH outside parentheses: enter only a "
               "selection condition, " +
                   example;
        // The message lacks "outside parentheses", since words that change data are refused at
        // every depth, unlike SELECT or WHERE.
        QTest::newRow("update as a statement")
            << "Update LEXLIB.LAWADR Set LAWNAM = ''"
            << "The condition may not contain UPDATE: enter only a selection condition, " + example;
        // Shows that depth makes no difference for DELETE: the parentheses that let a subquery's
        // Select through do not help here.
        QTest::newRow("delete inside parentheses")
            << "LAWRGS In (Delete From LEXLIB.LAWADR)"
            << "The condition may not contain DELETE: enter only a selection condition, " + example;
        QTest::newRow("drop in lower case")
            << "drop table lexlib.lawadr"
            << "The condition may not contain DROP: enter only a selection condition, " + example;
        // The word follows a complete condition, so the check has to cover the whole text and not
        // just its first word.
        QTest::newRow("commit") << "LAWRGS = 1 Commit"
                                << "The condition may not contain COMMIT: enter only a "
                                   "selection condition, " +
                                       example;
        QTest::newRow("call") << "Call LEXLIB.PURGE()"
                              << "The condition may not contain CALL: enter only a "
                                 "selection condition, " +
                                     example;
    }

    // Compares the whole message, so any change of wording in SqlCondition has to be made in the
    // rows as well.
    void refused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        QCOMPARE(condition.error(), message);
    }
};

QTEST_GUILESS_MAIN(SqlConditionTest)
#include "tst_sqlcondition.moc"
