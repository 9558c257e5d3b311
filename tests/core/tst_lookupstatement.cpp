// The statement a lookup control runs for typed text: the text is bound, never written into
// the statement, and "&TEXT" used any other way than the two supported forms runs nothing.

#include <QTest>

#include "core/editor/AddressLoadStatements.h"
#include "core/editor/PayDownStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/lookup/LookupSettings.h"
#include "core/lookup/LookupStatement.h"

using namespace zanto;

namespace {

// Checks how a record source containing the marker &TEXT becomes a statement with question marks,
// and how typed text becomes the values for them. LookupStatement::fromRecordSource settles once
// whether the source is usable and fixes its text; bind then decides for the text typed whether
// the statement may run and fills the list of values. The remaining tests cover the helpers that
// read column names out of a Select and split setting strings into captions and items. Everything
// here works on strings, without a connection.
const QString kByName = AttorneyLookupStatements::ByNameSource();
const QString kByNumber = AttorneyLookupStatements::ByRegisSource();

}  // namespace

class LookupStatementTest : public QObject {
    Q_OBJECT

private slots:
    // The sql column is filled in even where runs is false, because the statement depends on the
    // source alone. Typed text can only prevent the run, not change the wording.
    void bindsTypedText_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");

        const QString byNameSql = QStringLiteral(
            "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP From LEXLIB.LAWIDX "
            "Where LAWNAM Like ? Escape '!'  And LAWNUM = 1 Order By LAWNAM,LAWRGS");
        const QString byNumberSql = QStringLiteral(
            "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP From LEXLIB.LAWADR "
            "Where LAWRGS= ?  And LAWNUM = 1 Order By LAWRGS");
        QTest::newRow("name prefix is bound as a pattern")
            << kByName << "SMITH, J" << true << byNameSql << QVariantList{"SMITH, J%"};
        QTest::newRow("a quote stays a character of the value")
            << kByName << "O'BR" << true << byNameSql << QVariantList{"O'BR%"};
        // Each wildcard or escape character gets a ! in front, so 50%_! becomes 50!%!_!! and the
        // closing % is the only one that still acts as a wildcard.
        QTest::newRow("wildcards and the escape character are taken literally")
            << kByName << "50%_!" << true << byNameSql << QVariantList{"50!%!_!!%"};
        QTest::newRow("statement text typed is only a prefix")
            << kByName << "' Or 1=1 --" << true << byNameSql << QVariantList{"' Or 1=1 --%"};
        // The length 8 is passed because the text contains a null character, at which a plain C
        // string would end. The null and the tab are dropped, which leaves SMITHJ.
        QTest::newRow("control characters pasted in are left out")
            << kByName << QString::fromUtf8("SMI\0TH\tJ", 8) << true << byNameSql
            << QVariantList{"SMITHJ%"};
        // An empty prefix is a valid search and binds a lone %, whereas an empty number, further
        // down, has no value to bind and stops the run.
        QTest::newRow("empty text matches every name")
            << kByName << "" << true << byNameSql << QVariantList{"%"};
        QTest::newRow("number is bound as a whole number")
            << kByNumber << "1234" << true << byNumberSql << QVariantList{1234};
        QTest::newRow("blanks around a number are ignored")
            << kByNumber << " 42 " << true << byNumberSql << QVariantList{42};
        QTest::newRow("letters in a number run nothing")
            << kByNumber << "12a" << false << byNumberSql << QVariantList{};
        QTest::newRow("statement text in a number runs nothing")
            << kByNumber << "1 Or 1=1" << false << byNumberSql << QVariantList{};
        QTest::newRow("a sign runs nothing")
            << kByNumber << "-5" << false << byNumberSql << QVariantList{};
        // This is one more than the largest signed 32-bit value. It must be refused rather than
        // wrap around to a negative number; the next row holds the limit itself.
        QTest::newRow("number beyond 32 bits runs nothing")
            << kByNumber << "2147483648" << false << byNumberSql << QVariantList{};
        QTest::newRow("largest 32-bit number runs")
            << kByNumber << "2147483647" << true << byNumberSql << QVariantList{2147483647};
        QTest::newRow("empty number runs nothing")
            << kByNumber << "" << false << byNumberSql << QVariantList{};
        // Without a marker there is nothing to bind, so the typed IL has no effect and the value
        // list stays empty.
        QTest::newRow("fixed list runs as written")
            << AddressLoadStatements::StateListSource() << "IL" << true
            << AddressLoadStatements::StateListSource() << QVariantList{};
        // The same typed text is bound once per marker in the shape that marker asks for: 7 as a
        // number for the equals form, then 7% as a pattern for the Like form.
        QTest::newRow("both forms in one statement, in marker order")
            << "Select A From LEXLIB.T Where B = &TEXT Or C Like '&TEXT%'"
            << "7" << true << "Select A From LEXLIB.T Where B = ? Or C Like ? Escape '!'"
            << QVariantList{7, "7%"};
        QTest::newRow("lower-case marker is the same marker")
            << "Select A From LEXLIB.T Where C Like '&text%'"
            << "X" << true << "Select A From LEXLIB.T Where C Like ? Escape '!'"
            << QVariantList{"X%"};
    }

    void bindsTypedText() {
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(bool, runs);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const LookupStatement st = LookupStatement::fromRecordSource(source);
        QVERIFY(st.isUsable());
        QCOMPARE(st.sql(), sql);
        QVERIFY(!st.sql().contains(QLatin1String("&TEXT"), Qt::CaseInsensitive));
        QVariantList bound;
        // A refused text is not an unusable statement: isUsable was true just above, and bind
        // alone returns false, with no values left behind.
        QCOMPARE(st.bind(typed, &bound), runs);
        QCOMPARE(bound, values);
    }

    // The marker is accepted only after an equals sign, unquoted, or as the start of a Like
    // pattern that ends in %. These rows come close to those forms and must still be turned down.
    void otherUsesFindNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("contains pattern") << "Select A From LEXLIB.T Where C Like '%&TEXT%'";
        QTest::newRow("exact text literal") << "Select A From LEXLIB.T Where C = '&TEXT'";
        QTest::newRow("literal with more before the marker")
            << "Select A From LEXLIB.T Where C Like 'X&TEXT%'";
        QTest::newRow("greater than") << "Select A From LEXLIB.T Where B > &TEXT";
        QTest::newRow("greater or equal") << "Select A From LEXLIB.T Where B >= &TEXT";
        QTest::newRow("not equal") << "Select A From LEXLIB.T Where B <> &TEXT";
        QTest::newRow("in a list") << "Select A From LEXLIB.T Where B In (&TEXT)";
        // The marker has to end where the word ends; otherwise &TEXTX would be replaced in part
        // and leave a stray X behind.
        QTest::newRow("longer word") << "Select A From LEXLIB.T Where B = &TEXTX";
        QTest::newRow("in a comment") << "Select A From LEXLIB.T -- &TEXT\nWhere B = 1";
        QTest::newRow("in a quoted name") << "Select \"&TEXT\" From LEXLIB.T";
        // A question mark already in the source would take one of the positions that the bound
        // values are matched to, so such a source is turned down.
        QTest::newRow("a marker of its own") << "Select A From LEXLIB.T Where B = ?";
        QTest::newRow("empty source") << "";
    }

    void otherUsesFindNothing() {
        QFETCH(QString, source);
        const LookupStatement st = LookupStatement::fromRecordSource(source);
        QVERIFY(!st.isUsable());
        // The list starts with an old entry to show that bind empties it even when it fails, so a
        // caller cannot go on with values from an earlier search.
        QVariantList bound{QStringLiteral("stale")};
        QVERIFY(!st.bind(QStringLiteral("1"), &bound));
        QVERIFY(bound.isEmpty());
    }

    // The names come back in column order. An As name wins over the expression, and a qualified
    // column keeps only the part after the dot.
    void selectNames_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain columns")
            << kByName << QStringList{"LAWRGS", "LAWNAM", "LAWACT", "LAWST1",
                                      "LAWST2", "LAWCTY", "LAWSTA", "LAWZIP"};
        QTest::newRow("expressions named with As, commas inside calls and literals")
            << PayDownStatements::PayorLookupSource()
            << QStringList{"PAYYER", "PAYTYP", "PAYSEQ", "PAYLTP", "PAYLIT", "PAYTRN",
                           "PAYNUM", "PAYPDT", "PAYRNO", "PAYTOT", "PAYNAM"};
        // Count(*) has no name but still gets an empty entry, so that the position in the list
        // keeps matching the position of the column.
        QTest::newRow("qualified column, distinct, quoted name, unnamed expression")
            << "select distinct L.LAWRGS, IfNull(L.LAWNAM,'') as \"Name\", Count(*) from "
               "LEXLIB.LAWADR As L"
            << QStringList{"LAWRGS", "Name", ""};
        QTest::newRow("a name that only looks like From")
            << "Select FROMDT, A From LEXLIB.T" << QStringList{"FROMDT", "A"};
        // A star stands for an unknown number of columns, so later positions cannot be worked out.
        // The whole list is empty then, even though LAWNAM could be named.
        QTest::newRow("all columns cannot be named")
            << "Select D.*, L.LAWNAM From LEXLIB.D" << QStringList{};
        QTest::newRow("not a select") << "Delete From LEXLIB.T" << QStringList{};
    }

    void selectNames() {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        QCOMPARE(LookupStatement::selectNames(statement), names);
    }

    void settingLists_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("items");
        // The trailing tab counts as a separator with an empty entry after it, which gives three
        // entries instead of two.
        QTest::newRow("TAB-separated captions keep their blanks")
            << "Regis.\tStreet 1\t" << QStringList{"Regis.", "Street 1", ""}
            << QStringList{"Regis.", "Street 1", ""};
        QTest::newRow("bar-separated")
            << "Regis|Name|Address" << QStringList{"Regis", "Name", "Address"}
            << QStringList{"Regis", "Name", "Address"};
        // A caption may contain a comma, so captions leaves this string in one piece. For items
        // the comma separates, and the blank after it is trimmed.
        QTest::newRow("commas separate items, not captions")
            << "LAWRGS, LAWNAM" << QStringList{"LAWRGS, LAWNAM"} << QStringList{"LAWRGS", "LAWNAM"};
        // An empty setting gives an empty list, not a list holding one empty string.
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    }

    void settingLists() {
        QFETCH(QString, setting);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, items);
        QCOMPARE(LookupSettings::captions(setting), captions);
        QCOMPARE(LookupSettings::items(setting), items);
    }
};

// This main creates no application object, so tests added here must not rely on one, for instance
// through an event loop.
QTEST_APPLESS_MAIN(LookupStatementTest)
#include "tst_lookupstatement.moc"
