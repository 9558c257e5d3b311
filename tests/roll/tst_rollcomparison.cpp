// The comparison of a bar's roll with the registry of a demo court, the registration of the new
// attorneys (twice: the second run registers nothing), and the report written from it, on every
// engine.

#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CourtFixtures.h"
#include "TestDatabase.h"
#include "core/roll/RollComparison.h"
#include "core/roll/RollImport.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "suite/RollReportWriter.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Doubles the quotes inside a value and wraps the result in quotes, so A "B" is written as "A
// ""B""". A value with a comma, such as a name in the form LAST, FIRST, therefore stays one field.
QString csv(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// A registry attorney's address 1 as a roll would list it.
struct Listed {
    // The rest of the test addresses these by position: 1 is the name, 2 the status, 4 street 1, 8
    // the zip, 9 the phone and 10 the e-mail. The order has to match both the SELECT in
    // registryAsRoll and the heading in writeRoll.
    QStringList values;  // regis,name,status,firm,street1,street2,city,state,zip,phone,email
    QString line() const {
        QStringList out;
        for (const QString& v : values)
            out << csv(v);
        return out.join(QLatin1Char(','));
    }
};

// Each database row arrives as one string with its columns joined by '|', and splitting it gives
// the eleven fields in roll order. The sort by LAWRGS fixes which attorneys init picks for its
// differences.
QList<Listed> registryAsRoll() {
    QList<Listed> listed;
    const QStringList rows = TestDatabase::rows(QStringLiteral(
        "SELECT LAWRGS,LAWNAM,RTRIM(LAWACT),LAWFRM,LAWST1,LAWST2,LAWCTY,RTRIM(LAWSTA),LAWZIP,"
        "CAST(LAWPHN AS BIGINT),LAWEML FROM LEXLIB.LAWADR WHERE LAWNUM=1 ORDER BY LAWRGS"));
    for (const QString& row : rows) {
        QStringList v = row.split(QLatin1Char('|'));
        const QString act = v.at(2);
        // A blank flag counts as active just as Y does; any other value makes the attorney
        // inactive.
        v[2] = act.isEmpty() || act == QLatin1String("Y") ? QStringLiteral("Active")
                                                          : QStringLiteral("Inactive");
        // The registry holds 0 where there is no zip or phone, while a roll leaves the field
        // empty. Without this, and the same step for the phone, the roll would carry a literal 0.
        if (v.at(8) == QLatin1String("0"))
            v[8].clear();
        if (v.at(9) == QLatin1String("0"))
            v[9].clear();
        listed.append({v});
    }
    return listed;
}

// Gives address 1 as one '|' separated string, so a test can check all eleven columns in one
// comparison. The last two are the status flag and the user who wrote the row. With no such row
// the result is empty.
QString addressOne(qint32 regis) {
    return TestDatabase::rows(QStringLiteral("SELECT LAWNAM,LAWFRM,LAWST1,LAWST2,LAWCTY,"
                                             "RTRIM(LAWSTA),LAWZIP,CAST(LAWPHN AS BIGINT),LAWEML,"
                                             "RTRIM(LAWACT),LAWUSR FROM LEXLIB.LAWADR WHERE "
                                             "LAWRGS=? AND LAWNUM=1"),
                              {regis})
        .join(QLatin1Char('\n'));
}

// Keeps the order of the entries, so a comparison against an expected list checks their order as
// well.
QStringList regisOf(const QList<RollEntry>& entries) {
    QStringList out;
    for (const RollEntry& e : entries)
        out << QString::number(e.regis);
    return out;
}

}  // namespace

// Before each test function, init rebuilds the database and the roll file and records which
// attorneys it altered. The tests state their expectations through those recorded numbers, so none
// depends on what another test registered.
class RollComparisonTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString rollPath_;
    // The registry as read before any difference is planted. It stays unaltered, and its size is
    // used to work out line numbers in the roll.
    QList<Listed> registry_;
    // The planted differences' attorneys (registration numbers of the demo court).
    qint32 renamed_ = 0, moved_ = 0, newEmail_ = 0, newPhone_ = 0, suspended_ = 0, dropped_ = 0;
    // A registered attorney whose row breaks the editor's e-mail rule, and that row's line.
    qint32 broken_ = 0;
    int brokenLine_ = 0;
    // Stays 0 when no inactive attorney was found to pick; the tests then expect one change fewer.
    qint32 inactiveHere_ = 0;
    // The roll's new attorneys are numbered past the demo court's.
    qint32 newBase_ = 0;
    QString fresh(int n) const { return QString::number(newBase_ + n); }

    // Opening for writing truncates the file, so each test gets a new roll under the same path.
    // The file is closed when the function returns, which flushes it before compare reads it.
    void writeRoll(const QStringList& lines) {
        QFile f(rollPath_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("regis,name,status,firm,street1,street2,city,state,zip,phone,email\r\n");
        for (const QString& l : lines)
            f.write(l.toUtf8() + "\r\n");
    }

    // Runs the comparison with no progress callback. A failed run logs its error and returns an
    // empty optional, so callers verify the result before they use it.
    std::optional<RollReport> compare() {
        QString error;
        std::optional<RollReport> report =
            RollComparison::run(rollPath_, RollMap::plain(), {}, &error);
        if (!report)
            qWarning("%s", qPrintable(error));
        return report;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        rollPath_ = dir_.filePath(QStringLiteral("roll.csv"));
    }

    // The order matters: the registry can be read as a roll only after the demo court has been
    // generated, and the differences are planted in a copy of what was read.
    void init() {
        QVERIFY(TestDatabase::clear());
        QString error;
        const std::unique_ptr<AdminSession> session = TestDatabase::fixtureSession();
        QVERIFY(session);
        QVERIFY2(DemoData::generate(*session, Database::dialect(), DemoSizes{80, 400, 40, 20, 40},
                                    &error),
                 qPrintable(error));
        QVERIFY(insertClerkAndReader({QStringLiteral("SECF50")}));
        // The registry as the bar would list it, with one of each kind of difference.
        registry_ = registryAsRoll();
        QVERIFY(registry_.size() > 20);
        const QStringList taken =
            TestDatabase::rows(QStringLiteral("SELECT DISTINCT LAWRGS FROM LEXLIB.LAWADR"));
        // The loop's condition does all the work: it moves the base up by 10 until all four
        // numbers after it are free. If 123456003 were taken, the base would become 123456010 and
        // the first new attorney 123456011.
        for (newBase_ = 123456000; taken.contains(fresh(1)) || taken.contains(fresh(2)) ||
                                   taken.contains(fresh(3)) || taken.contains(fresh(4));
             newBase_ += 10) {
        }
        QList<Listed> roll = registry_;
        int next = 0;
        // Returns the index of the next row that satisfies pick, or -1 when none is left. All
        // picks share next, which moves past each row taken, so no attorney is picked twice and
        // each carries a single planted difference.
        const auto take = [&](auto&& pick) {
            for (; next < roll.size(); ++next)
                if (pick(roll[next]))
                    return int(next++);
            return -1;
        };
        const auto active = [](const Listed& l) { return l.values.at(2) == "Active"; };
        // The moved attorney needs more of an address than the street that gets replaced, because
        // eachKindOfDifference expects further text after "999 NEW STREET, ".
        const auto withAddress = [&](const Listed& l) {
            return active(l) && !l.values.at(4).isEmpty() && !l.values.at(8).isEmpty();
        };
        int i = take(active);
        renamed_ = roll[i].values.at(0).toInt();
        roll[i].values[1] = roll[i].values.at(1) + QStringLiteral("-NEWNAME");
        i = take(withAddress);
        moved_ = roll[i].values.at(0).toInt();
        roll[i].values[4] = QStringLiteral("999 NEW STREET");
        i = take(active);
        newEmail_ = roll[i].values.at(0).toInt();
        roll[i].values[10] = QStringLiteral("moved.on@example.org");
        i = take(active);
        newPhone_ = roll[i].values.at(0).toInt();
        // Written with a space after the area code, while the report is expected to show
        // (608)555-0199. This checks that the phone is normalised and not passed through as typed.
        roll[i].values[9] = QStringLiteral("(608) 555-0199");
        i = take(active);
        suspended_ = roll[i].values.at(0).toInt();
        roll[i].values[2] = QStringLiteral("Suspended");
        // The demo court may have no inactive attorney after the rows already passed, so this pick
        // may come back as -1 and is then left out.
        i = take([](const Listed& l) { return l.values.at(2) == "Inactive"; });
        if (i >= 0) {
            inactiveHere_ = roll[i].values.at(0).toInt();
            roll[i].values[2] = QStringLiteral("Active");
        }
        i = take(active);
        broken_ = roll[i].values.at(0).toInt();
        // With nothing before the @ the row is refused, so this attorney must show up among the
        // refusals and not as a changed e-mail.
        roll[i].values[10] = QStringLiteral("@example.org");
        i = take(active);
        dropped_ = roll[i].values.at(0).toInt();
        // Removing a row shifts those after it, so this comes after the other picks, whose indexes
        // are no longer needed. The roll is now one row shorter than registry_.
        roll.removeAt(i);

        QStringList lines;
        for (const Listed& l : roll) {
            if (l.values.at(0).toInt() == broken_)
                brokenLine_ = int(lines.size()) + 2;
            lines << l.line();
        }
        // New: one with an address, one with the name only, one not active (not new), and a row
        // the editor's rules refuse.
        lines << fresh(1) + QStringLiteral(
                                ",\"Jane Q. Newcomer\",ACTIVE,\"NEW & CO\",\"12 ELM ST\","
                                "\"STE 4\",MADISON,WI,53703,608-555-0100,jane@newco.example");
        // The eight commas after the status leave the remaining eight fields empty, which keeps
        // the row at eleven fields.
        lines << fresh(2) + QStringLiteral(",\"NAMEONLY, NED\",ACTIVE,,,,,,,,");
        lines << fresh(3) + QStringLiteral(",\"RETIRED, RITA\",Inactive,,,,,,,,");
        // The quotes keep the comma inside street 1, so the row has the right number of fields and
        // is refused for the comma itself.
        lines << fresh(4) + QStringLiteral(
                                ",\"COMMA, CARL\",ACTIVE,,\"1 MAIN ST, REAR\",,MADISON,WI,"
                                "53703,,");
        writeRoll(lines);
    }

    void eachKindOfDifference() {
        const std::optional<RollReport> report = compare();
        QVERIFY(report);
        // The inactive newcomer and the refused one must not be listed, and the order is that of
        // the roll.
        QCOMPARE(regisOf(report->added), (QStringList{fresh(1), fresh(2)}));

        // Collecting the fields by attorney and comparing the whole hash also proves that nothing
        // else was reported: no untouched attorney and no second field for a changed one.
        QHash<qint32, QStringList> changed;
        for (const RollChange& c : report->changed)
            for (const RollDifference& d : c.differences)
                changed[c.regis] << d.field;
        QHash<qint32, QStringList> expected{{renamed_, {"Name"}},
                                            {moved_, {"Address 1"}},
                                            {newEmail_, {"E-mail"}},
                                            {newPhone_, {"Phone"}},
                                            {suspended_, {"Status"}}};
        if (inactiveHere_)
            expected.insert(inactiveHere_, {"Status"});
        QCOMPARE(changed, expected);
        for (const RollChange& c : report->changed) {
            if (c.regis == moved_) {
                QVERIFY(c.differences.at(0).registry != c.differences.at(0).roll);
                QVERIFY(c.differences.at(0).roll.startsWith(QLatin1String("999 NEW STREET, ")));
            }
            // The registry side shows its flag as a word, while the roll side keeps the roll's own
            // word and not just "Inactive".
            if (c.regis == suspended_)
                QCOMPARE((QStringList{c.differences.at(0).registry, c.differences.at(0).roll}),
                         (QStringList{"Active", "Suspended"}));
            if (c.regis == newPhone_)
                QCOMPARE(c.differences.at(0).roll, QStringLiteral("(608)555-0199"));
        }

        QCOMPARE(report->missing.size(), 1);
        QCOMPARE(report->missing.at(0).regis, dropped_);
        QVERIFY(report->missing.at(0).active);

        // Refused rows, with their lines; a registered attorney whose row was refused is not
        // missing from the roll.
        QStringList refused;
        for (const RollRefusal& r : report->refused)
            refused << QStringLiteral("%1 %2 %3").arg(r.line).arg(r.regis, r.reason);
        QCOMPARE(refused,
                 (QStringList{QStringLiteral("%1 %2 E-mail: Invalid e-mail address.")
                                  .arg(brokenLine_)
                                  .arg(broken_),
                              QStringLiteral("%1 %2 Street 1: Street names may not contain "
                                             "commas.")
                                  .arg(registry_.size() + 4)
                                  .arg(fresh(4))}));
        QVERIFY(report->hasDifferences());
    }

    // Registering the new ones writes address 1 as the editor would, touches no attorney on file,
    // and a second run (or the same list again) registers nothing.
    void registerTwice() {
        // Takes every column, so even a changed user or date on an existing row would show up in
        // the comparison at the end.
        const QStringList before = TestDatabase::rows(
            QStringLiteral("SELECT * FROM LEXLIB.LAWADR ORDER BY LAWRGS,LAWNUM"));
        std::optional<RollReport> report = compare();
        QVERIFY(report);
        // The results come back in the order of the entries: first the newcomer with an address,
        // then the one with a name only.
        const QList<RollImport::Result> first = RollImport::registerEntries(report->added, kClerk);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).outcome, RollImport::Result::Outcome::Registered);
        QCOMPARE(first.at(1).outcome, RollImport::Result::Outcome::RegisteredNameOnly);
        // The name is turned to last name first without the period, the phone is reduced to
        // digits, and the status flag is left blank, which stands for active.
        QCOMPARE(addressOne(newBase_ + 1),
                 QStringLiteral("NEWCOMER, JANE Q|NEW & CO|12 ELM ST|STE 4|MADISON|WI|53703|"
                                "6085550100|jane@newco.example||CLERK"));
        // The missing zip and phone are stored as 0, the form that registryAsRoll turns back into
        // empty fields.
        QCOMPARE(addressOne(newBase_ + 2), QStringLiteral("NAMEONLY, NED||||||0|0|||CLERK"));
        // The date is stored as a number in month, day, year order. A leading zero is lost that
        // way (a March date starts with 3, not 03), so both sides are compared as integers.
        QCOMPARE(
            TestDatabase::rows(QStringLiteral("SELECT LAWUDT FROM LEXLIB.LAWADR WHERE LAWRGS=?"),
                               {newBase_ + 1})
                .value(0)
                .toInt(),
            QDate::currentDate().toString(QStringLiteral("MMddyyyy")).toInt());

        // The old report still lists both attorneys as new, so the registration itself has to find
        // them on file and leave them alone.
        const QList<RollImport::Result> again = RollImport::registerEntries(report->added, kClerk);
        QCOMPARE(again.size(), 2);
        for (const RollImport::Result& r : again)
            QCOMPARE(r.outcome, RollImport::Result::Outcome::AlreadyRegistered);

        // A new comparison against the same roll no longer lists them as added. The unchanged
        // count of changes below also shows that what was stored matches their rows on the roll.
        report = compare();
        QVERIFY(report);
        QVERIFY(report->added.isEmpty());
        QVERIFY(RollImport::registerEntries(report->added, kClerk).isEmpty());
        // The attorneys on file are as they were, the changed ones included.
        QStringList after = TestDatabase::rows(
            QStringLiteral(
                "SELECT * FROM LEXLIB.LAWADR WHERE LAWRGS NOT IN (?,?) ORDER BY LAWRGS,LAWNUM"),
            {newBase_ + 1, newBase_ + 2});
        QCOMPARE(after, before);
        // Five planted changes (name, address, e-mail, phone and suspension), plus the reactivated
        // attorney when there was one to pick.
        QCOMPARE(report->changed.size(), inactiveHere_ ? 6 : 5);
        QCOMPARE(report->missing.size(), 1);
    }

    // Told to stop while it compares, the run ends marked cancelled, its lists incomplete.
    void cancelledWhileComparing() {
        QList<RollStage> stages;
        // Returning false asks the run to stop. The stages are recorded first, so the one that was
        // refused is in the list too.
        const auto stopComparing = [&stages](RollStage stage, qint64, qint64) {
            stages << stage;
            return stage != RollStage::Comparing;
        };
        QString error;
        const std::optional<RollReport> report =
            RollComparison::run(rollPath_, RollMap::plain(), stopComparing, &error);
        // A cancelled run still returns a report and is told apart by its flag; an empty optional
        // is kept for failures.
        QVERIFY2(report, qPrintable(error));
        QVERIFY(report->cancelled);
        QVERIFY(report->added.isEmpty());
        // Nothing may be reported after the refused stage, so Comparing has to be the last entry.
        QCOMPARE(stages.last(), RollStage::Comparing);
        QCOMPARE(stages.first(), RollStage::Reading);
    }

    void rights_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("may");
        QTest::newRow("clerk with the right to add attorneys") << kClerk << true;
        QTest::newRow("clerk without it") << kReader << false;
        QTest::newRow("user without an ARYSEC row") << "NOBODY" << false;
    }

    void rights() {
        QFETCH(QString, user);
        QFETCH(bool, may);
        QString error;
        QCOMPARE(RollImport::mayRegister(user, &error), may);
        // Lacking the right, or having no row at all, is an ordinary "no" and must not be reported
        // as an error.
        QVERIFY(error.isEmpty());
    }

    // The report as CSV (read back as a roll reader reads CSV) and as PDF (its text).
    // The roll's values reach a spreadsheet through the CSV report: none may start a formula.
    void reportValuesNeverStartAFormula_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "1 MAIN ST"
                               << "1 MAIN ST";
        QTest::newRow("comma") << "SMITH, JO"
                               << "\"SMITH, JO\"";
        // The leading apostrophe makes a spreadsheet take the cell as text. There is no comma or
        // quote in the value, so it is not put in quotes.
        QTest::newRow("formula") << "=CMD|' /C CALC'!A0"
                                 << "'=CMD|' /C CALC'!A0";
        // The apostrophe goes in before the quoting, so it ends up inside the quotes as the first
        // character of the cell.
        QTest::newRow("formula with a comma") << "=HYPERLINK(\"http://x\",\"y\")"
                                              << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        QTest::newRow("plus") << "+1 217"
                              << "'+1 217";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        // Only the first character counts: an equals sign further in is left as it is.
        QTest::newRow("inside") << "A=B"
                                << "A=B";
    }
    void reportValuesNeverStartAFormula() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        const QString path = dir_.filePath(QStringLiteral("formula.csv"));
        QString error;
        // Writes one row with a single cell. The row is not padded to the width of the heading, so
        // the file is exactly the heading and the written value, each ended by CR LF.
        QVERIFY2(RollReportWriter::writeCsv(path, {{value}}, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString header = RollReportWriter::header().join(QLatin1Char(','));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 header + QStringLiteral("\r\n") + written + QStringLiteral("\r\n"));
    }

    // The same write call produces both formats, and the file name's extension is what differs
    // between them.
    void report() {
        const std::optional<RollReport> report = compare();
        QVERIFY(report);
        const QString csvPath = dir_.filePath(QStringLiteral("report.csv"));
        QString error;
        QVERIFY2(RollReportWriter::write(csvPath, *report, &error), qPrintable(error));
        QFile f(csvPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QLatin1String("List,Regis,Line,Name,Field,Registry,Roll\r\n")));
        QVERIFY(text.contains(QStringLiteral("New,%1,").arg(newBase_ + 1)));
        QVERIFY(
            text.contains(QStringLiteral(",Street 1: Street names may not contain commas.\r\n")));
        QVERIFY(text.contains(QStringLiteral(",Status,Active,Suspended\r\n")));
        // Takes off one line end for the heading; what remains must equal the number of rows. This
        // works because none of the values in this roll contains a line break.
        QCOMPARE(text.count(QStringLiteral("\r\n")) - 1, RollReportWriter::rows(*report).size());

        const QString pdfPath = dir_.filePath(QStringLiteral("report.pdf"));
        QVERIFY2(RollReportWriter::write(pdfPath, *report, &error), qPrintable(error));
        QProcess pdftotext;
        // Needs the pdftotext program on the path; the final "-" sends the text to standard
        // output. The wait below fails if the program can't be started or takes longer than a
        // minute.
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(printed.contains(RollReportWriter::title()));
        // Nothing has been registered in this test, so the name already has its registry form in
        // the report itself.
        QVERIFY(printed.contains(QStringLiteral("NEWCOMER, JANE Q")));
        QVERIFY(printed.contains(QStringLiteral("Suspended")));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the class.
ZANTO_DATABASE_WIDGET_TEST_MAIN(RollComparisonTest)
#include "tst_rollcomparison.moc"
