// The hub's case types and search statements, without a window.

#include <QTest>

#include "core/hub/CaseTypes.h"
#include "core/hub/HubStatements.h"

using namespace zanto;

// Checks how a case type is sorted into criminal or civil and how the hub's searches are put
// together as statement text plus a list of values. No database is opened: the tests look only at
// the Statement and Parameters of the returned HubStatement. The case type matters twice, since it
// names the master table and also decides how many branches the case search has.
class HubStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void caseTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("criminal");
        QTest::newRow("CF is criminal") << "CF" << 1;
        QTest::newRow("JA and every J type is criminal") << "JA" << 1;
        QTest::newRow("one-letter T is padded to T and criminal") << "T" << 1;
        QTest::newRow("longer type is cut to two characters") << "TRX" << 1;
        QTest::newRow("lower-case t is civil") << "t" << 0;
        QTest::newRow("CH is civil") << "CH" << 0;
        QTest::newRow("empty is civil") << "" << 0;
    }
    // TypeOfCase and CaseTableName are checked on the same row so that they cannot drift apart: a
    // type counted as criminal must also lead to MASCRM.
    void caseTypes() {
        QFETCH(QString, type);
        QFETCH(int, criminal);
        QCOMPARE(int(TypeOfCase(type)), criminal);
        QCOMPARE(CaseTableName(type),
                 criminal ? QStringLiteral("MASCRM") : QStringLiteral("MASCIV"));
    }

    void fixQuotes() {
        QCOMPARE(FixQuotes(QStringLiteral("A'B")), QStringLiteral("A''B"));
        QCOMPARE(FixQuotes(QString()), QString());
    }

    // The typed values are bound, never written into the statement.
    void valuesAreBound() {
        const HubStatement regis = HubStatements::Regis(12345);
        QVERIFY(regis.Statement.contains(QStringLiteral("LAWRGS = ?")));
        QCOMPARE(regis.Parameters, QVariantList{12345});
        // The outer blanks are trimmed, then the wildcards _ and % and the escape character ! each
        // get a ! in front, and a final % makes it a prefix search. The quote is not doubled,
        // because a bound value needs no quoting.
        const HubStatement name = HubStatements::Name(QStringLiteral("  O'B_1%!  "));
        QVERIFY(name.Statement.contains(QStringLiteral("LAWNAM Like  ? Escape '!'")));
        QVERIFY(!name.Statement.contains(QStringLiteral("O'B")));
        QCOMPARE(name.Parameters, QVariantList{QStringLiteral("O'B!_1!%!!%")});
    }

    void caseBranches_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("master");
        // One branch binds seven values, so three branches make 21 and the two of a civil case
        // make 14.
        QTest::newRow("criminal: record, prosecutor, appointed") << "CF" << 21 << "MASCRM";
        QTest::newRow("civil: record and appointed") << "CH" << 14 << "MASCIV";
    }
    void caseBranches() {
        QFETCH(QString, type);
        QFETCH(int, values);
        QFETCH(QString, master);
        const HubStatement s = HubStatements::Case(2019, type, 123, QStringLiteral("P"), 1);
        QCOMPARE(s.Parameters.size(), values);
        // Values are matched to question marks by position, so both counts must agree.
        QCOMPARE(s.Statement.count(QLatin1Char('?')), values);
        QVERIFY(s.Statement.startsWith(QStringLiteral("Select LAW.* From LEXLIB.") + master));
        QCOMPARE(s.Statement.contains(QStringLiteral("MASSAR")), values == 21);
        // Litigant type and litigant number are each bound twice in a row within a branch. The
        // order of this list therefore matters as much as its contents.
        QCOMPARE(s.Parameters.mid(0, 7),
                 (QVariantList{2019, type, 123, QStringLiteral("P"), QStringLiteral("P"), 1, 1}));
        QVERIFY(s.Statement.endsWith(QStringLiteral(" Order By LAWNAM,LAWRGS,LAWNUM")));
    }

    // An empty second argument brings in the default order by name; a given one replaces it
    // instead of being added.
    void condition() {
        QCOMPARE(HubStatements::Condition(QStringLiteral("LAWRGS>5"), QString()),
                 QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS>5 Order By "
                                "LAWNAM,LAWRGS,LAWNUM"));
        QCOMPARE(
            HubStatements::Condition(QStringLiteral("LAWRGS>5"), QStringLiteral("Order By LAWZIP")),
            QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS>5 Order By LAWZIP"));
    }
};

QTEST_GUILESS_MAIN(HubStatementsTest)
#include "tst_hubstatements.moc"
