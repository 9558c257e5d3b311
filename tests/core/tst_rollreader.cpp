// The bar roll's reader on awkward files: quoting, line breaks inside values, byte-order marks,
// Windows-1252, headers that do not fit, empty lines, and rows the editor's rules refuse.

#include <QCoreApplication>
#include <QTest>

#include "core/roll/RollMap.h"
#include "core/roll/RollReader.h"
#include "core/roll/RollRules.h"

using namespace zanto;

namespace {

const QByteArray kHeader = "regis,name,status,firm,street1,street2,city,state,zip,phone,email\n";

// What the reader took, one line per row: an entry as "L<line> <regis> <name> | <firm> |
// <address> | <phone> | <e-mail> | active|inactive", a refusal as "L<line> refused: <reason>".
QStringList summary(const RollReader::Result& r) {
    // Entries come first and refusals after them, whatever their order in the file, so an expected
    // list can open with L12 and go on with L2.
    QStringList out;
    // The six texts go in through one arg() call, which fills %3 to %8 in a single pass. A value
    // that itself holds something like "%4" is then not filled again. The phone becomes text first
    // because that overload takes strings; a row without a phone prints 0.
    for (const RollEntry& e : r.entries)
        out << QStringLiteral("L%1 %2 %3 | %4 | %5 | %6 | %7 | %8")
                   .arg(e.line)
                   .arg(e.regis)
                   .arg(e.name, e.firm, e.addressLine(), QString::number(e.phone), e.email,
                        e.active ? QStringLiteral("active") : QStringLiteral("inactive"));
    for (const RollRefusal& f : r.refused)
        out << QStringLiteral("L%1 refused: %2").arg(f.line).arg(f.reason);
    return out;
}

}  // namespace

// Qt Test calls the private slots one by one. A slot whose name ends in _data fills a table first,
// and the slot of the same name without that ending then runs once for each row of it.
class RollReaderTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");

        // Name, firm and address are expected in capitals, while the e-mail address keeps its
        // case. The empty second street leaves no gap in the address line, and the phone is
        // reduced to its ten digits.
        QTest::newRow("quoted comma and doubled quotes")
            << kHeader +
                   "1001,\"Doe, Jane\",Active,\"Smith \"\"&\"\" Jones\",100 Main St,,"
                   "Springfield,il,62701,(217) 555-0101,jdoe@example.com\n"
            << QStringList{
                   "L2 1001 DOE, JANE | SMITH \"&\" JONES | 100 MAIN ST, SPRINGFIELD, "
                   "IL 62701 | 2175550101 | jdoe@example.com | active"};
        QTest::newRow("line break inside a quoted value counts for the next row's line")
            << kHeader +
                   "1001,\"DOE, JANE\",ACTIVE,\"SMITH\r\nJONES\",,,,,,,\r\n"
                   "1002,CHER,ACTIVE,,,,,,,,\r\n"
            << QStringList{"L2 1001 DOE, JANE | SMITH JONES |  | 0 |  | active",
                           "L4 refused: Name: Attorney names should be entered last name first, "
                           "followed by a comma and a single space, then first name."};
        // The header loses its line feed so that CR LF can take its place. The mark has to go
        // before the columns are matched, or the first one would not be found as "regis".
        QTest::newRow("byte-order mark and CRLF")
            << "\xEF\xBB\xBF" + kHeader.chopped(1) + "\r\n1001,\"ROE, RICHARD\",ACTIVE,,,,,,,,\r\n"
            << QStringList{"L2 1001 ROE, RICHARD |  |  | 0 |  | active"};
        // In UTF-8 the byte DC opens a two-byte character and needs a continuation byte, but an L
        // follows it. The bytes are therefore read as Windows-1252, where 92 is the curly
        // apostrophe.
        QTest::newRow("Windows-1252 when not valid UTF-8")
            << kHeader + "1001,\"M\xDCLLER, J\xD6RG\",ACTIVE,O\x92NEIL LAW,,,,,,,\n"
            << QStringList{QStringLiteral("L2 1001 M\u00DCLLER, J\u00D6RG | O\u2019NEIL LAW |  | "
                                          "0 |  | active")};
        // The literal is split before "ez" because the e is a hexadecimal digit and would
        // otherwise be taken into the escape \xB1.
        QTest::newRow("UTF-8 kept as UTF-8")
            << kHeader +
                   "1001,\"N\xC3\xBA\xC3\xB1"
                   "ez, Ana\",ACTIVE,,,,,,,,\n"
            << QStringList{QStringLiteral("L2 1001 N\u00DA\u00D1EZ, ANA |  |  | 0 |  | active")};
        QTest::newRow("empty lines skipped, lines still counted")
            << "\n" + kHeader +
                   "\n1001,\"DOE, JANE\",ACTIVE,,,,,,,,\n\n,,,,,,,,,,\n"
                   "1002,\"ROE, RICHARD\",RETIRED,,,,,,,,\n\n"
            << QStringList{"L4 1001 DOE, JANE |  |  | 0 |  | active",
                           "L7 1002 ROE, RICHARD |  |  | 0 |  | inactive"};
        // Without a comma the last word is taken as the last name, but a suffix such as JR is
        // passed over and put at the end, so "john  a smith jr." gives SMITH, JOHN A JR. A name
        // that has its comma keeps its order and only loses surplus spaces.
        QTest::newRow("first name first, initials and suffix")
            << kHeader +
                   "1001,Jane Q. Doe,ACTIVE,,,,,,,,\n1002,john  a smith jr.,ACTIVE,,,,,,,,\n"
                   "1003,\"van der berg,  anna\",ACTIVE,,,,,,,,\n"
            << QStringList{"L2 1001 DOE, JANE Q |  |  | 0 |  | active",
                           "L3 1002 SMITH, JOHN A JR |  |  | 0 |  | active",
                           "L4 1003 VAN DER BERG, ANNA |  |  | 0 |  | active"};
        QTest::newRow("row with too few values, unclosed quote")
            << kHeader + "1001,\"DOE, JANE\",ACTIVE\n1002,\"ROE, RICHARD,ACTIVE,,,,,,,,\n"
            << QStringList{"L2 refused: The row has 3 values, the header 11.",
                           "L3 refused: A quoted value is not closed before the end of the file."};
        // The first row with a number stays on the roll, and the later one is refused with the
        // line of the first.
        QTest::newRow("a registration number twice")
            << kHeader + "1001,\"DOE, JANE\",ACTIVE,,,,,,,,\n1001,\"ROE, RICHARD\",ACTIVE,,,,,,,,\n"
            << QStringList{"L2 1001 DOE, JANE |  |  | 0 |  | active",
                           "L3 refused: Registration number 1001 is on the roll already (line 2)."};
        QTest::newRow("the editor's rules and the registry's limits")
            << kHeader +
                   "x12,\"DOE, JANE\",ACTIVE,,,,,,,,\n"
                   ",\"DOE, JANE\",ACTIVE,,,,,,,,\n"
                   "1003,\"DOE, JANE\",ACTIVE,,\"1 MAIN ST, STE 2\",,X,IL,62701,,\n"
                   "1004,\"DOE, JANE\",ACTIVE,,1 MAIN ST,\"STE 2, REAR\",X,IL,62701,,\n"
                   "1005,\"DOE, JANE\",ACTIVE,,,,,,,,@example.com\n"
                   "1006,\"DOE, JANE\",ACTIVE,,,,,,,,jane doe@example.com\n"
                   "1007,\"DOEDOEDOEDOEDOEDOEDOEDOE, JANEJANEJA\",ACTIVE,,,,,,,,\n"
                   "1008,\"DOE, JANE\",ACTIVE,,,,,,6270,,\n"
                   "1009,\"DOE, JANE\",ACTIVE,,,,,,,555-0101,\n"
                   "1010,\"DOE, JANE\",ACTIVE,,,,,ILL,,,\n"
                   "1011,\"DOE, JANE\",ACTIVE,,,,,,62701-1234,+1 (217) 555-0101,\n"
            << QStringList{"L12 1011 DOE, JANE |  |  | 2175550101 |  | active",
                           "L2 refused: Registration number: \"x12\" is not a whole number from "
                           "1 to 999999999.",
                           "L3 refused: Registration number: A required field is missing.",
                           "L4 refused: Street 1: Street names may not contain commas.",
                           "L5 refused: Street 2: Street names may not contain commas.",
                           "L6 refused: E-mail: Invalid e-mail address.",
                           "L7 refused: E-mail: E-mail address may not contain internal spaces.",
                           "L8 refused: Name: longer than the registry holds (35 characters).",
                           "L9 refused: Zip: \"6270\" is not a zip code.",
                           "L10 refused: Phone: \"555-0101\" is not a ten-digit phone number.",
                           "L11 refused: State: longer than the registry holds (2 characters)."};
    }

    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QString error;
        // The empty braces stand where cancelled() passes its progress callback.
        const std::optional<RollReader::Result> r =
            RollReader(RollMap::plain()).read(file, {}, &error);
        // Refused rows do not make the reading fail; they are part of the result. The check has to
        // come before the result is dereferenced below.
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(summary(*r), expected);
        // The row count covers taken and refused rows alike and leaves out empty lines, so it
        // equals the number of summary lines.
        QCOMPARE(r->rows, qint64(expected.size()));
    }

    void refusesHeader_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("a missing column")
            << QByteArray("regis,name,status,firm,street1,street2,city,state,zip,phone\n")
            << "The roll's header (line 1) lacks the column \"email\" (email).";
        // The data row is taken for the header, so all the columns are missing, and the message
        // lists them in the order of the plain map.
        QTest::newRow("a data row where the header belongs")
            << QByteArray("1001,\"DOE, JANE\",ACTIVE,,,,,,,,\n")
            << "The roll's header (line 1) lacks the columns \"regis\" (regis), \"name\" (name), "
               "\"status\" (status), \"firm\" (firm), \"street1\" (street1), \"street2\" "
               "(street2), \"city\" (city), \"state\" (state), \"zip\" (zip), \"phone\" (phone), "
               "\"email\" (email).";
        // Empty lines in front of the header are skipped, so here the end is reached without one.
        // That has its own message, apart from the one for missing columns.
        QTest::newRow("nothing but empty lines")
            << QByteArray("\n\r\n\n") << "The roll is empty: it has no header row.";
    }

    void refusesHeader() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!RollReader(RollMap::plain()).read(file, {}, &why));
        QCOMPARE(why, error);
    }

    // A bar's own columns, names in separate columns and its words for active.
    void mapFile() {
        // The map's text allows a comment line, and "active" takes several words separated by
        // commas.
        QString error;
        const std::optional<RollMap> map = RollMap::fromText(
            "# the state bar's export\nregis = Bar Number\nlast = Last Name\nfirst = First Name\n"
            "middle = Middle\nstatus = Member Status\nactive = Active, Active - Good Standing\n"
            "email = E-Mail Address\n",
            &error);
        QVERIFY2(map, qPrintable(error));
        // The columns stand in another order than in the map, and Admitted, which the map does not
        // name, is ignored.
        const QByteArray file =
            "Bar Number,First Name,Middle,Last Name,Member Status,E-Mail Address,Admitted\n"
            "77,jane,q,doe,active - good standing,JDOE@EXAMPLE.COM,2001-05-04\n"
            "78,rick,,roe,Suspended,,\n";
        const std::optional<RollReader::Result> r = RollReader(*map).read(file, {}, &error);
        QVERIFY2(r, qPrintable(error));
        // The name is put together as last, first, middle, and an empty middle name leaves no
        // trailing space. Fields without a column stay empty. The list stands in parentheses
        // because the macro would take its commas for separators between arguments.
        QCOMPARE(summary(*r),
                 (QStringList{"L2 77 DOE, JANE Q |  |  | 0 | JDOE@EXAMPLE.COM | active",
                              "L3 78 ROE, RICK |  |  | 0 |  | inactive"}));
        // The bar's own word is kept as written, next to the active flag drawn from it.
        QCOMPARE(r->entries.at(1).status, QStringLiteral("Suspended"));
    }

    void mapFileRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown key") << "regis = No\nname = N\nbirthday = B\n"
                                     << "line 3 names no field of the registry (\"birthday\").";
        QTest::newRow("no registration number")
            << "name = N\n"
            << "the map names no column for the registration number (regis).";
        QTest::newRow("no name") << "regis = R\n"
                                 << "the map names no column for the name (name, or last).";
        // This map also lacks a name column, yet the malformed line is what gets reported.
        QTest::newRow("not key = value") << "regis R\n"
                                         << "line 1 is not \"key = value\".";
    }

    void mapFileRefused() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!RollMap::fromText(text, &why));
        QCOMPARE(why, error);
    }

    // A progress callback that says stop ends the reading, marked cancelled.
    void cancelled() {
        // The roll must be long enough for the callback to be asked a second time before the last
        // row.
        QByteArray file = kHeader;
        for (int i = 1; i <= 20000; ++i)
            file += QByteArray::number(i) + ",\"DOE, JANE\",ACTIVE,,,,,,,,\n";
        int calls = 0;
        const auto stop = [&calls](RollStage stage, qint64 done, qint64 total) {
            // QCOMPARE leaves its function with a plain return when it fails, which does not
            // compile in a lambda that returns bool. The inner lambda returns nothing and so can
            // hold it.
            [&] { QCOMPARE(stage, RollStage::Reading); }();
            Q_UNUSED(done);
            Q_UNUSED(total);
            // The first call answers true and the second false, so reading gets under way before
            // it is stopped.
            return ++calls < 2;
        };
        QString error;
        const std::optional<RollReader::Result> r =
            RollReader(RollMap::plain()).read(file, stop, &error);
        // A cancelled reading still gives a result, unlike a refused header, which gives none.
        QVERIFY(r);
        QVERIFY(r->cancelled);
        QVERIFY(r->entries.size() < 20000);
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RollReaderTest)
#include "tst_rollreader.moc"
