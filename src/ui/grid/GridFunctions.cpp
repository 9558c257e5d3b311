/*
 * Helpers that drive a VSFlexGrid from a form: bulk loading, outline rows, column layout, and
 * moving to or opening a menu at a cell. Read-only state lives in the cells' own colours:
 * EndGridLoad writes the marking colour, and CanEditCell and GoToCell test for it. BeginGridLoad
 * and EndGridLoad belong together and share a cursor count kept as a property on the grid.
 */
#include "GridFunctions.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "GridColors.h"
#include "VSFlexGrid.h"
#include "ui/forms/MessageBox.h"

namespace zanto {

namespace {

constexpr quint32 kWhite = 16777215;
// How many hourglasses BeginGridLoad has set for a grid (restored by EndGridLoad).
constexpr char kLoadCursors[] = "zantoGridLoadCursors";

}  // namespace

bool CanEditCell(VSFlexGrid* grid, int row, int col) {
    if (!grid || row < 0 || row >= grid->Rows() || col < 0 || col >= grid->Cols())
        return false;
    // A cell without a colour of its own reads 0, which matches neither marking colour. The height
    // test also refuses a row set to height 0 without being hidden.
    return grid->Cell(VSFlexGrid::CellBackColor, row, col).toUInt() != ReadOnlyBackColor &&
           grid->Cell(VSFlexGrid::CellForeColor, row, col).toUInt() != ReadOnlyForeColor &&
           !grid->RowHidden(row) && !grid->ColHidden(col) && grid->RowHeight(row) >= 1;
}

void CancelIfReadOnly(VSFlexGrid* grid, int row, int col, bool& cancel) {
    if (!CanEditCell(grid, row, col))
        cancel = true;
}

void ClearBooleanCells(VSFlexGrid* grid, int row) {
    if (!grid)
        return;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColDataType(col) == VSFlexGrid::DataTypeBoolean)
            grid->setTextMatrix(row, col, QStringLiteral("False"));
    }
}

void GoToCell(VSFlexGrid* grid, int row, int col, const QString& prompt, const QString& title) {
    if (!grid)
        return;
    // The grid may not take the focus or the cell (a window not shown yet): carry on.
    grid->setFocus();
    // These moves can each be vetoed by a BeforeRowColChange handler. The Select below then
    // narrows the selection to this one cell.
    grid->setRow(row);
    grid->setCol(col);
    grid->ShowCell(row, col);
    grid->Select(row, col);
    if (!prompt.isEmpty())
        MessageBox::show(grid, prompt, title, MessageBox::Buttons::OkOnly, MessageBox::Icon::None);
    if (grid->Editable() == VSFlexGrid::EditKeyboardMouse &&
        grid->Cell(VSFlexGrid::CellForeColor, row, col).toUInt() != ReadOnlyForeColor) {
        // Showing the row makes the cached layout stale; EditCell scrolls to the cell again and so
        // works with the new positions.
        if (grid->RowHidden(row))
            grid->setRowHidden(row, false);
        if (grid->ColDataType(col) != VSFlexGrid::DataTypeBoolean)
            grid->EditCell();
    }
}

void PopupMenuAtCell(QWidget* form, QMenu* menu, VSFlexGrid* grid) {
    if (!menu || !grid || grid->Row() < grid->FixedRows())
        return;
    QWidget* client = grid->viewport();
    grid->ShowCell(grid->Row(), grid->Col());
    const QRect cell = grid->cellRect(grid->Row(), grid->Col());
    QPoint at = client->mapToGlobal(QPoint(cell.left() + cell.width(), cell.top() + cell.height()));
    // Not beyond the client area: the border and the vertical scroll bar are left free.
    const int right = client->mapToGlobal(QPoint(client->width(), 0)).x();
    // With a client area 150 wide, a cell at 100 that is 80 wide would put the menu at 180; it is
    // held at 150.
    at.setX(std::min(at.x(), right));
    Q_UNUSED(form);  // the menu belongs to the form already; it opens over it
    menu->exec(at);
}

void BeginGridLoad(QWidget* form, VSFlexGrid* grid, bool hideGrid, bool clearRows,
                   bool centerCursor) {
    if (!grid)
        return;
    if (clearRows) {
        grid->setRows(grid->FixedRows());
        // Must run before painting is switched off below, since Refresh draws only while it is on;
        // the user then sees the emptied grid during the load.
        grid->Refresh();
    }
    if (hideGrid)
        grid->setVisible(false);
    grid->setRedraw(0);
    if (centerCursor && form) {
        const QRect frame = form->frameGeometry();
        QCursor::setPos(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Counted because override cursors stack: two begins before one end push two cursors, and the
    // loop in EndGridLoad pops both.
    grid->setProperty(kLoadCursors, grid->property(kLoadCursors).toInt() + 1);
    // repaint() draws at once, whereas update() would wait for an event loop that the load keeps
    // busy.
    if (form)
        form->repaint();
}

void EndGridLoad(QWidget* form, VSFlexGrid* grid, bool reportEmpty, bool markReadOnly,
                 bool setFocus) {
    if (!grid)
        return;
    // Redraw is a switch, not a count, so one call undoes several begins.
    grid->setRedraw(1);
    for (int n = grid->property(kLoadCursors).toInt(); n > 0; --n)
        QApplication::restoreOverrideCursor();
    grid->setProperty(kLoadCursors, QVariant());
    if (grid->Rows() == grid->FixedRows()) {
        if (reportEmpty) {
            MessageBox::show(form ? form : grid->window(), QStringLiteral("No record found."),
                             QStringLiteral("ZANTOAttorney - Search"), MessageBox::Buttons::OkOnly,
                             MessageBox::Icon::None);
        }
        return;
    }
    // Overwrites the text colour of every data cell, so CanEditCell refuses them all afterwards.
    if (markReadOnly) {
        grid->setCell(VSFlexGrid::CellForeColor, grid->FixedRows(), grid->FixedCols(),
                      grid->Rows() - 1, grid->Cols() - 1, ReadOnlyForeColor);
    }
    grid->setVisible(true);
    if (setFocus)
        grid->setFocus();
}

void AddOutlineRow(VSFlexGrid* grid, const QString& text, int row, int level, bool isNode,
                   const QPixmap& picture) {
    if (!grid)
        return;
    grid->AddItem(text, row);
    // AddItem appends when the index does not fit, so the real row is worked out again: in a grid
    // of 5 rows, row 9 becomes row 5.
    if (row < 0 || row >= grid->Rows())
        row = grid->Rows() - 1;
    grid->setRowOutlineLevel(row, level);
    grid->setIsSubtotal(row, isNode);
    const quint32 color = level >= 0 && level <= 8 ? GridLevelColors(level) : kWhite;
    // With an outline bar the level colour also covers the fixed columns.
    const int firstCol = grid->OutlineBar() != 0 ? 0 : grid->FixedCols();
    grid->setCell(VSFlexGrid::CellBackColor, row, firstCol, row, grid->Cols() - 1, color);
    if (!picture.isNull())
        grid->setCell(VSFlexGrid::CellPicture, row, 0, QVariant::fromValue(picture));
}

void SetGridColumns(VSFlexGrid* grid, std::span<const GridColumn> columns) {
    // Comes first because the setters below ignore a column that does not exist yet. Captions
    // likewise need a row 0 to go into.
    grid->setCols(static_cast<int>(columns.size()));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const GridColumn& d = columns[static_cast<size_t>(c)];
        grid->setColKey(c, QString::fromLatin1(d.key));
        grid->setTextMatrix(0, c, QString::fromLatin1(d.caption));
        grid->setColWidth(c, d.width);
        grid->setColAlignment(c, d.alignment);
        grid->setColDataType(c, d.dataType);
        grid->setColHidden(c, d.hidden);
    }
}

}  // namespace zanto
