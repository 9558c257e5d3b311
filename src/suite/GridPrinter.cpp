/*
 * Prints the visible part of a grid as a paged report, on a printer or into a PDF file.
 * GridPrinter::create hands out the real printer, or a recording one while a recorder is installed
 * by TestHook. The real one prepares the page, lets ChoosePrinter settle where the output goes,
 * and leaves measuring, paging and painting to Render. Both pick their rows and columns through
 * printedRows and printedColumns, so a recorded call holds the cells a printed report would show.
 */
#include "GridPrinter.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "core/settings/SettingsKeys.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

constexpr double kTwipsPerInch = 1440.0;

struct Recorder {
    QList<GridPrinter::Call> calls;
};

// Returns the pointer by reference, so that TestHook can install and remove the recorder through
// it. Null means that nothing is being recorded.
Recorder*& installedRecorder() {
    static Recorder* recorder = nullptr;
    return recorder;
}

// The columns and rows a report shows: the visible ones, leaving out columns without any text
// (the empty row-header column).
std::vector<int> printedColumns(const VSFlexGrid& grid) {
    std::vector<int> cols;
    for (int c = 0; c < grid.Cols(); ++c) {
        if (grid.ColHidden(c))
            continue;
        bool hasText = false;
        // Heading rows count as well, so a column with a caption but no data is still printed.
        // Text in hidden rows does not count.
        for (int r = 0; r < grid.Rows() && !hasText; ++r)
            hasText = !grid.RowHidden(r) && !grid.TextMatrix(r, c).trimmed().isEmpty();
        if (hasText)
            cols.push_back(c);
    }
    return cols;
}

// Takes the rows from "from" up to but not including "to"; Render calls it once for the heading
// rows and once for the data rows.
std::vector<int> printedRows(const VSFlexGrid& grid, int from, int to) {
    std::vector<int> rows;
    for (int r = from; r < to; ++r) {
        if (!grid.RowHidden(r))
            rows.push_back(r);
    }
    return rows;
}

// Prints nothing: it notes the arguments of the call and the text of the shown cells, one
// tab-separated string per row, heading rows included.
class RecordingGridPrinter : public GridPrinter {
public:
    void PrintGrid(VSFlexGrid* Grid, const QString& Title, bool RepeatHeaderRows, int Orientation,
                   int LeftMargin, int TopMargin, int RightMargin, int BottomMargin) override {
        Call call{Grid,      Title,       RepeatHeaderRows, Orientation, LeftMargin,
                  TopMargin, RightMargin, BottomMargin,     {}};
        // A call without a grid is still recorded, with no rows.
        if (Grid) {
            const std::vector<int> cols = printedColumns(*Grid);
            for (int r : printedRows(*Grid, 0, Grid->Rows())) {
                QStringList cells;
                for (int c : cols)
                    cells << Grid->TextMatrix(r, c);
                call.rows << cells.join(QLatin1Char('\t'));
            }
        }
        // The recorder may have been removed since this printer was created; the call is then
        // dropped.
        if (installedRecorder())
            installedRecorder()->calls << call;
    }
};

// Horizontal placement of a cell's text from the column's alignment; general alignment puts
// numbers right and other text left.
Qt::Alignment cellAlignment(int alignment, const QString& text) {
    switch (alignment) {
        case VSFlexGrid::AlignLeftTop:
        case VSFlexGrid::AlignLeftCenter:
        case VSFlexGrid::AlignLeftBottom:
            return Qt::AlignLeft;
        case VSFlexGrid::AlignCenterTop:
        case VSFlexGrid::AlignCenterCenter:
        case VSFlexGrid::AlignCenterBottom:
            return Qt::AlignHCenter;
        case VSFlexGrid::AlignRightTop:
        case VSFlexGrid::AlignRightCenter:
        case VSFlexGrid::AlignRightBottom:
            return Qt::AlignRight;
        default: {
            bool number = false;
            // The conversion follows the C locale: "12.5" is a number and goes right, while
            // "1,234" with its separator, and an empty text, go left.
            text.trimmed().toDouble(&number);
            return number ? Qt::AlignRight : Qt::AlignLeft;
        }
    }
}

}  // namespace

GridPrinter::~GridPrinter() = default;

// The choice is made here, once: a recorder installed later does not change a printer already
// handed out.
std::unique_ptr<GridPrinter> GridPrinter::create(QWidget* parent) {
    if (installedRecorder())
        return std::make_unique<RecordingGridPrinter>();
    return std::make_unique<QPrinterGridPrinter>(parent);
}

GridPrinter::TestHook::TestHook() {
    // There is one recorder at a time; a new hook releases the one before and starts with an empty
    // list.
    delete installedRecorder();
    installedRecorder() = new Recorder;
}

GridPrinter::TestHook::~TestHook() {
    delete installedRecorder();
    // Back to null, so that create returns the real printer again.
    installedRecorder() = nullptr;
}

// The reference points into the recorder and ends with it, so it must not be kept beyond the
// hook's life.
const QList<GridPrinter::Call>& GridPrinter::TestHook::calls() const {
    return installedRecorder()->calls;
}

void GridPrinter::TestHook::clear() {
    installedRecorder()->calls.clear();
}

// The environment variable goes before the stored setting. An empty result means that no file is
// set and the clerk is asked for a printer.
QString PrintPdfFile() {
    const QString fromEnvironment = qEnvironmentVariable("ZANTO_PRINT_PDF");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(QLatin1String(settings::kPrintSection));
    return settings::kPrintPdf.read(settings);
}

// Returns false only when the clerk leaves the print dialog without accepting; with a PDF file
// set, no dialog appears.
bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
    const QString pdf = PrintPdfFile();
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    // The dialog works on the caller's printer, so what the clerk changes there applies to the
    // report.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QPrinterGridPrinter::QPrinterGridPrinter(QWidget* parent) : parent_(parent) {}

void QPrinterGridPrinter::PrintGrid(VSFlexGrid* Grid, const QString& Title, bool RepeatHeaderRows,
                                    int Orientation, int LeftMargin, int TopMargin, int RightMargin,
                                    int BottomMargin) {
    if (!Grid)
        return;
    // The dialog and the message box need a window to belong to; without a parent it is the grid's
    // own.
    QWidget* owner = parent_ ? parent_ : Grid->window();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Title);
    // Page size and orientation are set before the dialog opens, so that it starts from them.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(Orientation == Landscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
    if (!ChoosePrinter(printer, owner))
        return;
    // Render reports at least one page once painting has begun, even for a grid without data, so 0
    // means that it could not start.
    if (Render(printer, Grid, Title, RepeatHeaderRows, LeftMargin, TopMargin, RightMargin,
               BottomMargin) == 0) {
        MessageBox::show(owner, QStringLiteral("The report could not be printed."),
                         QStringLiteral("Print"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Critical);
    }
}

// Works in the printer's pixels: it measures fonts and columns, divides the rows into pages and
// only then paints. Returns the number of pages, or 0 without a grid or when the painter cannot
// begin.
int QPrinterGridPrinter::Render(QPrinter& printer, VSFlexGrid* Grid, const QString& Title,
                                bool RepeatHeaderRows, int LeftMargin, int TopMargin,
                                int RightMargin, int BottomMargin) {
    if (!Grid)
        return 0;
    // 720 twips make half an inch; a negative margin counts as none.
    const auto inches = [](int twips) { return std::max(0, twips) / kTwipsPerInch; };
    // With full page off, the painter's origin is the corner inside the margins, which is why the
    // drawing area below starts at 0, 0. The margins have to be set before that area is measured.
    printer.setFullPage(false);
    printer.setPageMargins(
        QMarginsF(inches(LeftMargin), inches(TopMargin), inches(RightMargin), inches(BottomMargin)),
        QPageLayout::Inch);

    QPainter painter;
    if (!painter.begin(&printer))
        return 0;

    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());

    const std::vector<int> cols = printedColumns(*Grid);
    // Keeps the heading rows within the grid when it has fewer rows than its fixed count.
    const int fixedRows = std::min(Grid->FixedRows(), Grid->Rows());
    const std::vector<int> headerRows = printedRows(*Grid, 0, fixedRows);
    const std::vector<int> dataRows = printedRows(*Grid, fixedRows, Grid->Rows());

    // Column widths are twips on the screen, where the grid's text is about 8 points: the report
    // keeps that size while the columns fit the page, and shrinks text and columns together when
    // they do not. The columns always fill the page width.
    double gridInches = 0;
    for (int c : cols)
        gridInches += std::max(1, Grid->ColWidth(c)) / kTwipsPerInch;
    const double pageInches = area.width() / printer.resolution();
    // A grid 10 inches wide on 7.5 inches of paper gives 0.75, and so a body text of 6 points
    // instead of 8. A narrower grid keeps its text size.
    const double scale = gridInches > pageInches ? pageInches / gridInches : 1.0;

    QFont bodyFont(QStringLiteral("DejaVu Sans"));
    // Below 5 points the text shrinks no further; what does not fit its column is then cut with an
    // ellipsis.
    bodyFont.setPointSizeF(std::max(5.0, 8.0 * scale));
    // No ligatures: text copied from the report ("fi" in an e-mail address) stays plain.
    bodyFont.setStyleStrategy(QFont::PreferNoShaping);
    QFont headerFont = bodyFont;
    headerFont.setBold(true);
    QFont titleFont = bodyFont;
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    QFont footerFont = bodyFont;
    footerFont.setPointSize(8);

    painter.setFont(bodyFont);
    // Measured for the printer, not the screen, so that the heights are in the same pixels as the
    // page.
    const QFontMetricsF body(painter.font(), &printer);
    const QFontMetricsF title(titleFont, &printer);
    const QFontMetricsF footer(footerFont, &printer);
    const double pad = body.averageCharWidth() * 0.6;
    const double rowHeight = body.height() * 1.35;
    const double titleHeight = title.height() * 1.6;
    const double footerHeight = footer.height() * 1.8;

    // Columns share the width in proportion to their widths on the screen.
    std::vector<double> colX{0.0};
    {
        double total = 0;
        for (int c : cols)
            total += std::max(1, Grid->ColWidth(c));
        // Column i reaches from colX[i] to colX[i + 1], so the list has one entry more than there
        // are columns. Widths of 1200 and 3600 on an area of 4000 give 0, 1000 and 4000.
        for (int c : cols)
            colX.push_back(colX.back() + area.width() * std::max(1, Grid->ColWidth(c)) / total);
    }

    // A header row is as tall as its cell with the most lines.
    std::vector<double> headerHeights;
    double headerHeight = 0;
    for (int r : headerRows) {
        int lines = 1;
        // A text with one line break counts as two lines and makes the row one body line taller.
        for (int c : cols)
            lines = std::max<int>(lines, int(Grid->TextMatrix(r, c).count(QLatin1Char('\n'))) + 1);
        headerHeights.push_back(rowHeight + body.height() * (lines - 1));
        headerHeight += headerHeights.back();
    }

    // Pagination: the rows that fit under the title (and the header rows) of each page.
    const double bodyTop = titleHeight;
    const double bodyBottom = area.height() - footerHeight;
    std::vector<std::pair<size_t, size_t>> pages;  // [first, last) of dataRows
    {
        // The loop runs at least once, so a grid without data rows still gets a page with its
        // title and headings.
        size_t next = 0;
        do {
            const bool withHeader = pages.empty() || RepeatHeaderRows;
            const double room = bodyBottom - bodyTop - (withHeader ? headerHeight : 0);
            // At least one row per page, so the loop moves on even when the room is less than a
            // row. With room for 1000 and rows of 48, 20 fit: 45 rows become 0 to 20, 20 to 40 and
            // 40 to 45, the end not included.
            const size_t fit = std::max<size_t>(1, size_t(room / rowHeight));
            const size_t last = std::min(dataRows.size(), next + fit);
            pages.emplace_back(next, last);
            next = last;
        } while (next < dataRows.size());
    }

    const QColor rule(0xB0, 0xB0, 0xB0);
    const QColor headerBack(0xE8, 0xE8, 0xE8);
    // Taken once, so all pages carry the same time.
    const QString printedAt =
        QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);

    const auto drawCells = [&](int row, double top, double height, const QFont& font) {
        painter.setFont(font);
        const QFontMetricsF metrics(font, &printer);
        for (size_t i = 0; i < cols.size(); ++i) {
            const QRectF cell(colX[i], top, colX[i + 1] - colX[i], height);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            QStringList lines = Grid->TextMatrix(row, cols[i]).split(QLatin1Char('\n'));
            // A row of normal height has room for one line, so line breaks become blanks; taller
            // heading rows keep their lines.
            if (height <= rowHeight)
                lines = QStringList{lines.join(QLatin1Char(' '))};
            // Judged on the whole text of the cell, so its lines all stand on the same side.
            const Qt::Alignment horizontal =
                cellAlignment(Grid->ColAlignment(cols[i]), lines.join(QLatin1Char(' ')));
            const double lineHeight = metrics.height();
            // Centres the lines as a block in the height of the row.
            double y = top + (height - lineHeight * lines.size()) / 2;
            painter.save();
            // Keeps the text inside its cell; the save and restore around it stop the clip from
            // reaching the next one.
            painter.setClipRect(cell);
            for (const QString& line : lines) {
                const QString shown = metrics.elidedText(line, Qt::ElideRight, inner.width());
                painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight),
                                 horizontal | Qt::AlignVCenter, shown);
                y += lineHeight;
            }
            painter.restore();
        }
    };

    for (size_t p = 0; p < pages.size(); ++p) {
        // The printer begins with a page open, so a new one is needed only between pages.
        if (p > 0)
            printer.newPage();
        painter.setPen(Qt::black);

        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                         Title);

        double y = bodyTop;
        // Has to agree with withHeader in the pagination; otherwise the rows would not fit the
        // room counted for them.
        if (p == 0 || RepeatHeaderRows) {
            for (size_t h = 0; h < headerRows.size(); ++h) {
                painter.fillRect(QRectF(0, y, colX.back(), headerHeights[h]), headerBack);
                drawCells(headerRows[h], y, headerHeights[h], headerFont);
                y += headerHeights[h];
            }
            // As thick as one pixel at 96 dots per inch: 12.5 printer pixels at a resolution of
            // 1200.
            painter.setPen(QPen(Qt::black, printer.resolution() / 96.0));
            painter.drawLine(QPointF(0, y), QPointF(colX.back(), y));
            painter.setPen(Qt::black);
        }
        for (size_t i = pages[p].first; i < pages[p].second; ++i) {
            // Subtotal rows stand out in the bold heading font.
            drawCells(dataRows[i], y, rowHeight,
                      Grid->IsSubtotal(dataRows[i]) ? headerFont : bodyFont);
            y += rowHeight;
            // Width 0 is Qt's thinnest line, one device pixel at any resolution. Black is set
            // again afterwards because text is drawn with the same pen.
            painter.setPen(QPen(rule, 0));
            painter.drawLine(QPointF(0, y), QPointF(colX.back(), y));
            painter.setPen(Qt::black);
        }

        painter.setFont(footerFont);
        // Lies in the strip that bodyBottom kept free of rows.
        const QRectF foot(0, area.height() - footer.height(), area.width(), footer.height());
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, printedAt);
        // The total is known here because the paging was finished before any painting.
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()));
    }
    // Ends the print job before the page count is returned.
    painter.end();
    return int(pages.size());
}

}  // namespace zanto
