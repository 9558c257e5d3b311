// The suite's label printer: sheets of address labels read from LAWADR and envelopes, printed to
// a PDF file and read back as text, and the recorder that stands in for it.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "TestDatabase.h"
#include "data/Database.h"
#include "suite/LabelPrinter.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Adds one LAWADR row; a test gives just the fields it cares about. A failed insert marks the test
// as failed but returns from this helper alone, so the caller runs on.
void address(int regis, int number, const QString& name, const QString& street1 = {},
             const QString& street2 = {}, const QString& city = {}, const QString& state = {},
             qint64 zip = 0) {
    // Columns hold empty text, never NULL.
    const auto text = [](const QString& value) {
        // An omitted argument arrives as a null QString, which Qt tells apart from an empty one;
        // this turns the first into the second.
        return value.isNull() ? QStringLiteral("") : value;
    };
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWST2,LAWCTY,"
                       "LAWSTA,LAWZIP) VALUES (?,?,?,?,?,?,?,?)"),
        {regis, number, text(name), text(street1), text(street2), text(city), text(state), zip}));
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A failed start, a timeout or a non-zero exit code gives a null string. The callers see it as
    // text without the expected content.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pdfPages(const QString& file) {
    // Empty output splits into one empty piece, which is removed below, so a failed run gives no
    // pages rather than one blank page.
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The non-empty lines of a page, trimmed.
QStringList textLines(const QString& page) {
    // Spaces inside a line are kept, so labels printed side by side come back as one line such as
    // "FIRST     SECOND".
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

}  // namespace

class LabelPrinterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString pdf_;
    // Records the message boxes for the whole run. It is created in initTestCase() and released in
    // cleanupTestCase().
    std::unique_ptr<MessageBox::TestHook> boxes_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        pdf_ = dir_.filePath(QStringLiteral("labels.pdf"));
        qputenv("ZANTO_PRINT_PDF", pdf_.toUtf8());
        boxes_ = std::make_unique<MessageBox::TestHook>();
    }
    void cleanupTestCase() { boxes_.reset(); }

    void init() {
        // Tests insert the same keys, such as (5,1), so the tables are emptied before each one.
        QVERIFY(TestDatabase::clear());
        QFile::remove(pdf_);
        // The returned list is dropped on purpose: it empties the record, so a test that expects
        // one box does not also count the box left by the test before.
        boxes_->takeShown();
    }

    void oneLabelPerAttorneyOnSheetsOfThirty_data() {
        QTest::addColumn<int>("attorneys");
        QTest::addColumn<QList<int>>("labelsPerPage");
        QTest::newRow("one attorney") << 1 << QList<int>{1};
        QTest::newRow("a full sheet") << 30 << QList<int>{30};
        // The 31st label opens a second sheet, giving 30 and 1; 65 labels give 30, 30 and 5.
        QTest::newRow("one over a sheet") << 31 << QList<int>{30, 1};
        QTest::newRow("two sheets and a part") << 65 << QList<int>{30, 30, 5};
    }
    void oneLabelPerAttorneyOnSheetsOfThirty() {
        QFETCH(int, attorneys);
        QFETCH(QList<int>, labelsPerPage);
        QList<LabelAddress> keys;
        for (int i = 1; i <= attorneys; ++i) {
            address(100 + i, 1, QStringLiteral("ATTORNEY %1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("%1 MAIN ST").arg(i), {}, QStringLiteral("SPRINGFIELD"),
                    QStringLiteral("IL"), 62701);
            // The same regis gets a second address under number 2. The keys ask for number 1, so
            // this text on a page would mean that the address number was ignored.
            address(100 + i, 2, QStringLiteral("SECOND ADDRESS %1").arg(i));
            keys << LabelAddress{100 + i, 1};
        }
        LabelPrinter::create()->PrintLabels(keys);

        const QStringList pages = pdfPages(pdf_);
        QCOMPARE(pages.size(), labelsPerPage.size());
        QList<int> counted;
        for (const QString& page : pages) {
            counted << int(page.count(QRegularExpression(QStringLiteral("ATTORNEY \\d{3}"))));
            // The city line must occur as often as the names just counted on this page, so a label
            // cannot lose its address or be split over two sheets.
            QCOMPARE(page.count(QLatin1String("SPRINGFIELD, IL 62701")), counted.last());
            QVERIFY(!page.contains(QLatin1String("SECOND ADDRESS")));
        }
        QCOMPARE(counted, labelsPerPage);
        // In the order given: across the first row of the sheet, then on.
        QVERIFY(textLines(pages.first()).first().startsWith(QLatin1String("ATTORNEY 001")));
    }

    void labelShowsTheAddressLines_data() {
        QTest::addColumn<QString>("street2");
        QTest::addColumn<qint64>("zip");
        QTest::addColumn<QStringList>("lines");
        // The zip is stored as a number: 627011234 has nine digits and is printed as 62701-1234.
        QTest::newRow("nine-digit zip") << "SUITE 200" << qint64(627011234)
                                        << QStringList{"JANE Q. PUBLIC", "100 MAIN ST", "SUITE 200",
                                                       "SPRINGFIELD, IL 62701-1234"};
        QTest::newRow("empty street 2 is left out")
            << "" << qint64(62701)
            << QStringList{"JANE Q. PUBLIC", "100 MAIN ST", "SPRINGFIELD, IL 62701"};
        // As a number, 06103 loses its zero and is stored as 6103; the label has to pad it back to
        // five digits.
        QTest::newRow("zip with a leading zero")
            << "" << qint64(6103)
            << QStringList{"JANE Q. PUBLIC", "100 MAIN ST", "SPRINGFIELD, IL 06103"};
        // 0 stands for no zip, so the line ends after the state.
        QTest::newRow("zip of 0 is left out")
            << "" << qint64(0) << QStringList{"JANE Q. PUBLIC", "100 MAIN ST", "SPRINGFIELD, IL"};
    }
    void labelShowsTheAddressLines() {
        QFETCH(QString, street2);
        QFETCH(qint64, zip);
        QFETCH(QStringList, lines);
        // Another address under the same regis, so the label comes out right only if both parts of
        // the key are used.
        address(1234, 1, QStringLiteral("SOMEONE ELSE"));
        address(1234, 2, QStringLiteral("JANE Q. PUBLIC"), QStringLiteral("100 MAIN ST"), street2,
                QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"), zip);
        LabelPrinter::create()->PrintLabels({{1234, 2}});
        const QStringList pages = pdfPages(pdf_);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(textLines(pages.first()), lines);
    }

    void missingAttorneyGivesNoLabel() {
        address(5, 1, QStringLiteral("FIRST"));
        address(6, 1, QStringLiteral("SECOND"));
        // Two keys find no row: 999999 is no attorney at all, and attorney 6 has no address 2.
        // Both are passed over without leaving a blank label, so FIRST and SECOND end up next to
        // each other.
        LabelPrinter::create()->PrintLabels({{5, 1}, {999999, 1}, {6, 2}, {6, 1}});
        // Two labels side by side in the first row of the sheet.
        const QStringList lines = textLines(pdfPages(pdf_).join(QString()));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^FIRST +SECOND$")).match(lines.first()).hasMatch(),
            qPrintable(lines.first()));
        // Keys that find nothing are passed over silently as long as another key gives a label.
        QVERIFY(boxes_->shown().isEmpty());

        // The first print left a file. Without this removal the check below would find that one.
        QFile::remove(pdf_);
        // With no address found at all, no file is written and the user is told once.
        LabelPrinter::create()->PrintLabels({{999999, 1}});
        QVERIFY(!QFile::exists(pdf_));
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown().first().text, QStringLiteral("No address found to print."));
    }

    void databaseErrorIsShownAndNothingPrinted() {
        address(5, 1, QStringLiteral("FIRST"));
        // Makes the first statement that the printer runs fail; 0 switches this off again.
        Database::failStatement(1);
        LabelPrinter::create()->PrintLabels({{5, 1}});
        // Switched off before the checks, because a failing check leaves the function at once and
        // init() in this class does not reset it.
        Database::failStatement(0);
        QVERIFY(!QFile::exists(pdf_));
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown().first().title, QStringLiteral("Database Error"));
    }

    void envelopeIsAddressed() {
        // The envelope's text comes from the arguments alone: init() has emptied the table and no
        // address is added. The null second street must not produce a line.
        LabelPrinter::create()->PrintEnvelope(
            QStringLiteral("JANE Q. PUBLIC"), QStringLiteral("100 MAIN ST"), QString(),
            QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"), 627011234);
        const QStringList pages = pdfPages(pdf_);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(textLines(pages.first()),
                 QStringList({"JANE Q. PUBLIC", "100 MAIN ST", "SPRINGFIELD, IL 62701-1234"}));
        // A #10 envelope: 9.5" x 4.125" lying on its long side.
        const QString info = run(QStringLiteral("pdfinfo"), {pdf_});
        // PDF sizes are in points, 72 to the inch: 9.5 x 72 = 684 and 4.125 x 72 = 297.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +684 x 297 pts"))),
                 qPrintable(info));
    }

    void recorderTakesThePrintersPlace() {
        address(5, 1, QStringLiteral("FIRST"));
        // While this hook lives, both kinds of print are added to one list in the order of the
        // calls, told apart by kind.
        LabelPrinter::TestHook hook;
        Database::failStatement(1);  // a statement run would fail: none must run
        LabelPrinter::create()->PrintLabels({{5, 1}});
        LabelPrinter::create()->PrintEnvelope(QStringLiteral("N"), QStringLiteral("S1"),
                                              QStringLiteral("S2"), QStringLiteral("C"),
                                              QStringLiteral("ST"), 0);
        // The test's own query is not hit by the failure that is still set, and finds the one row
        // added above.
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWNAM FROM LEXLIB.LAWADR")).size(), 1);
        Database::failStatement(0);
        QVERIFY(!QFile::exists(pdf_));
        QCOMPARE(hook.calls().size(), 2);
        QCOMPARE(hook.calls()[0].kind, QStringLiteral("Labels"));
        QCOMPARE(hook.calls()[0].addresses.size(), 1);
        // The recorder keeps the key as it was passed, not the address it leads to, which is why
        // no statement is needed.
        QCOMPARE(hook.calls()[0].addresses[0].Regis, 5);
        QCOMPARE(hook.calls()[0].addresses[0].AddressNo, qint16(1));
        const LabelPrinter::Call envelope = hook.calls()[1];
        QCOMPARE(envelope.kind, QStringLiteral("Envelope"));
        QCOMPARE(QStringList({envelope.name, envelope.street1, envelope.street2, envelope.city,
                              envelope.state}),
                 QStringList({"N", "S1", "S2", "C", "ST"}));
        QCOMPARE(envelope.zip, 0);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(LabelPrinterTest)
#include "tst_labelprinter.moc"
