#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace zanto {

class VSFlexGrid;

// The suite's grid printer: prints a grid as a paged report. Created new for each use
// (create()); tests install a recorder (TestHook) in its place.
class GridPrinter {
public:
    // Orientation values of PrintGrid.
    enum Orientation { Portrait = 1, Landscape = 2 };

    virtual ~GridPrinter();

    // Prints Grid under Title: the title on top of every page, then the rows. With
    // RepeatHeaderRows the grid's fixed rows head every page (else only the first). Orientation
    // 1 portrait, 2 landscape. Margins in twips (1440 to the inch). Hidden columns and rows are
    // left out; the visible columns share the page width in proportion to their widths and each
    // cell's text is clipped to its column. The printer is chosen in the print dialog, or the
    // report goes straight to the PDF file that ZANTO_PRINT_PDF names (environment variable,
    // else the setting "Print/PDF" of ZANTOAttorney). Columns without any text (an empty row-header
    // column) are left out too. A grid without data rows prints the title and header rows.
    virtual void PrintGrid(VSFlexGrid* Grid, const QString& Title, bool RepeatHeaderRows,
                           int Orientation, int LeftMargin, int TopMargin, int RightMargin,
                           int BottomMargin) = 0;

    // The printer component, or the recorder while a TestHook is alive. parent owns the print
    // dialog and any message shown.
    static std::unique_ptr<GridPrinter> create(QWidget* parent = nullptr);

    // One recorded PrintGrid call. rows holds the grid's rows as printed would show them: the
    // visible rows (fixed rows first), each the texts of the visible columns joined with TAB.
    struct Call {
        VSFlexGrid* grid = nullptr;
        QString title;
        bool repeatHeaderRows = false;
        int orientation = 0;
        int leftMargin = 0;
        int topMargin = 0;
        int rightMargin = 0;
        int bottomMargin = 0;
        QStringList rows;
    };

    // While alive, create() hands out a recorder: PrintGrid calls are recorded, nothing prints.
    class TestHook {
    public:
        TestHook();
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;
        const QList<Call>& calls() const;
        void clear();
    };
};

// The real printer, through QPrinter.
class QPrinterGridPrinter : public GridPrinter {
public:
    explicit QPrinterGridPrinter(QWidget* parent = nullptr);
    void PrintGrid(VSFlexGrid* Grid, const QString& Title, bool RepeatHeaderRows, int Orientation,
                   int LeftMargin, int TopMargin, int RightMargin, int BottomMargin) override;

    // Lays out and paints the report on a printer that is already set up (page size, output).
    // Returns the number of pages printed.
    static int Render(QPrinter& printer, VSFlexGrid* Grid, const QString& Title,
                      bool RepeatHeaderRows, int LeftMargin, int TopMargin, int RightMargin,
                      int BottomMargin);

private:
    QWidget* parent_;
};

// Shared by the suite's printers. The PDF file that printing goes to instead of the print
// dialog: ZANTO_PRINT_PDF from the environment, else the setting "Print/PDF" of ZANTOAttorney;
// empty when neither names one.
QString PrintPdfFile();
// Points printer at that PDF file, or asks the user in the print dialog (owned by parent).
// False when the user cancelled.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

}  // namespace zanto
