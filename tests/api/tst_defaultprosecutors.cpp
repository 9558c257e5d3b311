// The default prosecutor class as other programs of the suite call it, on every engine.

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "TestDatabase.h"
#include "api/clsDefaultProsecutors.h"
#include "data/Database.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// The whole table as text, one string a row with the columns joined by "|". The fixed order lets a
// test compare it with a literal list.
QStringList table() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT DFTATYTYP, DFTATYAGN, DFTATYRGS, DFTATYNUM FROM LEXLIB.DFTATYDTA ORDER BY "
        "DFTATYTYP, DFTATYAGN"));
}

}  // namespace

// Runs the public methods against a small fixed table and checks both the answer and what the
// table holds afterwards. The data-driven calls() covers single calls; the two tests after it
// cover a reused instance and a failing database.
class DefaultProsecutorsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so no case sees rows
    // another one changed.
    void init() {
        QVERIFY(TestDatabase::clear());
        // TR: agency 5 has its own default (111), all other agencies 222. CF and OV belong to
        // 111's address 2 and 1; DT to 444.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,"
            "DFTATYUSR) VALUES ('TR',5,111,1,5122024,'CLERK1'),('TR',0,222,1,5122024,'CLERK1'),"
            "('CF',0,111,2,5122024,'CLERK1'),('OV',3,111,1,5122024,'CLERK1'),"
            "('DT',0,444,1,5122024,'CLERK1')")));
        Database::failStatement(0);
    }

    // Each row names a method, its arguments, the expected answer and the whole table afterwards.
    // A shorter argument list means that the optional last argument is left out of the call.
    void calls_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QStringList>("after");

        // The rows init() inserts, in table()'s order: case type, agency, registration number,
        // address number.
        const QStringList unchanged{"CF|0|111|2", "DT|0|444|1", "OV|3|111|1", "TR|0|222|1",
                                    "TR|5|111|1"};
        QTest::newRow("agency row beats the all-agencies row")
            << "get" << QVariantList{"TR", 5} << QVariant(111) << unchanged;
        // Agency 7 has no TR row, so the row of agency 0 answers with 222.
        QTest::newRow("agency without a row gets the all-agencies default")
            << "get" << QVariantList{"TR", 7} << QVariant(222) << unchanged;
        QTest::newRow("omitted agency reads the all-agencies row")
            << "get" << QVariantList{"TR"} << QVariant(222) << unchanged;
        // OV has a row for agency 3 only. Leaving the agency out asks for agency 0 and does not
        // search the other agencies, so the answer is 0.
        QTest::newRow("agency-only type with agency omitted has no default")
            << "get" << QVariantList{"OV"} << QVariant(0) << unchanged;
        QTest::newRow("no row for the case type")
            << "get" << QVariantList{"CM", 5} << QVariant(0) << unchanged;
        QTest::newRow("case type compared blank-padded")
            << "get" << QVariantList{"DT "} << QVariant(444) << unchanged;
        // 111 stands in CF under address 2 and in OV and TR under address 1; all three rows go.
        QTest::newRow("delete with the number omitted removes every address's entries")
            << "delete" << QVariantList{111} << QVariant(true)
            << QStringList{"DT|0|444|1", "TR|0|222|1"};
        QTest::newRow("delete of one address number")
            << "delete" << QVariantList{111, 2} << QVariant(true)
            << QStringList{"DT|0|444|1", "OV|3|111|1", "TR|0|222|1", "TR|5|111|1"};
        // Nothing to delete answers false without raising Error, which calls() would report.
        QTest::newRow("delete of an attorney without entries")
            << "delete" << QVariantList{999} << QVariant(false) << unchanged;
        QTest::newRow("renumber one address moves only its entries")
            << "renumber" << QVariantList{111, 2, 111, 1} << QVariant(true)
            << QStringList{"CF|0|111|1", "DT|0|444|1", "OV|3|111|1", "TR|0|222|1", "TR|5|111|1"};
        // The new address 4 is not used: CF keeps address 2, OV and TR keep 1, and only the
        // registration number becomes 333.
        QTest::newRow("renumber with an old address 0 moves all and keeps address numbers")
            << "renumber" << QVariantList{111, 0, 333, 4} << QVariant(true)
            << QStringList{"CF|0|333|2", "DT|0|444|1", "OV|3|333|1", "TR|0|222|1", "TR|5|333|1"};
        // The 0 is not written as an address: the DT row moves to 555 and keeps address 1.
        QTest::newRow("renumber with a new address 0 also moves all")
            << "renumber" << QVariantList{444, 1, 555, 0} << QVariant(true)
            << QStringList{"CF|0|111|2", "DT|0|555|1", "OV|3|111|1", "TR|0|222|1", "TR|5|111|1"};
        QTest::newRow("renumber of nothing")
            << "renumber" << QVariantList{999, 1, 555, 1} << QVariant(false) << unchanged;
        QTest::newRow("exists tests address 1 when the number is omitted")
            << "exists" << QVariantList{111} << QVariant(true) << unchanged;
        // 444 is on file under address 1 only, so having some entry is not enough.
        QTest::newRow("exists for another address number")
            << "exists" << QVariantList{444, 2} << QVariant(false) << unchanged;
        QTest::newRow("exists for address 2")
            << "exists" << QVariantList{111, 2} << QVariant(true) << unchanged;
    }

    // Makes the one call its data row describes on a fresh object, then compares the answer and
    // the table.
    void calls() {
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        QFETCH(QVariant, result);
        QFETCH(QStringList, after);

        clsDefaultProsecutors p;
        QStringList errors;
        connect(&p, &clsDefaultProsecutors::Error,
                [&errors](qint32&, QString& text) { errors << text; });
        QVariant actual;
        auto i16 = [&](int i) { return static_cast<qint16>(args.at(i).toInt()); };
        // The short form is really called without the argument, so the class's own default value
        // is tested too, not a 0 passed from here.
        if (call == QLatin1String("get"))
            actual = args.size() > 1 ? p.GetDefaultProsecutor(args.at(0).toString(), i16(1))
                                     : p.GetDefaultProsecutor(args.at(0).toString());
        else if (call == QLatin1String("delete"))
            actual = args.size() > 1 ? p.Delete(args.at(0).toInt(), i16(1))
                                     : p.Delete(args.at(0).toInt());
        else if (call == QLatin1String("exists"))
            actual = args.size() > 1 ? p.Exists(args.at(0).toInt(), i16(1))
                                     : p.Exists(args.at(0).toInt());
        else
            actual = p.ReNumber(args.at(0).toInt(), i16(1), args.at(2).toInt(), i16(3));
        // Checked before the answer, so that a database error shows its text and not just a wrong
        // value.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(actual, result);
        // Read after every kind of call, which also shows that lookups change nothing.
        QCOMPARE(table(), after);
    }

    // Each step relies on the one before: the lookups must follow the table as it changes, not
    // repeat an earlier answer.
    void manyCallsOnOneInstance() {
        clsDefaultProsecutors p;
        QCOMPARE(p.GetDefaultProsecutor(QStringLiteral("TR"), 5), 111);
        // Moves the TR row of agency 5 and the OV row; CF belongs to address 2 and stays with 111.
        QVERIFY(p.ReNumber(111, 1, 777, 1));
        QCOMPARE(p.GetDefaultProsecutor(QStringLiteral("TR"), 5), 777);
        QVERIFY(p.Exists(777));
        QVERIFY(p.Delete(777));
        // With agency 5's own row deleted, the all-agencies row answers again.
        QCOMPARE(p.GetDefaultProsecutor(QStringLiteral("TR"), 5), 222);
    }

    // Callers must receive Error before the failing method returns, since the returned value alone
    // does not tell a failure from an ordinary answer.
    void databaseErrorIsRaisedDuringTheCall() {
        clsDefaultProsecutors p;
        QList<qint32> numbers;
        QStringList texts;
        bool inside = false;
        bool returned = false;
        connect(&p, &clsDefaultProsecutors::Error, [&](qint32& n, QString& t) {
            // True only if the handler runs while the call is still in progress; a queued signal
            // would arrive after returned is set, or not at all.
            inside = !returned;
            numbers << n;
            texts << t;
        });
        Database::failStatement(1, QStringLiteral("Library LEXLIB not available."));
        const qint32 result = p.GetDefaultProsecutor(QStringLiteral("TR"), 5);
        returned = true;
        QVERIFY(inside);
        // The same 0 as for a case type without a default; only the signal tells the two apart.
        QCOMPARE(result, 0);
        QCOMPARE(numbers, QList<qint32>{-901});
        QCOMPARE(texts, QStringList{"Library LEXLIB not available."});

        // Set anew for the second call, whose failure must add exactly one more text to the list.
        Database::failStatement(1);
        QCOMPARE(p.Delete(111), false);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(table().size(), 5);  // nothing was deleted
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include has to stay after it.
ZANTO_DATABASE_TEST_MAIN(DefaultProsecutorsTest)
#include "tst_defaultprosecutors.moc"
