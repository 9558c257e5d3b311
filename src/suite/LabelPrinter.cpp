/*
 * Prints an address on an envelope or many on sheets of labels, or records the calls while a test
 * hook is in place. create() picks between the two by one process-wide recorder pointer, which
 * TestHook sets and clears. An envelope goes from its fields through AddressLines straight to
 * RenderEnvelope; labels are first all read from the database, then the printer is chosen, then
 * RenderLabels paints them. Both renderers measure in inches from the paper's corner, scale by the
 * printer's resolution and return a page count, where 0 makes the caller show an error.
 */
#include "LabelPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include "GridPrinter.h"
#include "core/suite/LabelStatements.h"
#include "data/clsAS400Query.h"
#include "ui/forms/MessageBox.h"

namespace zanto {

namespace {

struct Recorder {
    QList<LabelPrinter::Call> calls;
};

// Returns a reference to the pointer itself, so that TestHook can replace or clear it through the
// call. Null means that no hook is alive and create() gives the real printer.
Recorder*& installedRecorder() {
    static Recorder* recorder = nullptr;
    return recorder;
}

class RecordingLabelPrinter : public LabelPrinter {
public:
    void PrintEnvelope(const QString& Name, const QString& Street1, const QString& Street2,
                       const QString& City, const QString& State, qint32 Zip) override {
        Call call;
        call.kind = QStringLiteral("Envelope");
        call.name = Name;
        call.street1 = Street1;
        call.street2 = Street2;
        call.city = City;
        call.state = State;
        call.zip = Zip;
        // A recording printer may outlive the hook that was alive when it was created; its calls
        // are then dropped.
        if (installedRecorder())
            installedRecorder()->calls << call;
    }
    void PrintLabels(const QList<LabelAddress>& Addresses) override {
        Call call;
        call.kind = QStringLiteral("Labels");
        call.addresses = Addresses;
        if (installedRecorder())
            installedRecorder()->calls << call;
    }
};

// Avery 5160 address labels on a letter sheet, in inches.
constexpr int kLabelColumns = 3;
constexpr int kLabelRows = 10;
constexpr double kLabelWidth = 2.625;
constexpr double kLabelHeight = 1.0;
// The sheet adds up to 8.5" x 11": across 2 x 0.1875 + 3 x 2.625 + 2 x 0.125, down 2 x 0.5 + 10 x
// 1. There is a gap between columns but none between rows, so a change to one of these numbers
// shifts the labels against the die cuts.
constexpr double kSheetTop = 0.5;
constexpr double kSheetLeft = 0.1875;
constexpr double kColumnGap = 0.125;
constexpr double kLabelPadding = 0.15;

// #10 envelope (9.5" x 4.125" lying on its long side): the delivery address starts 4" from the
// left edge and 2" from the top, clear of the stamp corner and the bar code strip at the bottom.
constexpr double kEnvelopeAddressLeft = 4.0;
constexpr double kEnvelopeAddressTop = 2.0;

// Drops trailing white space only; leading blanks stay here and go later, when AddressLines trims
// both ends.
QString trimmedEnd(const QVariant& value) {
    QString text = value.toString();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Draws one address line in rect: in the painter's font when it fits, else in a smaller one
// (down to 7 points), and cut with "..." only when even that is too wide.
void drawAddressLine(QPainter& painter, QPrinter& printer, const QRectF& rect,
                     const QString& line) {
    const QFont base = painter.font();
    QFont font = base;
    while (QFontMetricsF(font, &printer).horizontalAdvance(line) > rect.width() &&
           font.pointSizeF() > 7.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font, &printer).elidedText(line, Qt::ElideRight, rect.width()));
    // Puts the full size back, so that one long line does not make the lines after it small too.
    painter.setFont(base);
}

}  // namespace

LabelPrinter::~LabelPrinter() = default;

std::unique_ptr<LabelPrinter> LabelPrinter::create(QWidget* parent) {
    if (installedRecorder())
        return std::make_unique<RecordingLabelPrinter>();
    return std::make_unique<QPrinterLabelPrinter>(parent);
}

// One hook at a time: a second one discards the recorder of the first with its calls, and
// whichever hook ends first removes the recorder for both.
LabelPrinter::TestHook::TestHook() {
    delete installedRecorder();
    installedRecorder() = new Recorder;
}

LabelPrinter::TestHook::~TestHook() {
    delete installedRecorder();
    installedRecorder() = nullptr;
}

// The reference points into the recorder, so it ends with the hook. The recorder must exist: there
// is no null check here or in clear().
const QList<LabelPrinter::Call>& LabelPrinter::TestHook::calls() const {
    return installedRecorder()->calls;
}

void LabelPrinter::TestHook::clear() {
    installedRecorder()->calls.clear();
}

// Leading zeros lost in the stored number come back by padding: 1234 gives "01234" and 606011234
// gives "60601-1234". Anything above 99999 is taken as nine digits, so 21341234 becomes
// "02134-1234". Negative numbers give an empty text like 0.
QString LabelPrinter::FormatZip(qint64 Zip) {
    if (Zip <= 0)
        return QString();
    if (Zip <= 99999)
        return QStringLiteral("%1").arg(Zip, 5, 10, QLatin1Char('0'));
    const QString digits = QStringLiteral("%1").arg(Zip, 9, 10, QLatin1Char('0'));
    return digits.left(5) + QLatin1Char('-') + digits.mid(5);
}

QStringList LabelPrinter::AddressLines(const QString& Name, const QString& Street1,
                                       const QString& Street2, const QString& City,
                                       const QString& State, qint32 Zip) {
    // The last line is built up so that a separator appears only between two parts that are there:
    // "ALBANY", "NY" and 12207 give "ALBANY, NY 12207", without a city "NY 12207", and with none
    // of the three an empty text that is left out below.
    QString last = City.trimmed();
    const QString state = State.trimmed();
    if (!state.isEmpty())
        last = last.isEmpty() ? state : last + QStringLiteral(", ") + state;
    const QString zip = FormatZip(Zip);
    if (!zip.isEmpty())
        last = last.isEmpty() ? zip : last + QLatin1Char(' ') + zip;

    QStringList lines;
    for (const QString& line : {Name.trimmed(), Street1.trimmed(), Street2.trimmed(), last}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QPrinterLabelPrinter::QPrinterLabelPrinter(QWidget* parent) : parent_(parent) {}

void QPrinterLabelPrinter::PrintEnvelope(const QString& Name, const QString& Street1,
                                         const QString& Street2, const QString& City,
                                         const QString& State, qint32 Zip) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Envelope"));
    printer.setPageSize(QPageSize(QPageSize::Envelope10));
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!ChoosePrinter(printer, parent_))
        return;
    if (RenderEnvelope(printer, AddressLines(Name, Street1, Street2, City, State, Zip)) == 0)
        MessageBox::show(parent_, QStringLiteral("The envelope could not be printed."),
                         QStringLiteral("Print"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Critical);
}

void QPrinterLabelPrinter::PrintLabels(const QList<LabelAddress>& Addresses) {
    // All addresses are read before a printer is chosen, so a database error or an empty result
    // ends the job before the dialog opens and before a page is begun.
    QList<QStringList> labels;
    {
        clsAS400Query query;
        query.setPrepared(true);
        bool failed = false;
        // Errors arrive through a signal, so this flag is how the loop learns that Execute failed.
        // It lives in the same block as the query that refers to it.
        QObject::connect(&query, &clsAS400Query::Error, &query,
                         [&failed](qint32&, QString&) { failed = true; });
        for (const LabelAddress& address : Addresses) {
            query.Execute(LabelStatements::LabelAddress(), {address.Regis, address.AddressNo});
            // The first error gives up the whole job, including the labels already read, rather
            // than printing a partial set.
            if (failed) {
                query.ShowError(parent_);
                return;
            }
            // No row adds no label, and several rows add one each. A row whose fields are all
            // blank still adds an empty entry, which takes up a position on the sheet.
            for (; !query.EOF(); query.MoveNext()) {
                labels << AddressLines(
                    trimmedEnd(query.FieldValue(QStringLiteral("LAWNAM"))),
                    trimmedEnd(query.FieldValue(QStringLiteral("LAWST1"))),
                    trimmedEnd(query.FieldValue(QStringLiteral("LAWST2"))),
                    trimmedEnd(query.FieldValue(QStringLiteral("LAWCTY"))),
                    trimmedEnd(query.FieldValue(QStringLiteral("LAWSTA"))),
                    qint32(query.FieldValue(QStringLiteral("LAWZIP")).toLongLong()));
            }
            query.CloseQuery();
        }
    }
    if (labels.isEmpty()) {
        MessageBox::show(parent_, QStringLiteral("No address found to print."),
                         QStringLiteral("Labels"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Information);
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Labels"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!ChoosePrinter(printer, parent_))
        return;
    if (RenderLabels(printer, labels) == 0)
        MessageBox::show(parent_, QStringLiteral("The labels could not be printed."),
                         QStringLiteral("Print"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Critical);
}

int QPrinterLabelPrinter::RenderEnvelope(QPrinter& printer, const QStringList& lines) {
    // Full page puts the origin at the paper's corner instead of inside the printer's margins; the
    // inch positions below depend on it.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    // The page rectangle in device pixels: its origin is the paper's corner.
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double left = kEnvelopeAddressLeft * dpi;
    // What is left to the right of the address, less a quarter inch at the edge: 9.5 - 4 - 0.25 =
    // 5.25 inches on this envelope. Longer lines are shrunk or cut by drawAddressLine.
    const double width = paper.width() - left - 0.25 * dpi;
    double y = kEnvelopeAddressTop * dpi;
    for (const QString& line : lines) {
        drawAddressLine(painter, printer, QRectF(left, y, width, metrics.height()), line);
        y += metrics.height() * 1.1;
    }
    painter.end();
    return 1;
}

// Fills the sheets in list order and returns the number of sheets. An empty list returns 0, the
// same as a printer that cannot be started, so PrintLabels deals with that case beforehand.
int QPrinterLabelPrinter::RenderLabels(QPrinter& printer, const QList<QStringList>& labels) {
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.height() * 1.05;
    const double textWidth = (kLabelWidth - 2 * kLabelPadding) * dpi;
    constexpr int perSheet = kLabelColumns * kLabelRows;

    int pages = 0;
    for (int i = 0; i < labels.size(); ++i) {
        const int onSheet = i % perSheet;
        // Position 0 starts a sheet: labels 0, 30, 60 and so on. The painter's begin already
        // opened the first page, so newPage is called from the second sheet on; calling it for the
        // first would leave a blank page in front.
        if (onSheet == 0) {
            if (pages > 0)
                printer.newPage();
            ++pages;
        }
        // Across the sheet first, then down, as the sheets are read.
        const int column = onSheet % kLabelColumns;
        // Label 34 is position 4 on the second sheet, so column 1 and row 1: its left edge is
        // 0.1875 + 2.75 = 2.9375" and its top 0.5 + 1 = 1.5".
        const int row = onSheet / kLabelColumns;
        const double left = (kSheetLeft + column * (kLabelWidth + kColumnGap)) * dpi;
        const double top = (kSheetTop + row * kLabelHeight) * dpi;
        const QStringList& lines = labels.at(i);
        // Only whole lines that fit in the label's one inch are drawn; further ones are dropped
        // from the end, so that they cannot run into the label below.
        const int shown = std::min<int>(int(lines.size()), int(kLabelHeight * dpi / lineHeight));
        // Centres the block vertically: four lines of 0.17" leave 0.32", so the first starts 0.16"
        // below the label's top.
        double y = top + (kLabelHeight * dpi - lineHeight * shown) / 2;
        for (int l = 0; l < shown; ++l) {
            drawAddressLine(painter, printer,
                            QRectF(left + kLabelPadding * dpi, y, textWidth, lineHeight),
                            lines.at(l));
            y += lineHeight;
        }
    }
    painter.end();
    return pages;
}

}  // namespace zanto
