/*
 * Flattens a comparison into rows of text cells and writes them out as CSV or PDF. write() builds
 * the rows once through rows() and hands that list to writeCsv() or writePdf(), so the two formats
 * cannot differ in content. CSV cells pass through csvValue() on their way out; for the PDF,
 * fillGrid() puts the same cells into a grid, which the grid printer then renders. Both writers
 * report failure as false, with a text in *error unless error is null.
 */
#include "RollReportWriter.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QSaveFile>

#include "suite/GridPrinter.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

// A CSV value: quoted when it holds a comma, a quote or a line break (quotes doubled). The roll's
// values come from outside and the report is opened in spreadsheets, which take a cell that
// starts with "=", "+", "-", "@", a tab or a carriage return for a formula (one that can run a
// command): such a value is written after an apostrophe, which the spreadsheet shows as text.
QString csvValue(const QString& given) {
    // Only the first character decides: "-5" becomes "'-5", while "A-5" stays as it is. The empty
    // test has to come first, as front() needs a character.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const QString value = !given.isEmpty() && formulaStarts.contains(given.front())
                              ? QLatin1Char('\'') + given
                              : given;
    // Tested after the apostrophe is added, so a value can get both: =A1,B1 is written as
    // "'=A1,B1" inside quotes.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // The inner quotes are doubled before the outer pair goes on; the other way round the
    // enclosing quotes would be doubled too.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// 0 and below give an empty cell, so a number that is not known does not show as "0".
QString number(qint64 value) {
    return value > 0 ? QString::number(value) : QString();
}

}  // namespace

QString RollReportWriter::title() {
    return QStringLiteral("Comparison with the Bar Roll");
}

QStringList RollReportWriter::header() {
    return {QStringLiteral("List"), QStringLiteral("Regis"), QStringLiteral("Line"),
            QStringLiteral("Name"), QStringLiteral("Field"), QStringLiteral("Registry"),
            QStringLiteral("Roll")};
}

QList<QStringList> RollReportWriter::rows(const RollReport& report,
                                          const QList<RollImport::Result>& registered) {
    // Each row needs its seven cells in the order of header(). An empty QString() holds the place
    // of a column with nothing to say; leaving it out would shift the later cells to the left.
    QList<QStringList> rows;
    // One row per difference: an attorney with three differing fields takes three rows, with
    // regis, line and name repeated, and one without differences takes none.
    for (const RollChange& c : report.changed)
        for (const RollDifference& d : c.differences)
            rows.append({QStringLiteral("Changed"), number(c.regis), number(c.line), c.registryName,
                         d.field, d.registry, d.roll});
    for (const RollEntry& e : report.added)
        rows.append({QStringLiteral("New"), number(e.regis), number(e.line), e.name, QString(),
                     QString(), e.addressLine()});
    // The Line cell stays empty because the roll has no line for these; the registry's status
    // stands against "Not on the roll".
    for (const RollMissing& m : report.missing)
        rows.append({QStringLiteral("Missing"), number(m.regis), QString(), m.name,
                     QStringLiteral("Status"),
                     m.active ? QStringLiteral("Active") : QStringLiteral("Not active"),
                     QStringLiteral("Not on the roll")});
    // The regis goes in as the text it is, without number(), so a refused value can be read in the
    // report as it was given.
    for (const RollRefusal& r : report.refused)
        rows.append({QStringLiteral("Refused"), r.regis, number(r.line), r.name, QString(),
                     QString(), r.reason});
    for (const RollImport::Result& r : registered)
        rows.append(
            {r.registered() ? QStringLiteral("Registered") : QStringLiteral("Not registered"),
             number(r.regis), number(r.line), r.name, QString(), QString(), r.text()});
    return rows;
}

bool RollReportWriter::write(const QString& path, const RollReport& report, QString* error,
                             const QList<RollImport::Result>& registered) {
    const QList<QStringList> r = rows(report, registered);
    // The case of the ending does not matter: "Roll.PDF" gives a PDF, "roll.pdf.txt" a CSV file.
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return writePdf(path, title(), r, error);
    return writeCsv(path, r, error);
}

bool RollReportWriter::writeCsv(const QString& path, const QList<QStringList>& rows,
                                QString* error) {
    // QSaveFile writes to a temporary file and replaces path only in commit(), so an earlier
    // report stays whole when this one fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error =
                QStringLiteral("The report %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    const auto line = [](const QStringList& values) {
        QStringList out;
        for (const QString& v : values)
            out << csvValue(v);
        return (out.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
    };
    // The results of the single writes need no check: QSaveFile remembers a write error, and
    // commit() then fails.
    file.write(line(header()));
    for (const QStringList& r : rows)
        file.write(line(r));
    if (!file.commit()) {
        if (error)
            *error =
                QStringLiteral("The report %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void RollReportWriter::fillGrid(VSFlexGrid* grid, const QList<QStringList>& rows,
                                const QHash<QString, int>& widths) {
    const QStringList h = header();
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setCols(int(h.size()));
    // One row more than the data, for the header: 10 rows make 11 grid rows, and data row 0 goes
    // to grid row 1.
    grid->setRows(1 + int(rows.size()));
    for (int c = 0; c < h.size(); ++c) {
        grid->setTextMatrix(0, c, h.at(c));
        // Widths are found by the header's text, so a column renamed in header() but not in
        // writePdf() falls back to 1500.
        grid->setColWidth(c, widths.value(h.at(c), 1500));
    }
    // Bounded by the row and by the header: a short row leaves its last cells unset, and cells
    // beyond the last column are dropped.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size() && c < h.size(); ++c)
            grid->setTextMatrix(r + 1, c, rows.at(r).at(c));
}

bool RollReportWriter::writePdf(const QString& path, const QString& title,
                                const QList<QStringList>& rows, QString* error) {
    // The report is laid out as the grid printer lays out the suite's grids.
    VSFlexGrid grid;
    // The widths add up to 13400 twips, about 9.3 inches, on a landscape Letter page 11 inches
    // wide. Widening one column means taking from another.
    fillGrid(&grid, rows,
             {{QStringLiteral("List"), 1100},
              {QStringLiteral("Regis"), 1100},
              {QStringLiteral("Line"), 600},
              {QStringLiteral("Name"), 2800},
              {QStringLiteral("Field"), 1000},
              {QStringLiteral("Registry"), 3400},
              {QStringLiteral("Roll"), 3400}});

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (QPrinterGridPrinter::Render(printer, &grid, title, true, 720, 720, 720, 720) == 0 ||
        !QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("The report %1 cannot be written.").arg(path);
        return false;
    }
    return true;
}

}  // namespace zanto
