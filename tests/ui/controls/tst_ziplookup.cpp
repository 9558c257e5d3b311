// The zip entry's own lookup in the zip table, as the attorney editor meets it: typing a zip
// fills the record and raises ZipFound; a zip set by code is not looked up. On every engine.

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "CourtFixtures.h"
#include "TestDatabase.h"
#include "data/Database.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

// Types into a ZipCode control and checks what it shows, what number it reports and whether it
// finds a record in the zip table. Signal spies are attached before the first key, so they count
// every Change and ZipFound. The tests share the database, which is why init clears and refills it
// ahead of each one. Between them they cover typing, setting the number by code, and a statement
// that fails.
class ZipLookupTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no row depends on what
    // an earlier one left in the table.
    void init() {
        QVERIFY(TestDatabase::clear());
        // Zips are stored as numbers, so Boston's 02134 is the key 2134. The leading zero exists
        // only in the display.
        QVERIFY(insertZips({{62701, QStringLiteral("SPRINGFIELD"), QStringLiteral("IL")},
                            {2134, QStringLiteral("BOSTON"), QStringLiteral("MA")},
                            {61602, QStringLiteral("PEORIA"), QStringLiteral("IL")}}));
        // Resets the failure setting after the inserts, so one test's forced error does not carry
        // over into the next.
        Database::failStatement(0);
    }

    void typedZipIsLookedUp_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state");
        QTest::newRow("five digits") << "62701"
                                     << "62701-____" << 62701 << "SPRINGFIELD"
                                     << "IL";
        // The lookup happens at the fifth key, and the four extension digits must not cause a
        // second one. The value becomes 62701 * 10000 + 1234 = 627011234, which still fits an int.
        QTest::newRow("nine digits, looked up once the five are in")
            << "627011234"
            << "62701-1234" << 627011234 << "SPRINGFIELD"
            << "IL";
        QTest::newRow("zip with a leading zero") << "02134"
                                                 << "02134-____" << 2134 << "BOSTON"
                                                 << "MA";
        QTest::newRow("zip not on file") << "99999"
                                         << "99999-____" << 99999 << ""
                                         << "";
        QTest::newRow("four digits are no zip yet, not looked up") << "6270"
                                                                   << "6270_-____" << 0 << ""
                                                                   << "";
        // Two of four extension digits are shown but not counted: the value stays 61602 until the
        // extension is complete.
        QTest::newRow("a partial extension is left out") << "6160212"
                                                         << "61602-12__" << 61602 << "PEORIA"
                                                         << "IL";
    }

    void typedZipIsLookedUp() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, value);
        QFETCH(QString, city);
        QFETCH(QString, state);
        ZipCode zip;
        QSignalSpy found(&zip, &ZipCode::ZipFound);
        QSignalSpy changes(&zip, &ZipCode::Change);
        QTest::keyClicks(&zip, typed);
        QCOMPARE(zip.displayText(), shown);
        QCOMPARE(zip.Value(), value);
        QCOMPARE(zip.Number(), value);
        // Change is raised once per key, so five times for 62701 and nine for 627011234, whether
        // or not a zip is found.
        QCOMPARE(changes.count(), typed.size());
        // An empty city in the row stands for no record expected, which also means no signal.
        QCOMPARE(found.count(), city.isEmpty() ? 0 : 1);
        QCOMPARE(zip.ZipRecord().value(QStringLiteral("ZIPCTY")).toString(), city);
        // Trimmed so that blanks padding the state column do not fail the comparison.
        QCOMPARE(zip.ZipRecord().value(QStringLiteral("ZIPSTA")).toString().trimmed(), state);
        // The record is keyed by the five digits alone. A value above 99999 carries an extension,
        // which the division drops: 627011234 / 10000 = 62701.
        if (!city.isEmpty())
            QCOMPARE(zip.ZipRecord().value(QStringLiteral("ZIPKEY")).toInt(),
                     value > 99999 ? value / 10000 : value);
    }

    void zipSetByCodeIsNotLookedUp() {
        // A record shown keeps its stored city: the editor sets the stored zip by code.
        ZipCode zip;
        QSignalSpy found(&zip, &ZipCode::ZipFound);
        zip.setNumber(62701);
        QCOMPARE(found.count(), 0);
        QVERIFY(zip.ZipRecord().isEmpty());
        // Typing the extension after it does not look the same five digits up again.
        zip.lineEdit()->setCursorPosition(6);
        // Position 6 lies just behind the dash of 62701-, so these keys fill the extension and
        // leave the five digits as they were.
        QTest::keyClicks(&zip, QStringLiteral("1234"));
        QCOMPARE(zip.Value(), 627011234);
        QCOMPARE(found.count(), 0);
        // Typing another zip over it does.
        zip.lineEdit()->selectAll();
        // The selected text is replaced by the first key, and the new five digits differ from the
        // ones set by code, so exactly one lookup follows.
        QTest::keyClicks(&zip, QStringLiteral("61602"));
        QCOMPARE(found.count(), 1);
        QCOMPARE(zip.ZipRecord().value(QStringLiteral("ZIPCTY")).toString(),
                 QStringLiteral("PEORIA"));
    }

    void databaseErrorIsShownAndFindsNothing() {
        MessageBox::TestHook hook;
        ZipCode zip;
        QSignalSpy found(&zip, &ZipCode::ZipFound);
        // Makes the first statement from here on fail, which is the lookup started by the fifth
        // digit. The lookup further down succeeds, so the failure is used up by one statement.
        Database::failStatement(1, QStringLiteral("ZIPDTA not available"));
        QTest::keyClicks(&zip, QStringLiteral("62701"));
        QCOMPARE(found.count(), 0);
        QVERIFY(zip.ZipRecord().isEmpty());
        // One box for the whole entry: the four keys before the fifth start no lookup and so raise
        // no error.
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY2(hook.shown().first().text.contains(QLatin1String("ZIPDTA not available")),
                 qPrintable(hook.shown().first().text));
        // The next zip typed is looked up as usual.
        zip.lineEdit()->selectAll();
        QTest::keyClicks(&zip, QStringLiteral("61602"));
        QCOMPARE(found.count(), 1);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(ZipLookupTest)
#include "tst_ziplookup.moc"
