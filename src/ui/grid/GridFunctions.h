#pragma once

#include <QPixmap>
#include <QString>
#include <span>

class QMenu;
class QWidget;

namespace zanto {

class VSFlexGrid;

// One column of a grid as a window designs it: key, header caption, width in twips, alignment,
// data type, hidden.
struct GridColumn {
    const char* key;
    const char* caption;
    int width;
    int alignment;
    int dataType;
    bool hidden;
};

// Lays the designed columns out on the grid: as many columns as given, each with its key, its
// caption in header row 0, width, alignment, data type and hidden state.
void SetGridColumns(VSFlexGrid* grid, std::span<const GridColumn> columns);

// Read-only marking of grid cells: a cell with this text colour or this back colour is not edited.
constexpr quint32 ReadOnlyForeColor = 8388608;   // 0x800000, dark blue
constexpr quint32 ReadOnlyBackColor = 10855845;  // 0xA5A5A5, grey

// True when the cell may be edited: not marked read-only, its row and column shown, the row at
// least one twip high.
bool CanEditCell(VSFlexGrid* grid, int row, int col);
// Sets cancel when the cell may not be edited; leaves it alone otherwise (for BeforeEdit).
void CancelIfReadOnly(VSFlexGrid* grid, int row, int col, bool& cancel);
// Unticks every Boolean cell of the row.
void ClearBooleanCells(VSFlexGrid* grid, int row);
// Moves to a cell to report a problem there: focus, current cell, scrolled into view and
// selected; prompt (when not empty) in an OK-only box titled title; then, on a grid editable by
// keyboard and mouse and a cell not marked read-only by its text colour, the row is shown and
// the cell edited (Boolean cells are only selected).
void GoToCell(VSFlexGrid* grid, int row, int col, const QString& prompt, const QString& title);
// Shows the menu just below and to the right of the grid's current cell, never further right
// than the grid's client area (for pop-ups opened from the keyboard). Does nothing on a header
// row. The menu runs modally, as a pop-up menu of the form.
void PopupMenuAtCell(QWidget* form, QMenu* menu, VSFlexGrid* grid);
// Starts a bulk load: optionally removes the data rows and hides the grid, stops painting,
// optionally centres the mouse pointer on the form, and shows the hourglass.
void BeginGridLoad(QWidget* form, VSFlexGrid* grid, bool hideGrid, bool clearRows,
                   bool centerCursor);
// Ends a bulk load: painting on, hourglass off; an empty grid reports "No record found." (when
// reportEmpty) and stays as it is; otherwise the data cells are optionally marked read-only and
// the grid is shown and optionally focused.
void EndGridLoad(QWidget* form, VSFlexGrid* grid, bool reportEmpty, bool markReadOnly,
                 bool setFocus);
// Inserts an outline row at row (the text split into cells at TAB characters from column 0),
// with its level, node flag, back colour by level (GridLevelColors; white above level 8) and an
// optional picture in column 0.
void AddOutlineRow(VSFlexGrid* grid, const QString& text, int row, int level, bool isNode,
                   const QPixmap& picture = QPixmap());

}  // namespace zanto
