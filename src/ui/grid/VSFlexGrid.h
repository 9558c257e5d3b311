#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <vector>

#include "ui/controls/CellEditorHost.h"

class QKeyEvent;
class QLineEdit;

namespace zanto {

// The grid of the windows that show tables: a table of text cells whose first FixedRows rows and
// FixedCols columns stay in place while the rest scrolls.
//
// Conventions every caller relies on:
// - Row and column indices count the fixed rows and columns (row 0 is the first header row).
// - Colours are numbers in the 0x00BBGGRR layout (blue in the high byte), as the settings store
//   keeps them; a cell without a colour of its own reads 0 and is painted in the grid's colours.
// - Lengths (ColWidth, RowHeight, RowPos, ColPos, CellLeft/Top/Width/Height, ClientWidth,
//   ClientHeight and the mouse positions of the mouse events) are twips, TwipsPerPixel (15) to
//   a device-independent pixel, measured from the top left corner of the client area (the cells'
//   area, without the scroll bars).
// - Boolean columns (ColDataType 11) hold "True" or "False" (non-zero numbers count as True) and
//   show a check box.
// - A click on a header row changes nothing and raises only MouseDown and MouseUp; Click and
//   DblClick come only from a cell of a data row, which the click makes the current cell.
// - Redraw 0 stops painting and layout work until Redraw is set again, for bulk loading.
// - Editing: BeforeEdit(Row, Col, Cancel) comes first. A lookup control that starts editing in
//   its handler (through CellEditorHost) takes the cell over and hands the text back through
//   finishCellEdit; otherwise the grid edits the cell in a line edit of its own. AfterEdit
//   follows every finished edit, CellChanged every change of a cell's text (also by code).
class VSFlexGrid : public QAbstractScrollArea, public CellEditorHost {
    Q_OBJECT
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE setFixedRows)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE setFixedCols)
    Q_PROPERTY(int Row READ Row WRITE setRow)
    Q_PROPERTY(int Col READ Col WRITE setCol)
    Q_PROPERTY(int RowSel READ RowSel WRITE setRowSel)
    Q_PROPERTY(int ColSel READ ColSel WRITE setColSel)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int TopRow READ TopRow WRITE setTopRow)
    Q_PROPERTY(int LeftCol READ LeftCol WRITE setLeftCol)
    Q_PROPERTY(int Editable READ Editable WRITE setEditable)
    Q_PROPERTY(int FocusRect READ FocusRect WRITE setFocusRect)
    Q_PROPERTY(int SelectionMode READ SelectionMode WRITE setSelectionMode)
    Q_PROPERTY(int Highlight READ Highlight WRITE setHighlight)
    Q_PROPERTY(bool ScrollTrack READ ScrollTrack WRITE setScrollTrack)
    Q_PROPERTY(int OutlineBar READ OutlineBar WRITE setOutlineBar)
    Q_PROPERTY(int OutlineCol READ OutlineCol WRITE setOutlineCol)
    Q_PROPERTY(int Sort READ Sort WRITE setSort)
    Q_PROPERTY(int Redraw READ Redraw WRITE setRedraw)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(int MouseRow READ MouseRow)
    Q_PROPERTY(int MouseCol READ MouseCol)
    Q_PROPERTY(int CellLeft READ CellLeft)
    Q_PROPERTY(int CellTop READ CellTop)
    Q_PROPERTY(int CellWidth READ CellWidth)
    Q_PROPERTY(int CellHeight READ CellHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 BackColorAlternate READ BackColorAlternate WRITE setBackColorAlternate)
    Q_PROPERTY(quint32 BackColorFixed READ BackColorFixed WRITE setBackColorFixed)
    Q_PROPERTY(quint32 BackColorSel READ BackColorSel WRITE setBackColorSel)
    Q_PROPERTY(quint32 BackColorBkg READ BackColorBkg WRITE setBackColorBkg)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 ForeColorFixed READ ForeColorFixed WRITE setForeColorFixed)
    Q_PROPERTY(quint32 ForeColorSel READ ForeColorSel WRITE setForeColorSel)
    Q_PROPERTY(quint32 GridColor READ GridColor WRITE setGridColor)
    Q_PROPERTY(quint32 GridColorFixed READ GridColorFixed WRITE setGridColorFixed)

public:
    static constexpr int TwipsPerPixel = 15;

    // Settings of Cell(...).
    enum CellSetting {
        CellText = 0,
        CellAlignment = 2,
        CellPicture = 3,
        CellBackColor = 6,
        CellForeColor = 7,
        CellFontBold = 13,
        CellFontItalic = 14,
        CellFontUnderline = 15,
    };
    // ColDataType values that change the grid's behaviour (others are shown as text).
    enum DataType { DataTypeEmpty = 0, DataTypeBoolean = 11 };
    // ColAlignment / Cell(2) values.
    enum Alignment {
        AlignLeftTop = 0,
        AlignLeftCenter = 1,
        AlignLeftBottom = 2,
        AlignCenterTop = 3,
        AlignCenterCenter = 4,
        AlignCenterBottom = 5,
        AlignRightTop = 6,
        AlignRightCenter = 7,
        AlignRightBottom = 8,
        AlignGeneral = 9,  // numbers right, other text left
    };
    // Sort values: generic compares numbers as numbers and other text without case.
    enum SortOrder {
        SortNone = 0,
        SortGenericAscending = 1,
        SortGenericDescending = 2,
        SortNumericAscending = 3,
        SortNumericDescending = 4,
        SortStringNoCaseAscending = 5,
        SortStringNoCaseDescending = 6,
        SortStringAscending = 7,
        SortStringDescending = 8,
    };
    enum EditableMode { EditNone = 0, EditKeyboard = 1, EditKeyboardMouse = 2 };
    enum MousePointerShape {
        PointerDefault = 0,
        PointerArrow = 1,
        PointerCross = 2,
        PointerIBeam = 3,
        PointerHourglass = 11,
        PointerHand = 54
    };

    explicit VSFlexGrid(QWidget* parent = nullptr);
    ~VSFlexGrid() override;

    // Structure. Defaults: one fixed row and one fixed column, no data rows, two columns.
    int Rows() const { return int(m_rows.size()); }
    void setRows(int rows);
    int Cols() const { return int(m_cols.size()); }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    // The current cell (-1 while there is none) and the far corner of the selection.
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);
    void Select(int row, int col, int rowSel = -1, int colSel = -1);
    QString Text() const { return TextMatrix(m_row, m_col); }
    void setText(const QString& text) { setTextMatrix(m_row, m_col, text); }

    // Cells. Out-of-range indices read empty and are ignored when written.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The cell's text as a number: "True" -1, "False" 0, a number its value (group separators
    // allowed), anything else 0.
    double ValueMatrix(int row, int col) const;
    // Cell(setting, row1, col1, row2, col2): reading gives the first cell's value; writing sets
    // every cell of the block. A row or column of -1 stands for the current one, a missing second
    // corner for the first. Colours read 0 when the cell has none of its own; writing an invalid
    // QVariant removes the cell's own value.
    QVariant Cell(int setting, int row1 = -1, int col1 = -1, int row2 = -1, int col2 = -1) const;
    void setCell(int setting, const QVariant& value) { setCell(setting, -1, -1, -1, -1, value); }
    void setCell(int setting, int row, int col, const QVariant& value) {
        setCell(setting, row, col, row, col, value);
    }
    void setCell(int setting, int row1, int col1, int row2, int col2, const QVariant& value);

    // Rows. AddItem splits the item at TAB characters into the cells from column 0 and inserts
    // the row at index (at the end when index is -1 or Rows); RemoveItem removes the row at index
    // (the last row when -1).
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index = -1);
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& data);
    bool RowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    int RowHeight(int row) const;           // twips
    void setRowHeight(int row, int twips);  // -1: the default height
    int RowPos(int row) const;              // twips, top of the row in the client area
    // FindRow(item, row, col, caseSensitive, fullMatch): the first row from row (-1: the first
    // data row) whose RowData equals item (col -1) or whose text in col equals item (or begins
    // with it when fullMatch is false); -1 when there is none.
    int FindRow(const QVariant& item, int row = -1, int col = -1, bool caseSensitive = true,
                bool fullMatch = true) const;

    // Outline: levels, node (subtotal) rows, and collapsing a node's rows when the outline bar is
    // shown (clicking its button does the same).
    int RowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    bool IsSubtotal(int row) const;
    void setIsSubtotal(int row, bool subtotal);
    bool IsCollapsed(int row) const;
    void setIsCollapsed(int row, bool collapsed);
    int OutlineBar() const { return m_outlineBar; }
    void setOutlineBar(int bar);
    int OutlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);

    // Columns.
    QString ColKey(int col) const;
    void setColKey(int col, const QString& key);
    int ColIndex(const QString& key) const;  // -1 when no column has the key
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int ColDataType(int col) const;
    void setColDataType(int col, int type);
    int ColWidth(int col) const;           // twips
    void setColWidth(int col, int twips);  // -1: the default width
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int ColPos(int col) const;  // twips, left of the column in the client area

    // Sorting the data rows by the columns Col to ColSel (see SortOrder); the value is kept.
    int Sort() const { return m_sort; }
    void setSort(int order);

    // Behaviour and look.
    int Editable() const { return m_editable; }
    void setEditable(int editable) { m_editable = editable; }
    int FocusRect() const { return m_focusRect; }
    void setFocusRect(int focusRect);
    int SelectionMode() const { return m_selectionMode; }  // 0 free, 1 by row
    void setSelectionMode(int mode);
    int Highlight() const { return m_highlight; }  // 0 never, 1 always, 2 with the focus
    void setHighlight(int highlight);
    bool ScrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool track);
    int Redraw() const { return m_redraw; }
    void setRedraw(int redraw);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 color);
    quint32 BackColorAlternate() const { return m_backColorAlternate; }
    void setBackColorAlternate(quint32 color);
    quint32 BackColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(quint32 color);
    quint32 BackColorSel() const { return m_backColorSel; }
    void setBackColorSel(quint32 color);
    quint32 BackColorBkg() const { return m_backColorBkg; }
    void setBackColorBkg(quint32 color);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 color);
    quint32 ForeColorFixed() const { return m_foreColorFixed; }
    void setForeColorFixed(quint32 color);
    quint32 ForeColorSel() const { return m_foreColorSel; }
    void setForeColorSel(quint32 color);
    quint32 GridColor() const { return m_gridColor; }
    void setGridColor(quint32 color);
    quint32 GridColorFixed() const { return m_gridColorFixed; }
    void setGridColorFixed(quint32 color);

    // Mouse: the cell under the mouse at the last mouse event (-1 outside the cells).
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // The current cell's rectangle in the client area, in twips.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;
    int ClientWidth() const;
    int ClientHeight() const;
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);

    // Starts editing the current cell (BeforeEdit first; Editable is not required).
    void EditCell();
    bool isEditing() const;
    // Scrolls so that the cell is visible.
    void ShowCell(int row, int col);
    // Lays the rows out and repaints now.
    void Refresh();

    // A cell's rectangle in the client area (viewport) in pixels; empty outside the grid.
    QRect cellRect(int row, int col) const;
    // The cell at a point of the client area, or -1.
    int rowAt(int y) const;
    int colAt(int x) const;

    // CellEditorHost.
    QWidget* cellEditorParent() override;
    QRect currentCellRect() const override;
    int currentRow() const override { return m_row; }
    int currentCol() const override { return m_col; }
    QString currentCellText() const override { return TextMatrix(m_row, m_col); }
    void finishCellEdit(const QString& text, bool accepted) override;

    QSize sizeHint() const override;

signals:
    void Click();
    void DblClick();
    void KeyDown(int& KeyCode, int Shift);
    void KeyUp(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool& Cancel);
    void RowColChange();
    void SelChange();
    void BeforeEdit(int Row, int Col, bool& Cancel);
    void ValidateEdit(int Row, int Col, bool& Cancel);
    void AfterEdit(int Row, int Col);
    void CellChanged(int Row, int Col);
    void AfterCollapse(int Row, bool Collapsed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GridCell {
        QString text;
        quint32 back = 0;
        quint32 fore = 0;
        quint8 flags = 0;
        qint8 alignment = -1;
    };
    struct GridRow {
        std::vector<GridCell> cells;
        QVariant data;
        QHash<int, QPixmap> pictures;
        int height = -1;  // twips, -1 default
        int level = 0;
        bool hidden = false;
        bool subtotal = false;
        bool collapsed = false;
    };
    struct GridColumn {
        QString key;
        int width = -1;  // twips, -1 default
        int dataType = DataTypeEmpty;
        int alignment = AlignGeneral;
        bool hidden = false;
    };

    bool validRow(int row) const { return row >= 0 && row < Rows(); }
    bool validCol(int col) const { return col >= 0 && col < Cols(); }
    GridRow makeRow() const;
    void fixCursor();
    bool moveCurrent(int row, int col, bool keepSelection = false);
    void invalidateLayout();
    void ensureLayout() const;
    void updateScrollBars();
    void repaintCells();
    void setColor(quint32& member, quint32 color);
    int defaultRowPixels() const;
    int rowPixels(int row) const;
    int colPixels(int col) const;
    int fixedHeight() const;
    int fixedWidth() const;
    void paintBlock(QPainter& painter, int row0, int row1, int col0, int col1, int dx, int dy,
                    const QRect& clip);
    void paintCell(QPainter& painter, int row, int col, const QRect& rect);
    bool isSelected(int row, int col) const;
    bool isChecked(const QString& text) const;
    QRect outlineButtonRect(int row, const QRect& cellRect) const;
    void updateMouse(const QPoint& pos);
    void applyOutlineVisibility(int row);
    int nextVisibleRow(int row, int step) const;
    int nextVisibleCol(int col, int step) const;
    bool startEdit(const QString& initialText, bool replaceText);
    void toggleCheck(int row, int col);
    void endOwnEdit(bool accept);
    void placeEditor();

    std::vector<GridRow> m_rows;
    std::vector<GridColumn> m_cols;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = -1;
    int m_col = -1;
    int m_rowSel = -1;
    int m_colSel = -1;
    int m_editable = EditNone;
    int m_focusRect = 1;
    int m_selectionMode = 0;
    int m_highlight = 1;
    bool m_scrollTrack = false;
    int m_outlineBar = 0;
    int m_outlineCol = 0;
    int m_sort = SortNone;
    int m_redraw = 1;
    int m_mousePointer = PointerDefault;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    quint32 m_backColor = 0xFFFFFF;
    quint32 m_backColorAlternate = 0xFFFFFF;
    quint32 m_backColorFixed = 0xF0F0F0;
    quint32 m_backColorSel = 0xD77800;
    quint32 m_backColorBkg = 0xABABAB;
    quint32 m_foreColor = 0;
    quint32 m_foreColorFixed = 0;
    quint32 m_foreColorSel = 0xFFFFFF;
    quint32 m_gridColor = 0xC0C0C0;
    quint32 m_gridColorFixed = 0x808080;

    // Layout: top of each row and left of each column in pixels (one more entry than rows or
    // columns), rebuilt lazily.
    mutable std::vector<int> m_rowY;
    mutable std::vector<int> m_colX;
    mutable bool m_layoutDirty = true;
    bool m_layoutPosted = false;
    bool m_scrollBarsDirty = true;

    // Mouse press of the current click.
    int m_pressRow = -1;
    int m_pressCol = -1;
    bool m_pressOnCell = false;

    // Editing.
    QLineEdit* m_editor = nullptr;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_endingEdit = false;
    bool m_inBeforeEdit = false;
    mutable bool m_hostAsked = false;
    bool m_externalEditing = false;
};

}  // namespace zanto
