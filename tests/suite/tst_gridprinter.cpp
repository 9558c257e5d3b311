// The suite's grid printer: the hub's result grid printed to a PDF file and read back as text,
// and the recorder that stands in for it.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "suite/GridPrinter.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;

namespace {

// A result grid laid out as the hub's: a row-header column, visible columns, hidden address
// columns; names are "ATTORNEY 001" and so on, streets "HIDDEN STREET n".
void fillHubGrid(VSFlexGrid& grid, int rows) {
    // The three lists below need 13 entries apiece, because the loop reads them by column index up
    // to 12.
    grid.setCols(13);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    const QStringList keys{"",       "LAWRGS", "LAWNUM", "LAWNAM", "LAWST1", "LAWST2", "LAWCTY",
                           "LAWSTA", "LAWZIP", "LAWPHN", "LAWFAX", "LAWADT", "LAWEML"};
    const QStringList captions{"",       "Regis",           "No.",    "Name",   "LAWST1",
                               "LAWST2", "LAWCTY",          "LAWSTA", "LAWZIP", "Phone",
                               "Fax",    "Last\nAppointed", "Email"};
    const QList<int> widths{285, 960, 450, 3795, 960, 960, 960, 960, 960, 1485, 1485, 1125, 1440};
    for (int c = 0; c < 13; ++c) {
        grid.setColKey(c, keys[c]);
        grid.setTextMatrix(0, c, captions[c]);
        grid.setColWidth(c, widths[c]);
        // Columns 4 to 8, LAWST1 to LAWZIP, are hidden but still filled in below, so a printer
        // that ignored the hidden flag would put their text on the page.
        grid.setColHidden(c, c >= 4 && c <= 8);
    }
    // Row 0 is the header, so i is also the grid row: row 7 holds regis 1007 and ATTORNEY 007.
    for (int i = 1; i <= rows; ++i) {
        // Fields are joined by tabs in column order. The empty strings hold the places of the row
        // header and LAWST2; without them the later fields would shift left.
        grid.AddItem(QStringList{QString(), QString::number(1000 + i), QStringLiteral("1"),
                                 QStringLiteral("ATTORNEY %1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("HIDDEN STREET %1").arg(i), QString(),
                                 QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"),
                                 QStringLiteral("62701"), QStringLiteral("(217)555-0100"),
                                 QStringLiteral("(217)555-0199"), QStringLiteral("01/15/2024"),
                                 QStringLiteral("a%1@example.com").arg(i)}
                         .join(QLatin1Char('\t')));
    }
}

// The pages of a PDF file as pdftotext lays them out.
QStringList pdfPages(const QString& file) {
    QProcess process;
    // With -layout the cells of a grid row stay on one text line, which the row patterns rely on;
    // "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A program that cannot start, takes over 30 seconds or exits with an error gives an empty
    // list, which then fails the caller's page count.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // pdftotext ends a page with a form feed, so "A\fB\f" splits into A, B and an empty piece.
    // Dropping that last piece makes the list size the page count.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

}  // namespace

class GridPrinterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString pdf_;

private slots:
    void initTestCase() {
        // The redirections are in place before the first test function runs, so prints go to
        // report.pdf in the temporary directory.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        pdf_ = dir_.filePath(QStringLiteral("report.pdf"));
        qputenv("ZANTO_PRINT_PDF", pdf_.toUtf8());
    }

    // Runs before each test function and data row, so a PDF found afterwards was written by that
    // run. The recorder test's check that no file exists depends on this.
    void init() { QFile::remove(pdf_); }

    void longGridIsPagedWithItsHeader_data() {
        QTest::addColumn<bool>("repeatHeader");
        QTest::newRow("header row on every page") << true;
        QTest::newRow("header row on the first page only") << false;
    }
    void longGridIsPagedWithItsHeader() {
        QFETCH(bool, repeatHeader);
        VSFlexGrid grid;
        fillHubGrid(grid, 150);
        grid.setRowHidden(7, true);  // ATTORNEY 007
        // Replaces the name in row 9 with 13 characters and 80 X's, more than the Name column can
        // show.
        grid.setTextMatrix(9, 3, QStringLiteral("ATTORNEY 009 ") + QString(80, QLatin1Char('X')));
        const QString title = QStringLiteral("PC/TELO Attorney Information CLERK1");

        GridPrinter::create()->PrintGrid(&grid, title, repeatHeader, 1, 720, 720, 720, 720);

        const QStringList pages = pdfPages(pdf_);
        // With three pages or more the loop sees a first page, a middle one and a last one.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int p = 0; p < pages.size(); ++p) {
            const QString& page = pages[p];
            QVERIFY2(page.contains(title), qPrintable(page));
            // The pattern allows just spaces between captions, so they must share a text line.
            // "Last\nAppointed" is broken over two lines and does not appear between Fax and Email
            // here.
            const bool header = page.contains(
                QRegularExpression(QStringLiteral("Regis +No\\. +Name +Phone +Fax +Email")));
            // Page 1 must have the header in both data rows; later pages must have it exactly when
            // repeatHeader is true.
            QCOMPARE(header, repeatHeader || p == 0);
            QVERIFY(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
            QVERIFY(!page.contains(QLatin1String("HIDDEN STREET")));
            QVERIFY(!page.contains(QLatin1String("LAWST1")));
            QVERIFY(!page.contains(QLatin1String("SPRINGFIELD")));
        }
        const QString all = pages.join(QLatin1Char('\n'));
        // Every visible row once, in order, with its cells on one line; the hidden row not.
        for (int i : {1, 8, 9, 100, 150}) {
            // For i = 9 this looks for 1009, 1, ATTORNEY 009, both phone numbers, the date and
            // a9@. The dot does not match a line break, so the row must be on one line, and ".*"
            // takes up what is left of the long name. A count of 1 also rules out a row repeated
            // at a page break.
            QRegularExpression line(QStringLiteral("%1 +1 +ATTORNEY %2.*\\(217\\)555-0100 +"
                                                   "\\(217\\)555-0199 +01/15/2024 +a%3@")
                                        .arg(1000 + i)
                                        .arg(i, 3, 10, QLatin1Char('0'))
                                        .arg(i));
            QCOMPARE(all.count(line), 1);
        }
        QVERIFY(!all.contains(QLatin1String("ATTORNEY 007")));
        // A text wider than its column is cut at the column's edge.
        QVERIFY(!all.contains(QString(80, QLatin1Char('X'))));
    }

    void recorderTakesThePrintersPlace() {
        VSFlexGrid grid;
        fillHubGrid(grid, 2);
        {
            // The hook has to exist before the print call, and the block ends its life before the
            // file check below.
            GridPrinter::TestHook hook;
            GridPrinter::create()->PrintGrid(&grid, QStringLiteral("T"), true, 1, 720, 720, 720,
                                             720);
            QCOMPARE(hook.calls().size(), 1);
            const GridPrinter::Call call = hook.calls().first();
            QCOMPARE(call.grid, &grid);
            QCOMPARE(call.title, QStringLiteral("T"));
            QVERIFY(call.repeatHeaderRows);
            QCOMPARE(call.orientation, 1);
            QCOMPARE(
                QList<int>({call.leftMargin, call.topMargin, call.rightMargin, call.bottomMargin}),
                QList<int>({720, 720, 720, 720}));
            // The header row is recorded too: one header and two attorneys make 3, so rows[1] is
            // the first attorney.
            QCOMPARE(call.rows.size(), 3);
            // Seven of the 13 cells are recorded, joined by tabs: the row header and the five
            // hidden address columns are left out.
            QCOMPARE(call.rows[1], QStringLiteral("1001\t1\tATTORNEY 001\t(217)555-0100\t"
                                                  "(217)555-0199\t01/15/2024\ta1@example.com"));
        }
        QVERIFY(!QFile::exists(pdf_));
    }
};

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GridPrinterTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_gridprinter.moc"
