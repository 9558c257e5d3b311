// The comparison window's lists: the columns of the four grids, filling them from the report (the
// fields that differ marked), the registration's outcome on the new list, and the report's rows
// for the grid printer.

#include <QLocale>
#include <QTabWidget>
#include <iterator>

#include "frmRollCompare.h"
#include "suite/RollReportWriter.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

// Short names for the column tables below. A table row gives the column's key, heading, width in
// twips, alignment and data type, and whether it starts hidden.
constexpr int General = VSFlexGrid::AlignGeneral;
constexpr int Left = VSFlexGrid::AlignLeftCenter;
constexpr int Right = VSFlexGrid::AlignRightCenter;
constexpr int Text = VSFlexGrid::DataTypeEmpty;

// The first column of each grid is the suite's empty row header.
constexpr GridColumn kNewColumns[] = {
    {"", "", 285, General, Text, false},
    {"LINE", "Line", 600, Right, Text, false},
    {"LAWRGS", "Regis", 1125, Right, Text, false},
    {"LAWNAM", "Name", 3100, Left, Text, false},
    {"STATUS", "Status", 1000, Left, Text, false},
    {"FIRM", "Firm", 1800, Left, Text, false},
    {"ADDRESS", "Address", 3600, Left, Text, false},
    {"LAWPHN", "Phone", 1650, Right, Text, false},
    {"LAWEML", "Email", 3000, Left, Text, false},
    {"RESULT", "Registered", 1800, Left, Text, true},
};
// SIDE tells the two rows of a pair apart. OTHER gathers the differences that have no column of
// their own and starts hidden; fillChanged shows it when a difference lands there.
constexpr GridColumn kChangedColumns[] = {
    {"", "", 285, General, Text, false},
    {"LAWRGS", "Regis", 1125, Right, Text, false},
    {"LINE", "Line", 600, Right, Text, false},
    {"SIDE", "", 900, Left, Text, false},
    {"LAWNAM", "Name", 3300, Left, Text, false},
    {"ADDRESS", "Address 1", 4800, Left, Text, false},
    {"LAWEML", "Email", 3000, Left, Text, false},
    {"LAWPHN", "Phone", 1650, Right, Text, false},
    {"STATUS", "Status", 1400, Left, Text, false},
    {"OTHER", "Other", 2400, Left, Text, true},
};
constexpr GridColumn kMissingColumns[] = {
    {"", "", 285, General, Text, false},
    {"LAWRGS", "Regis", 1125, Right, Text, false},
    {"LAWNAM", "Name", 3300, Left, Text, false},
    {"ACTIVE", "Practicing", 1100, Left, Text, false},
};
// LAWRGS is filled from text here, not from a converted number as in the other lists, so what
// stands in it need not be a number at all.
constexpr GridColumn kRefusedColumns[] = {
    {"", "", 285, General, Text, false},           {"LINE", "Line", 600, Right, Text, false},
    {"LAWRGS", "Regis", 1125, Left, Text, false},  {"LAWNAM", "Name", 3300, Left, Text, false},
    {"REASON", "Reason", 7200, Left, Text, false},
};

// The column of each list that takes the room the others leave.
const char* const kWideColumn[] = {"ADDRESS", "ADDRESS", "LAWNAM", "REASON"};
// Indexed by List, as are kWideColumn, kDesignedCount and the arrays in clearLists. The order New,
// Changed, Missing, Refused must be the same in all of them, or a list gets another list's columns
// or width.
const GridColumn* const kDesigned[] = {kNewColumns, kChangedColumns, kMissingColumns,
                                       kRefusedColumns};
constexpr size_t kDesignedCount[] = {std::size(kNewColumns), std::size(kChangedColumns),
                                     std::size(kMissingColumns), std::size(kRefusedColumns)};

// The changed list's column of each field the comparison names.
const char* columnOfField(const QString& field) {
    // The names must match the report's field names exactly, including case. A name not found here
    // is no error: it falls to OTHER, where fillChanged writes the field's name before its value.
    static const struct {
        const char* field;
        const char* column;
    } kFields[] = {{"Name", "LAWNAM"},
                   {"Address 1", "ADDRESS"},
                   {"E-mail", "LAWEML"},
                   {"Phone", "LAWPHN"},
                   {"Status", "STATUS"}};
    for (const auto& f : kFields)
        if (field == QLatin1String(f.field))
            return f.column;
    return "OTHER";
}

// Makes room for count data rows below the headers; the rows are then filled cell by cell
// (a value of the roll may hold a TAB, which AddItem would take for a cell's end).
int addRows(VSFlexGrid* grid, qsizetype count) {
    // Rows are appended, so the list has to be emptied by clearLists before it is filled again.
    // With one header row and a count of 3, the grid grows from 1 row to 4 and the caller starts
    // writing at row 1.
    const int first = grid->Rows();
    grid->setRows(first + int(count));
    return first;
}

// Cells are addressed by column key, so the columns may be reordered in the tables above without
// touching the fill methods. Columns not named in the list keep their content.
void setCells(VSFlexGrid* grid, int row,
              std::initializer_list<std::pair<const char*, QString>> cells) {
    for (const auto& [key, text] : cells)
        grid->setTextMatrix(row, grid->ColIndex(QLatin1String(key)), text);
}

// Loads rows without painting each one; the grid is shown at its top afterwards.
class GridLoad {
public:
    // Painting stays off for the lifetime of the object, so a fill method that returns early still
    // gets its grid painted again. The grid is borrowed and must outlive the object.
    explicit GridLoad(VSFlexGrid* grid) : grid_(grid) { grid_->setRedraw(0); }
    ~GridLoad() {
        grid_->setRedraw(1);
        // A grid without data rows has no row below the headers to scroll to.
        if (grid_->Rows() > grid_->FixedRows())
            grid_->setTopRow(grid_->FixedRows());
    }
    // A copy would switch painting back on when it is destroyed, while the first object is still
    // loading.
    GridLoad(const GridLoad&) = delete;
    GridLoad& operator=(const GridLoad&) = delete;

private:
    VSFlexGrid* grid_;
};

}  // namespace

// Brings the four lists back to their empty state: no data rows, the designed columns, captions
// without additions. Setting the columns anew also hides RESULT and OTHER again after an earlier
// comparison.
void frmRollCompare::clearLists() {
    const std::span<const GridColumn> columns[] = {kNewColumns, kChangedColumns, kMissingColumns,
                                                   kRefusedColumns};
    const char* captions[] = {"&New", "C&hanged", "M&issing", "Re&fused"};
    for (int list = NewList; list <= RefusedList; ++list) {
        VSFlexGrid* grid = grids_[list];
        // Cutting the grid down to its fixed rows drops the data and keeps the headers.
        grid->setRows(grid->FixedRows());
        SetGridColumns(grid, columns[list]);
        tabLists_->setTabText(list, QLatin1String(captions[list]));
        fitWideColumn(List(list));
    }
    // The changed list shows each attorney on two rows, the registry's and the roll's; rows of
    // one colour keep the pairs together better than alternating ones.
    grids_[ChangedList]->setBackColorAlternate(grids_[ChangedList]->BackColor());
}

// Gives the list's wide column whatever the visible columns leave of the client width, but not
// less than its designed width. It must run again whenever a column is shown or hidden.
void frmRollCompare::fitWideColumn(List list) const {
    VSFlexGrid* grid = grids_[list];
    const int wide = grid->ColIndex(QLatin1String(kWideColumn[list]));
    int designed = 0;
    // The lower limit comes from the table and not from the grid, whose present width may be the
    // result of an earlier fit.
    for (size_t c = 0; c < kDesignedCount[list]; ++c)
        if (qstrcmp(kDesigned[list][c].key, kWideColumn[list]) == 0)
            designed = kDesigned[list][c].width;
    int used = 0;
    for (int c = 0; c < grid->Cols(); ++c)
        if (c != wide && !grid->ColHidden(c))
            used += grid->ColWidth(c);
    // Four pixels are held back from the room. In the missing list the other columns take 285 +
    // 1125 + 1100 = 2510 twips; a client width of 5000 would leave less than 2490, so LAWNAM keeps
    // its designed 3300.
    const int room = grid->ClientWidth() - used - 4 * VSFlexGrid::TwipsPerPixel;
    grid->setColWidth(wide, qMax(designed, room));
}

// Writes one row for an added entry, in the report's order. A false from rowListed() ends the fill
// and is handed on to the caller; the rows already made for the remaining entries then stay blank.
bool frmRollCompare::fillNew(VSFlexGrid* grid) {
    const GridLoad load(grid);
    int row = addRows(grid, report_->added.size());
    for (const RollEntry& e : report_->added) {
        setCells(grid, row,
                 {{"LINE", QString::number(e.line)},
                  {"LAWRGS", QString::number(e.regis)},
                  {"LAWNAM", e.name},
                  {"STATUS", e.status},
                  {"FIRM", e.firm},
                  {"ADDRESS", e.addressLine()},
                  {"LAWPHN", e.phoneText()},
                  {"LAWEML", e.email}});
        // Opened in the editor once registered.
        grid->setRowData(row, 0);
        ++row;
        if (!rowListed())
            return false;
    }
    return true;
}

// Writes a change as two neighbouring rows, the registry's above the roll's, and marks the columns
// in which they differ. Columns without a difference stay blank, apart from the number, line, side
// and name.
bool frmRollCompare::fillChanged(VSFlexGrid* grid) {
    const GridLoad load(grid);
    int row = addRows(grid, 2 * report_->changed.size());
    bool other = false;
    for (const RollChange& c : report_->changed) {
        const int registry = row++;
        const int roll = row++;
        // Both rows carry the number, so either one of the pair leads to the same attorney.
        for (const int r : {registry, roll}) {
            setCells(grid, r,
                     {{"LAWRGS", QString::number(c.regis)}, {"LINE", QString::number(c.line)}});
            grid->setRowData(r, c.regis);
        }
        setCells(grid, registry,
                 {{"SIDE", QStringLiteral("Registry")}, {"LAWNAM", c.registryName}});
        setCells(grid, roll, {{"SIDE", QStringLiteral("Roll")}, {"LAWNAM", c.rollName}});
        for (const RollDifference& d : c.differences) {
            const char* key = columnOfField(d.field);
            const int col = grid->ColIndex(QLatin1String(key));
            if (qstrcmp(key, "OTHER") == 0) {
                other = true;
                // Several differences can share the OTHER cell, so the text is extended and not
                // replaced. Two fields A and B with the values 1 and 2 end as "A: 1; B: 2".
                const auto add = [&](int r, const QString& value) {
                    QString text = grid->TextMatrix(r, col);
                    if (!text.isEmpty())
                        text += QStringLiteral("; ");
                    grid->setTextMatrix(r, col, text + d.field + QStringLiteral(": ") + value);
                };
                add(registry, d.registry);
                add(roll, d.roll);
            } else {
                grid->setTextMatrix(registry, col, d.registry);
                grid->setTextMatrix(roll, col, d.roll);
            }
            // The range runs over one column and both rows, so one call marks the pair.
            grid->setCell(VSFlexGrid::CellBackColor, registry, col, roll, col, DifferenceBackColor);
            grid->setCell(VSFlexGrid::CellFontBold, registry, col, roll, col, true);
        }
        // The roll's row reads as the second of the pair.
        grid->setCell(VSFlexGrid::CellFontItalic, roll, grid->ColIndex(QStringLiteral("SIDE")),
                      true);
        // Called twice because a change takes two rows; the second call is skipped when the first
        // returns false.
        if (!rowListed() || !rowListed())
            return false;
    }
    grid->setColHidden(grid->ColIndex(QStringLiteral("OTHER")), !other);
    // Comes after OTHER is shown or hidden, since the width of a visible OTHER is taken from
    // ADDRESS.
    fitWideColumn(ChangedList);
    return true;
}

bool frmRollCompare::fillMissing(VSFlexGrid* grid) {
    const GridLoad load(grid);
    int row = addRows(grid, report_->missing.size());
    for (const RollMissing& m : report_->missing) {
        setCells(grid, row,
                 {{"LAWRGS", QString::number(m.regis)},
                  {"LAWNAM", m.name},
                  {"ACTIVE", m.active ? QStringLiteral("Yes") : QStringLiteral("No")}});
        // These attorneys are in the registry, so the row carries the number from the start,
        // unlike a row of the new list.
        grid->setRowData(row, m.regis);
        ++row;
        if (!rowListed())
            return false;
    }
    return true;
}

bool frmRollCompare::fillRefused(VSFlexGrid* grid) {
    const GridLoad load(grid);
    int row = addRows(grid, report_->refused.size());
    for (const RollRefusal& r : report_->refused) {
        setCells(grid, row,
                 {{"LINE", QString::number(r.line)},
                  {"LAWRGS", r.regis},
                  {"LAWNAM", r.name},
                  {"REASON", r.reason}});
        // A refused line leads to no attorney, so its row data stays 0.
        grid->setRowData(row, 0);
        ++row;
        if (!rowListed())
            return false;
    }
    return true;
}

// Writes the outcomes in registered_ beside the new entries and makes the rows of registered
// attorneys openable. Needs the new list to be filled already, as it reads the numbers back from
// the grid.
void frmRollCompare::showRegistration() {
    VSFlexGrid* grid = grids_[NewList];
    const int regisCol = grid->ColIndex(QStringLiteral("LAWRGS"));
    const int resultCol = grid->ColIndex(QStringLiteral("RESULT"));
    // The results follow the new list's order; a row is found by its number all the same.
    QHash<qint32, int> rows;
    // Should a number stand on two rows, the later row replaces the earlier one in the map and
    // receives the result.
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        rows.insert(grid->TextMatrix(r, regisCol).toInt(), r);
    const GridLoad load(grid);
    for (const RollImport::Result& result : registered_) {
        // The row -1 marks a result whose number is not in the list; it is passed over.
        const int row = rows.value(result.regis, -1);
        if (row < 0)
            continue;
        grid->setTextMatrix(row, resultCol, result.text());
        // A failed registration sets the row back to 0, so there is nothing to open.
        grid->setRowData(row, result.registered() ? result.regis : 0);
    }
    grid->setColHidden(resultCol, false);
    // The RESULT column now takes 1800 twips, which the address column has to give up where it has
    // them to spare.
    fitWideColumn(NewList);
    refreshCommands();
}

void frmRollCompare::fillReportGrid(VSFlexGrid* grid) const {
    // Twips on the screen; the printer shares the page in these proportions.
    static const QHash<QString, int> widths = {
        {QStringLiteral("List"), 900},   {QStringLiteral("Regis"), 1000},
        {QStringLiteral("Line"), 600},   {QStringLiteral("Name"), 2800},
        {QStringLiteral("Field"), 1000}, {QStringLiteral("Registry"), 4600},
        {QStringLiteral("Roll"), 4600}};
    // The widths are looked up by heading, so the keys must match the headings the writer uses.
    // They add up to 15500, which gives Registry and Roll 4600 each, or about 30 percent of the
    // page.
    RollReportWriter::fillGrid(grid, RollReportWriter::rows(*report_, registered_), widths);
}

}  // namespace zanto
