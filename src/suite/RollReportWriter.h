#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/roll/RollImport.h"
#include "core/roll/RollReport.h"

namespace zanto {

class VSFlexGrid;

// The report of a comparison with the bar's roll (and of a registration of its new attorneys),
// as a CSV file or as a PDF printed like the suite's other reports (the grid printer's layout).
// Both carry the same rows: one per new, missing or refused attorney and one per field that
// differs, under the columns of header().
class RollReportWriter {
public:
    // "List", "Regis", "Line", "Name", "Field", "Registry", "Roll"
    static QStringList header();
    // The report's rows, each under header(): the changed attorneys' differences, then the new,
    // the missing and the refused rows (List "Changed", "New", "Missing", "Refused"), then, when
    // given, what the registration did (List "Registered", "Not registered").
    static QList<QStringList> rows(const RollReport& report,
                                   const QList<RollImport::Result>& registered = {});

    // Writes to path, by its ending: ".pdf" a PDF (the PDF needs a QApplication), anything else
    // CSV (RFC 4180, UTF-8). False with the reason in *error when it could not be written.
    static bool write(const QString& path, const RollReport& report, QString* error,
                      const QList<RollImport::Result>& registered = {});
    static bool writeCsv(const QString& path, const QList<QStringList>& rows, QString* error);
    static bool writePdf(const QString& path, const QString& title, const QList<QStringList>& rows,
                         QString* error);

    // Lays rows out in grid under header() (one fixed row), as the grid printer prints them: each
    // column as wide as widths gives it by its header (twips; 1500 for one it does not name).
    static void fillGrid(VSFlexGrid* grid, const QList<QStringList>& rows,
                         const QHash<QString, int>& widths);

    // "Comparison with the Bar Roll"
    static QString title();
};

}  // namespace zanto
