// The free selection condition of the hub's SQL tab: how a text splits into its condition and
// ordering parts, which texts are refused with which message, the limits on what a condition may
// build or compare, and the check's own memory.

#include <QLocale>
#include <QTest>

#include "PeakMemory.h"
#include "core/condition/SqlCondition.h"
#include "data/UnicodeText.h"

using zanto::SqlCondition;
using zanto::UnicodeText::isValid;

namespace {

// `piece` written `times` times, joined by `glue`.
QString repeated(const QString& piece, int times, const QString& glue = QString()) {
    // The glue stands between pieces only: five pieces take four glues, and no pieces give an
    // empty text.
    QStringList pieces;
    for (int i = 0; i < times; ++i)
        pieces << piece;
    return pieces.join(glue);
}

// A literal holding `length` characters.
QString literal(int length) {
    // The two quotes come on top of `length`, so the text is length + 2 characters long. Callers
    // can thus aim at the limit on the value itself.
    return QLatin1Char('\'') + QString(length, QLatin1Char('A')) + QLatin1Char('\'');
}

const QChar kLoneHigh(char16_t(0xD800));
const QChar kLoneLow(char16_t(0xDC00));

}  // namespace

// Constructing a SqlCondition runs the whole check; the tests then ask the object for its
// validity, its message and its two parts. Nothing here needs a database.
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
        // The ordering part keeps its own words as typed, so it can be put behind the condition
        // without adding Order By again.
        QTest::newRow("ordering part split off with its words")
            << "LAWACT = 'Y' Order By LAWNAM, LAWRGS"
            << "LAWACT = 'Y'"
            << "Order By LAWNAM, LAWRGS";
        // The line break before ORDER belongs to neither part and is dropped, while the one
        // between ORDER and by stays as typed.
        QTest::newRow("order by in any case, over a line break")
            << "LAWZIP > 60000\nORDER\n  by LAWZIP Desc"
            << "LAWZIP > 60000"
            << "ORDER\n  by LAWZIP Desc";
        // Splitting at the first "order by" found in the raw text would cut this literal in two,
        // so the words count only outside quotes.
        QTest::newRow("order by inside a literal is text") << "LAWFRM = 'LAW AND ORDER BY THE LAKE'"
                                                           << "LAWFRM = 'LAW AND ORDER BY THE LAKE'"
                                                           << "";
        // Two quotes in a row stand for one quote inside the literal. It therefore ends after the
        // percent sign and not after the O, and the Order By behind it is found.
        QTest::newRow("doubled quote inside a literal") << "LAWNAM Like 'O''BRIEN%' Order By LAWNAM"
                                                        << "LAWNAM Like 'O''BRIEN%'"
                                                        << "Order By LAWNAM";
        QTest::newRow("semicolon inside a literal") << "LAWST1 = 'SUITE 5; REAR'"
                                                    << "LAWST1 = 'SUITE 5; REAR'"
                                                    << "";
        QTest::newRow("statement word inside a literal") << "LAWFRM = 'DROP AND DELETE LLP'"
                                                         << "LAWFRM = 'DROP AND DELETE LLP'"
                                                         << "";
        // Only an Order By outside all parentheses starts the ordering part. The inner one belongs
        // to the subquery and stays in the condition.
        QTest::newRow("subquery in parentheses, with its own order by")
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Where ATYYER = 2019 Order By "
               "ATYRGS) Order By LAWNAM"
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Where ATYYER = 2019 Order By "
               "ATYRGS)"
            << "Order By LAWNAM";
        // UPDATES starts with UPDATE and SETTLED with SET. Refused words are compared whole, so
        // such names pass. Both are also names given to a table, one with As and one without, and
        // both may stand before a column.
        QTest::newRow("names that contain statement words")
            << "LAWRGS In (Select UPDATES.ATYRGS From LEXLIB.ATYDTA As UPDATES) Or LAWRGS In "
               "(Select SETTLED.MASATR From LEXLIB.MASCRM SETTLED)"
            << "LAWRGS In (Select UPDATES.ATYRGS From LEXLIB.ATYDTA As UPDATES) Or LAWRGS In "
               "(Select SETTLED.MASATR From LEXLIB.MASCRM SETTLED)"
            << "";
        // 6E4 must be read as one number. Taken as 6 followed by a name E4, it would bring in a
        // column nobody has.
        QTest::newRow("number with an exponent") << "LAWZIP < 6E4"
                                                 << "LAWZIP < 6E4"
                                                 << "";
    }

    // What clerks search for: each stays valid and is run as typed.
    void clerksConditions_data() {
        // There is one column only: the expected result is the text itself, which
        // clerksConditions() puts together again from the two parts.
        QTest::addColumn<QString>("text");
        QTest::newRow("like with an escape character") << "LAWEML Like '%!_%' Escape '!'";
        QTest::newRow("in a list, and a comparison") << "LAWSTA In ('IL', 'WI') And LAWACT <> 'N'";
        QTest::newRow("not in a list") << "LAWRGS Not In (1001, 1002) Or Not LAWNAM Like 'A%'";
        // The name A is given to the table after the columns that use it have been written, since
        // Select comes before From. The check has to accept A.ATYRGS all the same.
        QTest::newRow("subquery on LEXLIB.ATYDTA with a name for the table")
            << "LAWRGS In (Select A.ATYRGS From LEXLIB.ATYDTA As A Where A.ATYYER Between 2018 "
               "And 2020 And A.ATYTYP = 'CF')";
        // Here the slash joins library and table, while in "LAWZIP / 10" further down it divides.
        // Both uses must pass.
        QTest::newRow("distinct rows in system naming")
            << "LAWRGS Not In (Select Distinct ATYRGS From LEXLIB/ATYDTA)";
        // Count is accepted inside a subquery; attacks_data() has the same function refused
        // outside one. LAWADR.LAWRGS reaches out to the row being searched, so an outer table's
        // name must be known within the brackets.
        QTest::newRow("counted rows of a subquery")
            << "(Select Count(*) From LEXLIB.ATYDTA A Where A.ATYRGS = LAWADR.LAWRGS) > 2";
        QTest::newRow("between") << "LAWADT Between 20240101 And 20241231";
        QTest::newRow("is null, is not null") << "LAWFRM Is Not Null Or LAWEML Is Null";
        QTest::newRow("functions inside functions")
            << "Upper(Trim(LAWCTY)) = 'PEORIA' And Substr(Digits(LAWZIP), 1, 3) = '627'";
        QTest::newRow("concatenation both ways")
            << "LAWNAM Concat LAWFRM Like '%LLP%' Or IfNull(LAWST2, '') || LAWCTY <> ''";
        QTest::newRow("decimal text") << "Char(Decimal(LAWZIP, 9, 0)) Like '6%'";
        // The blank between >= and -5 matters: without one, as in "!=-1" in attacks_data(), the
        // signs run together and are refused.
        QTest::newRow("dates and arithmetic")
            << "Year(Current_Date) - LAWBNDYER > 5 And LAWRGS * 2 - 1 >= -5 And LAWRGS != 7";
        QTest::newRow("brackets and not") << "Not (LAWZIP / 10 = 6270 Or (LAWSTA = 'IL'))";
        QTest::newRow("the table's name before a column") << "LAWADR.LAWNAM Like 'A%'";
        // Inside a literal these characters are plain text. The same two outside quotes are
        // refused in attacks_data().
        QTest::newRow("look-alike quote and semicolon inside a literal")
            << QString::fromUtf8("LAWNAM = 'O\u2019BRIEN; PAT\u037e'");
        QTest::newRow("sorted by several keys")
            << "LAWACT = 'Y' Order By Upper(LAWNAM) Desc, LAWRGS Asc";
    }

    void clerksConditions() {
        QFETCH(QString, text);
        const SqlCondition condition(text);
        QVERIFY2(condition.isValid(), qPrintable(condition.error()));
        // The parts are joined by one space, and only when there is an ordering part. That matches
        // the text exactly because these rows have no outer blanks and a single space before Order
        // By, so a lost or altered character shows up.
        QCOMPARE(condition.whereClause() + (condition.orderByClause().isEmpty() ? "" : " ") +
                     condition.orderByClause(),
                 text);
    }

    void accepted() {
        QFETCH(QString, text);
        QFETCH(QString, where);
        QFETCH(QString, orderBy);
        const SqlCondition condition(text);
        QVERIFY2(condition.isValid(), qPrintable(condition.error()));
        QCOMPARE(condition.whereClause(), where);
        QCOMPARE(condition.orderByClause(), orderBy);
        // A valid condition leaves no message behind.
        QVERIFY(condition.error().isEmpty());
    }

    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Many of the messages end with this example, so it is kept in one place; refused()
        // compares the whole message, letter by letter.
        const QString example = QStringLiteral("for example LAWNAM Like 'SMITH%'.");
        QTest::newRow("empty") << ""
                               << "Please enter a selection condition, " + example;
        QTest::newRow("blanks and line breaks only")
            << "  \n\t "
            << "Please enter a selection condition, " + example;
        QTest::newRow("order by without a condition")
            << "Order By LAWNAM"
            << "Please enter a selection condition in front of Order By.";
        // The blanks after By do not count as a column.
        QTest::newRow("order by without columns") << "LAWACT = 'Y' Order By  "
                                                  << "Order By must name the columns to sort by.";
        QTest::newRow("second order by") << "LAWACT = 'Y' Order By LAWNAM Order By LAWRGS"
                                         << "The condition may have only one Order By.";
        QTest::newRow("literal not closed") << "LAWNAM = 'SMITH"
                                            << "The condition has a quote (') that is not closed.";
        QTest::newRow("quoted name not closed")
            << "\"LAWNAM = 'X'"
            << "The condition has a double quote (\") that is not closed.";
        // There is one bracket of each kind, so comparing their numbers would find nothing wrong.
        // The order matters: the closing one comes while none is open.
        QTest::newRow("closing parenthesis without opening one")
            << "LAWRGS = 1) Or (LAWRGS = 2"
            << "The parentheses of the condition do not pair up.";
        QTest::newRow("opening parenthesis not closed")
            << "(LAWRGS = 1 Or LAWRGS = 2"
            << "The parentheses of the condition do not pair up.";
        QTest::newRow("second statement after a semicolon")
            << "LAWRGS = 1; Delete From LEXLIB.LAWADR"
            << "The condition may not contain a semicolon (;) outside quotes: only one "
               "condition can be searched for.";
        // Refused even though nothing follows it, so the rule does not depend on what stands
        // behind the semicolon.
        QTest::newRow("trailing semicolon")
            << "LAWRGS = 1;"
            << "The condition may not contain a semicolon (;) outside quotes: only one "
               "condition can be searched for.";
        // The ordering part stands inside the comment. The comment is reported, and no Order By is
        // split off from it.
        QTest::newRow("line comment") << "LAWRGS = 1 -- Order By LAWNAM"
                                      << "The condition may not contain comments (-- or /*).";
        QTest::newRow("block comment") << "LAWRGS = 1 /* all */"
                                       << "The condition may not contain comments (-- or /*).";
        // SELECT is refused with the words "outside parentheses" because a subquery in parentheses
        // may use it.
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
        // Both UNION and SELECT stand outside parentheses here; the message names the one that
        // comes first.
        QTest::newRow("a second query joined on")
            << "LAWRGS = 1 Union Select * From LEXLIB.LAWADR"
            << "The condition may not contain UNION outside parentheses: enter only a "
               "selection condition, " +
                   example;
        QTest::newRow("with starting a query")
            << "With X As (Select 1 From LEXLIB.LAWADR) Select * From X"
            << "The condition may not contain WITH outside parentheses: enter only a "
               "selection condition, " +
                   example;
        // This message lacks "outside parentheses": words that change data are refused everywhere,
        // as the next row shows inside a bracket.
        QTest::newRow("update as a statement")
            << "Update LEXLIB.LAWADR Set LAWNAM = ''"
            << "The condition may not contain UPDATE: enter only a selection condition, " + example;
        QTest::newRow("delete inside parentheses")
            << "LAWRGS In (Delete From LEXLIB.LAWADR)"
            << "The condition may not contain DELETE: enter only a selection condition, " + example;
        // The word is found in any case and named in capitals.
        QTest::newRow("drop in lower case")
            << "drop table lexlib.lawadr"
            << "The condition may not contain DROP: enter only a selection condition, " + example;
        QTest::newRow("commit") << "LAWRGS = 1 Commit"
                                << "The condition may not contain COMMIT: enter only a "
                                   "selection condition, " +
                                       example;
        // The statement word is reported and not the unknown function behind it.
        QTest::newRow("call") << "Call LEXLIB.PURGE()"
                              << "The condition may not contain CALL: enter only a "
                                 "selection condition, " +
                                     example;
    }

    // Texts that would run more than one condition, or read or change more than the LEXLIB
    // tables, on some engine: each is refused, and the message names what was refused.
    void attacks_data() {
        // The second column holds a piece of the expected message, not all of it, so the wording
        // around the refused token may change without touching these rows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // literal forms that hide a second statement from a plain '...' reading
        QTest::newRow("E'' with an escaped quote")
            << "LAWNAM = E'\\'; Delete From LEXLIB.LAWADR --'"
            << "E'";
        QTest::newRow("e'' in lower case") << "LAWNAM = e'x\\'; Drop Table LEXLIB.LAWADR; --'"
                                           << "e'";
        QTest::newRow("E'' left open") << "LAWNAM = E'\\'; Delete From LEXLIB.LAWADR"
                                       << "E'";
        // A plain reading starts a literal at the single quote and takes everything up to the last
        // quote as text. An engine with dollar quotes ends the value at the second $$ and sees a
        // second statement.
        QTest::newRow("dollar quotes") << "LAWNAM = $$'$$; Delete From LEXLIB.LAWADR; --'"
                                       << "$$";
        QTest::newRow("tagged dollar quotes") << "LAWNAM = $q$;$q$ Or LAWRGS = 1"
                                              << "$q$";
        QTest::newRow("dollar quote left open") << "LAWNAM = $q$; Delete From LEXLIB.LAWADR"
                                                << "$q$";
        // In this form a backslash followed by digits stands for a character, so the value is not
        // what the text shows. The prefix is refused before its content matters.
        QTest::newRow("unicode literal") << "LAWNAM = U&'\\0027'; Delete From LEXLIB.LAWADR"
                                         << "U&'";
        // From here to the graphic literal, a letter directly before the quote changes the kind of
        // the value. Each prefix is refused, whatever the quotes hold.
        QTest::newRow("hex literal") << "LAWNAM = X'3B'"
                                     << "X'";
        QTest::newRow("bit literal") << "LAWZIP = B'1'"
                                     << "B'";
        QTest::newRow("national literal") << "LAWNAM = N'A'"
                                          << "N'";
        QTest::newRow("graphic literal") << "LAWNAM = G'A'"
                                         << "G'";
        // No prefix is needed for two readings: the literal ends after the backslash on one
        // engine, while on another the escaped quote keeps it open. The expected text is a single
        // backslash.
        QTest::newRow("backslash in a plain literal") << "LAWNAM = 'A\\' Or LAWRGS = 1"
                                                      << "\\";
        // Some engines join two literals that only a line break separates, while others see two
        // values side by side. A condition has to mean the same on each of them.
        QTest::newRow("literal continued over a line break on one engine")
            << "LAWNAM = 'A'\n';' Or LAWRGS = 1"
            << "'A'";
        // LAWNAM is a known column and the double quotes are closed, yet the quoted form is
        // refused. A quote left open has its own message in refused_data().
        QTest::newRow("quoted name") << "\"LAWNAM\" <> ''"
                                     << "\"LAWNAM\"";
        QTest::newRow("bracketed name") << "[LAWNAM] = 'A;'"
                                        << "[LAWNAM]";
        QTest::newRow("name in backticks") << "`LAWNAM` = 'A'"
                                           << "`LAWNAM`";
        // comments that hide a second statement
        QTest::newRow("line comment before a semicolon")
            << "LAWRGS = 1 --\n; Delete From LEXLIB.LAWADR"
            << "--";
        // The carriage return has no line feed behind it. Where it ends a line, the text after it
        // is a statement; elsewhere it is still part of the comment.
        QTest::newRow("a line comment one engine ends at a carriage return")
            << "LAWRGS = 1 -- x\r; Delete From LEXLIB.LAWADR"
            << "--";
        QTest::newRow("nested comment") << "LAWRGS = 1 /* /* */ ; Delete From LEXLIB.LAWADR */"
                                        << "/*";
        // functions that are not on the list
        QTest::newRow("ending other sessions")
            << "LAWRGS = 1 Or pg_terminate_backend(pg_backend_pid())"
            << "PG_TERMINATE_BACKEND";
        QTest::newRow("moving a sequence") << "LAWRGS > nextval('hubseq')"
                                           << "NEXTVAL";
        QTest::newRow("setting a sequence") << "setval('hubseq', 1) > 0"
                                            << "SETVAL";
        QTest::newRow("importing a file") << "lo_import('/etc/passwd') > 0"
                                          << "LO_IMPORT";
        QTest::newRow("reading a file") << "pg_read_file('/etc/passwd') <> ''"
                                        << "PG_READ_FILE";
        QTest::newRow("changing a setting") << "set_config('search_path', 'x', false) = 'x'"
                                            << "SET_CONFIG";
        QTest::newRow("reading a setting") << "current_setting('is_superuser') = 'on'"
                                           << "CURRENT_SETTING";
        QTest::newRow("loading an extension") << "load_extension('/tmp/x.so') Is Null"
                                              << "LOAD_EXTENSION";
        // The arguments are checked as well: being inside Length does not make the inner function
        // acceptable.
        QTest::newRow("a huge value inside an allowed function")
            << "Length(randomblob(1000000000)) > 0"
            << "RANDOMBLOB";
        QTest::newRow("a huge empty value") << "zeroblob(1000000000) Is Not Null"
                                            << "ZEROBLOB";
        // The message gives the name together with its qualifier, so a schema in front does not
        // hide which function was meant.
        QTest::newRow("a function of another schema") << "pg_catalog.pg_sleep(10) Is Null"
                                                      << "PG_CATALOG.PG_SLEEP";
        // LAWADR.LAWNAM is an accepted column, but the bracket behind it turns it into a call. The
        // bracket is therefore what gets named.
        QTest::newRow("a function of a table's name") << "LAWADR.LAWNAM(1) = 1"
                                                      << "(";
        // The counterpart of the counted subquery in clerksConditions_data(): the same function
        // without a query of its own to count.
        QTest::newRow("counting outside a subquery") << "Count(*) > 1"
                                                     << "COUNT";
        // other libraries, schemas and catalogues
        QTest::newRow("roles") << "LAWNAM In (Select * From pg_catalog.pg_roles)"
                               << "PG_CATALOG.PG_ROLES";
        QTest::newRow("information schema") << "LAWNAM In (Select * From information_schema.tables)"
                                            << "INFORMATION_SCHEMA.TABLES";
        QTest::newRow("SQLite's catalogue") << "LAWNAM In (Select * From sqlite_master)"
                                            << "SQLITE_MASTER";
        // The library's name is not enough; the table behind it has to be known too.
        QTest::newRow("SQLite's catalogue under the library's name")
            << "LAWNAM In (Select * From LEXLIB.sqlite_master)"
            << "LEXLIB.SQLITE_MASTER";
        QTest::newRow("DB2 for i's catalogue") << "LAWNAM In (Select * From QSYS2.SYSTABLES)"
                                               << "QSYS2.SYSTABLES";
        // Names joined by a slash go through the same check as names joined by a dot, and the
        // message repeats the slash.
        QTest::newRow("DB2 for i's catalogue in system naming")
            << "LAWNAM In (Select * From QSYS2/SYSTABLES)"
            << "QSYS2/SYSTABLES";
        // The qualifier is not a table of the condition, so it is named and not the column after
        // it.
        QTest::newRow("a column of another table") << "pg_roles.rolname = 'x'"
                                                   << "PG_ROLES";
        // Read whole, 0x3E9 is 1001. An engine without such numbers sees 0 followed by a name
        // x3E9.
        QTest::newRow("a hex number one engine reads whole") << "LAWRGS = 0x3E9"
                                                             << "0x3E9";
        QTest::newRow("a column that is not LEXLIB's") << "NOSUCH = 1"
                                                       << "NOSUCH";
        // queries that are more than a condition
        QTest::newRow("with inside brackets") << "LAWRGS In (With X As (Select 1) Select * From X)"
                                              << "WITH";
        QTest::newRow("select outside brackets") << "LAWRGS = 1 Or Select 1 = 1"
                                                 << "SELECT";
        // A subquery may hold one query, so UNION is refused inside brackets as well as outside.
        QTest::newRow("a second query in a subquery")
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Union Select 1)"
            << "UNION";
        // look-alike characters, operators and markers
        QTest::newRow("right single quotation mark")
            << QString::fromUtf8("LAWNAM = \u2019X\u2019 Or LAWRGS = 1") << "U+2019";
        QTest::newRow("fullwidth apostrophe")
            << QString::fromUtf8("LAWNAM = \uff07X\uff07 Or LAWRGS = 1") << "U+FF07";
        QTest::newRow("greek question mark")
            << QString::fromUtf8("LAWRGS = 1\u037e Delete From LEXLIB.LAWADR") << "U+037E";
        QTest::newRow("fullwidth semicolon")
            << QString::fromUtf8("LAWRGS = 1\uff1b Delete From LEXLIB.LAWADR") << "U+FF1B";
        QTest::newRow("no-break space") << QString::fromUtf8("LAWRGS\u00a0= 1") << "U+00A0";
        // In a QString this character takes two units. The message must give the one code they
        // form together and not the two halves.
        QTest::newRow("a character beyond the first plane")
            << QString::fromUtf8("LAWRGS = 1 \U0001F600") << "U+1F600";
        // Unlike the look-alikes, a zero character is refused even inside a literal. It is added
        // as a QChar because a C string would end at it.
        QTest::newRow("a zero character inside a literal")
            << QString("LAWNAM = 'A") + QChar(0) + "'"
            << "U+0000";
        QTest::newRow("cast") << "LAWRGS::text = '1'"
                              << "::";
        // Typed without a blank, the three signs can be taken as one operator instead of != and a
        // negative number.
        QTest::newRow("an operator one engine reads whole") << "LAWRGS !=-1"
                                                            << "!=-";
        // A question mark outside a literal is a place for a value to be filled in, and a typed
        // condition brings no such value.
        QTest::newRow("parameter marker") << "LAWRGS = ?"
                                          << "?";
        // The brackets pair up, so it is their depth of 200 that is refused.
        QTest::newRow("brackets inside each other without end")
            << QString(200, QLatin1Char('(')) + "LAWRGS = 1" + QString(200, QLatin1Char(')'))
            << "parentheses";
        // The ordering part is checked against the same list of functions as the condition.
        QTest::newRow("ordering by a function that is not on the list")
            << "LAWRGS = 1 Order By pg_terminate_backend(1)"
            << "PG_TERMINATE_BACKEND";
    }

    void attacks() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        // Case is ignored because the message may show a name in capitals that was typed in lower
        // case.
        QVERIFY2(condition.error().contains(named, Qt::CaseInsensitive),
                 qPrintable(condition.error()));
    }

    // Text that is not valid Unicode, which only a paste can carry: refused wherever it stands,
    // named by its code, and never repeated into the message.
    void invalidText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("a lone high surrogate before a closing quote")
            << QStringLiteral("LAWNAM = 'A") + kLoneHigh + QStringLiteral("' Or LAWRGS = 1")
            << "U+D800";
        QTest::newRow("a lone low surrogate outside a literal")
            << QStringLiteral("LAWRGS = 1 ") + kLoneLow << "U+DC00";
        // A low half followed by a high half forms no character, so both are invalid, and the
        // message names the first.
        QTest::newRow("a pair written the wrong way round")
            << QStringLiteral("LAWNAM = '") + kLoneLow + kLoneHigh + QStringLiteral("'")
            << "U+DC00";
        // Nothing follows the high half, so the search for its partner must stop at the end of the
        // text.
        QTest::newRow("a high surrogate that ends the text")
            << QStringLiteral("LAWNAM = 'A'") + kLoneHigh << "U+D800";
        QTest::newRow("a non-character of the first plane")
            << QStringLiteral("LAWNAM = '\uFFFE'") << "U+FFFE";
        QTest::newRow("the last non-character of the first plane")
            << QStringLiteral("LAWNAM = '\uFFFF'") << "U+FFFF";
        QTest::newRow("a non-character in the middle of the plane")
            << QStringLiteral("LAWNAM = '\uFDD0'") << "U+FDD0";
        // Its two halves pair up correctly, but U+1FFFE is set aside as a non-character. Looking
        // for unpaired halves alone would let it through.
        QTest::newRow("a non-character beyond the first plane")
            << QStringLiteral("LAWNAM = '") + QString::fromUcs4(U"\U0001FFFE") + QStringLiteral("'")
            << "U+1FFFE";
    }
    void invalidText() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        QVERIFY2(condition.error().contains(named), qPrintable(condition.error()));
        // The message goes on to be displayed, so it must be valid Unicode itself. It would not be
        // if it repeated the refused text.
        QVERIFY(isValid(condition.error()));
    }

    void validTextBeyondTheFirstPlaneInALiteral() {
        // The same character is refused outside a literal in attacks_data(); within quotes a
        // complete pair is ordinary text.
        const SqlCondition condition(QStringLiteral("LAWNAM = '") +
                                     QString::fromUcs4(U"\U0001F600") + QStringLiteral("'"));
        QVERIFY2(condition.isValid(), qPrintable(condition.error()));
    }

    // Conditions at and past the limits on their length and on what they build or compare:
    // the limit itself passes, one character more is refused with one short message.
    void limits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("named");
        const int longest = SqlCondition::kLongestCondition;
        const int value = SqlCondition::kLongestValue;
        // The number is written with English grouping, as in "65,536", so the messages must not
        // follow the system's own locale.
        const QString pastValue =
            QLocale(QLocale::English).toString(value) + QStringLiteral(" characters");
        // The text around the repeats has 13 characters: 12 up to the first 1, and the closing
        // bracket. With a limit of 65,536 there are 32,761 repeats, which makes 65,535 characters;
        // leftJustified() fills the rest with blanks.
        const QString list = QStringLiteral("LAWRGS In (1") +
                             QString(QStringLiteral(",1")).repeated((longest - 13) / 2) +
                             QLatin1Char(')');
        QTest::newRow("a condition of the longest length")
            << list.leftJustified(longest) << true << "";
        // The blank added at the end counts towards the length, although blanks around a condition
        // are removed from its parts.
        QTest::newRow("a condition one character longer")
            << list.leftJustified(longest + 1) << false << "at most 65,536 characters";
        QTest::newRow("a megabyte of an In list")
            << QStringLiteral("LAWRGS In (1") + QString(QStringLiteral(",1")).repeated(500000) +
                   QLatin1Char(')')
            << false << "at most 65,536 characters";
        QTest::newRow("a literal of the longest value")
            << QStringLiteral("LAWNAM Like ") + literal(value) << true << "";
        QTest::newRow("a literal one character longer")
            << QStringLiteral("LAWNAM Like ") + literal(value + 1) << false << pastValue;
        // Each literal holds a quarter of the limit and passes alone; five of them joined go past
        // it. The limit applies to the value that is built, not to each piece.
        QTest::newRow("literals joined past the limit")
            << QStringLiteral("LAWNAM Like ") +
                   repeated(literal(value / 4), 5, QStringLiteral(" || "))
            << false << pastValue;
        // The literal stays 20 characters below the limit. The column must be counted with the
        // longest value it can hold, since its content is not known when the text is checked.
        QTest::newRow("a column joined to a literal past the limit")
            << QStringLiteral("LAWNAM = Coalesce(LAWFRM, '') Concat ") + literal(value - 20)
            << false << pastValue;
        // Counted as 65 characters each, value / 65 + 2 pieces come out just past the limit,
        // although the text typed for each piece is far shorter than the limit.
        QTest::newRow("the translator's padding joined past the limit")
            << QStringLiteral("LAWNAM Like ") +
                   repeated(QStringLiteral("Char(Decimal(LAWZIP, 63, 0))"), value / 65 + 2,
                            QStringLiteral(" || ")) +
                   QStringLiteral(" || '%'")
            << false << pastValue;
        QTest::newRow("the translator's padding as a pattern")
            << QStringLiteral("LAWNAM Like Char(Decimal(LAWZIP, 63, 63)) || '%'") << true << "";
        // The name column holds 35 characters, so value / 35 + 2 copies pass the limit by at least
        // one name.
        QTest::newRow("a column joined to itself past the limit")
            << QStringLiteral("LAWNAM Like ") +
                   repeated(QStringLiteral("LAWNAM"), value / 35 + 2, "||")
            << false << pastValue;
        // A subquery in a concatenation counts with the width of the column it selects, just as
        // the column itself does.
        QTest::newRow("a subquery's value joined past the limit")
            << QStringLiteral("LAWNAM Like ") +
                   repeated(QStringLiteral("(Select Max(LAWNAM) From LEXLIB.LAWADR)"),
                            value / 35 + 2, QStringLiteral(" || "))
            << false << pastValue;
        QTest::newRow("a number with a large exponent") << "LAWZIP < 1E308" << true << "";
        // The text is only a few characters long; what counts is the number of digits the value
        // would have when written out.
        QTest::newRow("a number with an exponent past the limit")
            << QStringLiteral("LAWZIP < 1E%1").arg(value) << false << pastValue;
        // The exponent is too large for any integer type in common use, so it has to be refused
        // and not wrapped round to a small number that passes.
        QTest::newRow("a number with an exponent past every limit")
            << "LAWZIP < 1E99999999999999999999" << false << pastValue;
        QTest::newRow("a number written with too many digits")
            << QStringLiteral("LAWZIP < ") + QString(value + 1, QLatin1Char('9')) << false
            << pastValue;
        // Multiplying adds up the digits of the factors. Counted as 41 each, two factors more than
        // fit go past the limit, and the next row with two fewer stays below it.
        QTest::newRow("numbers multiplied past the limit")
            << QStringLiteral("LAWZIP < ") + repeated(QStringLiteral("1E38"), value / 41 + 2, "*")
            << false << pastValue;
        QTest::newRow("numbers multiplied within the limit")
            << QStringLiteral("LAWZIP < ") + repeated(QStringLiteral("1E38"), value / 41 - 2, "*")
            << true << "";
        QTest::newRow("the longest precision and scale")
            << "Char(Decimal(LAWZIP, 63, 63)) <> ''" << true << "";
        QTest::newRow("a precision of 0") << "Decimal(LAWZIP, 0) = 1" << false << "1 to 63";
        QTest::newRow("a precision past DB2's") << "Decimal(LAWZIP, 64) = 1" << false << "1 to 63";
        // The largest 32-bit signed integer: adding anything to it before comparing it with 63
        // would overflow.
        QTest::newRow("the largest whole number as a precision")
            << "Char(Decimal(LAWZIP, 2147483647, 0)) <> ''" << false << "1 to 63";
        // This one no longer fits 32 bits, so a failed conversion must also end in the message
        // about 1 to 63.
        QTest::newRow("a precision past a whole number")
            << "Char(Dec(LAWZIP, 99999999999, 0)) <> ''" << false << "1 to 63";
        // The minus sign is a token of its own in front of the 9, so the check must not look at
        // the digits alone.
        QTest::newRow("a negative precision") << "Decimal(LAWZIP, -9) = 1" << false << "1 to 63";
        QTest::newRow("a precision with a fraction")
            << "Decimal(LAWZIP, 9.5) = 1" << false << "1 to 63";
        // The size of the result must be known when the text is checked, and a column's value is
        // not. Only a written number will do.
        QTest::newRow("a column as the precision")
            << "Decimal(LAWZIP, LAWRGS) = 1" << false << "1 to 63";
        // Both numbers lie between 1 and 63; it is the scale of 10 against a precision of 9 that
        // is refused.
        QTest::newRow("a scale past the precision")
            << "Decimal(LAWZIP, 9, 10) = 1" << false << "1 to 63";
        QTest::newRow("a fourth value for Decimal")
            << "Decimal(LAWZIP, 9, 2, 1) = 1" << false << "1 to 3 values";
    }
    void limits() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, named);
        const SqlCondition condition(text);
        QVERIFY2(condition.isValid() == valid, qPrintable(condition.error()));
        if (valid)
            return;
        QVERIFY2(condition.error().contains(named), qPrintable(condition.error()));
        // The refused text can be a megabyte long, so the message must not carry it along. On
        // failure at most 400 characters are printed.
        QVERIFY2(condition.error().size() < 300, qPrintable(condition.error().left(400)));
    }

    // The clerks' rights are no part of a search for attorneys, however they are named.
    void rightsTableIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // SECF04 is a column of the same table, but it comes later in the text; the message names
        // the table.
        QTest::newRow("a subquery on the table")
            << "LAWRGS In (Select 1 From LEXLIB.ARYSEC Where SECF04 = 'Y')"
            << "ARYSEC";
        QTest::newRow("in system naming, lower case") << "Exists_ In (Select 1 From lexlib/arysec)"
                                                      << "";
        // The rights table does not appear at all, so the column is refused by its own name.
        QTest::newRow("a rights column named alone")
            << "(Select Count(*) From LEXLIB.ATYDTA Where SECF50 = 'Y') > 0"
            << "SECF50";
        // ATYDTA is an accepted table, and putting it in front of SECUSR does not make that an
        // accepted column.
        QTest::newRow("a rights column after another table's name")
            << "LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA Where ATYDTA.SECUSR = 'X')"
            << "SECUSR";
        QTest::newRow("the table before a column") << "LAWNAM = ARYSEC.SECUSR"
                                                   << "ARYSEC";
        QTest::newRow("all its columns") << "LAWNAM In (Select ARYSEC.* From LEXLIB.ARYSEC)"
                                         << "ARYSEC";
        // Substr and the subquery are both acceptable. The column stands before the table's name
        // in the text and is what the message gives.
        QTest::newRow("one yes-or-no at a time")
            << "(Select Substr(SECF04, 1, 1) From LEXLIB.ARYSEC Where SECUSR = 'CLERK1') = 'Y'"
            << "SECF04";
    }
    void rightsTableIsRefused() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        QVERIFY2(condition.error().contains(named, Qt::CaseInsensitive),
                 qPrintable(condition.error()));
    }

    // Refused tokens of any length are named by a short prefix: the message stays short.
    void longRefusalsAreShortMessages_data() {
        QTest::addColumn<QString>("text");
        // Long enough to swell a message that repeats the token, yet below the limit of 65,536, so
        // the texts are not turned away for their length alone.
        const int n = 50000;
        QTest::newRow("a long word") << QStringLiteral("LAWRGS = ") + QString(n, QLatin1Char('W'));
        QTest::newRow("a long function name")
            << QString(n, QLatin1Char('F')) + QStringLiteral("(1) = 1");
        QTest::newRow("a long qualifier")
            << QString(n, QLatin1Char('Q')) + QStringLiteral(".LAWNAM = 'A'");
        QTest::newRow("a long quoted name")
            << QLatin1Char('"') + QString(n, QLatin1Char('N')) + QStringLiteral("\" = 1");
        QTest::newRow("a long bracketed name")
            << QLatin1Char('[') + QString(n, QLatin1Char('N')) + QStringLiteral("] = 1");
        QTest::newRow("a long run of operator characters")
            << QStringLiteral("LAWRGS ") + QString(n, QLatin1Char('~')) + QStringLiteral(" 1");
        // Every pair alternates, so no "--" arises that would be refused as a comment.
        QTest::newRow("a long run of plus and minus") << QStringLiteral("LAWRGS = 1 ") +
                                                             repeated(QStringLiteral("+-"), n / 2) +
                                                             QStringLiteral(" 1");
        QTest::newRow("a long dollar tag")
            << QStringLiteral("LAWNAM = $") + QString(n, QLatin1Char('t')) + QStringLiteral("$x");
        QTest::newRow("a long marker")
            << QStringLiteral("LAWRGS = :") + QString(n, QLatin1Char('m'));
        QTest::newRow("a long number")
            << QStringLiteral("LAWRGS = ") + QString(n, QLatin1Char('7'));
        // The same shape as the continued literal in attacks_data(), two literals with only a line
        // break between them, but with a very long second one.
        QTest::newRow("a long text the engines read differently")
            << QStringLiteral("LAWNAM = 'A'\n'") + QString(n, QLatin1Char(';')) +
                   QStringLiteral("'");
    }
    void longRefusalsAreShortMessages() {
        QFETCH(QString, text);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        // Which rule refuses the text is left open here; only the length of its message is held to
        // a bound.
        QVERIFY2(condition.error().size() < 300, qPrintable(condition.error().left(400)));
    }

    // The check holds one reading of the text: the longest conditions that split into the most
    // tokens take little memory to check.
    void checkTakesLittleMemory_data() {
        QTest::addColumn<QString>("text");
        const int longest = SqlCondition::kLongestCondition;
        // Nearly every character of this list is a token of its own, a comma or a digit, which
        // makes about 65,500 of them.
        QTest::newRow("the longest In list")
            << QStringLiteral("LAWRGS In (1") +
                   QString(QStringLiteral(",1")).repeated((longest - 13) / 2) + QLatin1Char(')');
        // The frame around the signs takes 11 characters, and with 32,762 pairs the text comes to
        // 65,535, just inside the limit.
        QTest::newRow("the longest run of signs")
            << QStringLiteral("LAWRGS = ") + repeated(QStringLiteral("+-"), (longest - 12) / 2) +
                   QStringLiteral(" 1");
        // The literals are members of a list and not joined, so each is measured against the value
        // limit by itself.
        QTest::newRow("the longest literals")
            << QStringLiteral("LAWNAM In (") +
                   repeated(literal(SqlCondition::kLongestValue), 60, QStringLiteral(",")) +
                   QLatin1Char(')');
    }
    void checkTakesLittleMemory() {
        QFETCH(QString, text);
        // Taken before the condition is built and after the text is fetched, so the growth
        // measured is that of the check and not of its input.
        const zanto::test::PeakMemory peak;
        // Where the system gives no peak, the row is skipped and not counted as passed.
        if (!peak.isUsable())
            QSKIP("this system does not tell a process's peak memory");
        const SqlCondition condition(text);
        // The bound is 6 MiB. A text of 65,536 characters takes 128 KiB in a QString, so the check
        // may use about 48 times that. Whether the text is accepted plays no part here.
        QVERIFY2(peak.growthKiB() < 6 * 1024,
                 qPrintable(QStringLiteral("%1 KiB").arg(peak.growthKiB())));
    }

    // Qt Test pairs this slot with refused_data() by name, so the distance between the two does
    // not matter.
    void refused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const SqlCondition condition(text);
        QVERIFY(!condition.isValid());
        QCOMPARE(condition.error(), message);
    }
};

// A QCoreApplication is enough, as nothing here opens a window. The moc file follows because the
// Q_OBJECT class is defined in this source.
QTEST_GUILESS_MAIN(SqlConditionTest)
#include "tst_sqlcondition.moc"
