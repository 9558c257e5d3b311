/*
 * A grid widget that draws its own cells on the viewport of a scroll area. Rows own their cells,
 * columns keep their settings apart, and pixel positions are cached as running sums that
 * structural changes mark stale and readers rebuild on demand. Mouse and keyboard moves of the
 * current cell pass through moveCurrent, which lets a handler veto them. An edit starts with
 * BeforeEdit, after which either a control supplied by the handler or the grid's own line editor
 * holds the cell; finishCellEdit or endOwnEdit closes it. Callers measure in twips, the drawing
 * code in pixels.
 */
#include "VSFlexGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <climits>

#include "ui/forms/KeyCodes.h"

namespace zanto {

namespace {

// HasBack and HasFore record that a colour was set, so a cell can be given black (0) and still
// differ from a cell that follows the grid's colours.
enum CellFlag : quint8 {
    HasBack = 0x01,
    HasFore = 0x02,
    Bold = 0x04,
    Italic = 0x08,
    Underline = 0x10,
};

constexpr int kDefaultColWidthTwips = 960;
constexpr int kOutlineIndent = 12;  // pixels per outline level
constexpr int kOutlineButton = 9;
constexpr int kTextMargin = 3;

// Red sits in the lowest byte: 0x800000 gives red 0, green 0, blue 128. The top byte is ignored.
QColor fromBgr(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Half a pixel is added before the division, so the result is rounded to the nearest pixel.
// Negative sizes give 0, and so does a positive size under half a pixel; a row or column of 0
// pixels is skipped like a hidden one.
int twipsToPixels(int twips) {
    return twips <= 0 ? 0 : (twips + VSFlexGrid::TwipsPerPixel / 2) / VSFlexGrid::TwipsPerPixel;
}

// A number as a cell's text may hold it (blanks around, group separators).
bool parseNumber(const QString& text, double* value) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Commas go wherever they stand, so "1,234.5" reads 1234.5 and "1,2" reads 12. On failure the
    // caller's value is left as it was, which the sort relies on.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

Qt::Alignment qtAlignment(int alignment, bool numeric) {
    // Codes 0 to 8 combine a column and a row of the tables below: 7 / 3 = 2 is right and 7 % 3 =
    // 1 is centred vertically. Other codes align by content, numbers to the right and the rest to
    // the left.
    if (alignment < 0 || alignment > 8)
        return Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

int mouseButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

// Adds up the same codes as mouseButton, since several buttons can be held at once: left and
// middle together give 5.
int mouseButtons(Qt::MouseButtons buttons) {
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

}  // namespace

VSFlexGrid::VSFlexGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and MouseMove would not
    // be raised for a plain hover.
    viewport()->setMouseTracking(true);
    // paintEvent fills the entire viewport itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Columns come before the first row because makeRow sizes a row's cells by the column count.
    m_cols.resize(2);
    m_rows.push_back(makeRow());
    setScrollTrack(false);
}

VSFlexGrid::~VSFlexGrid() = default;

QSize VSFlexGrid::sizeHint() const {
    return QSize(400, 250);
}

// ---- structure ----------------------------------------------------------------------------------

VSFlexGrid::GridRow VSFlexGrid::makeRow() const {
    GridRow row;
    // Every row holds exactly one cell per column. Code that has checked validRow and validCol
    // indexes the cells directly on the strength of this, so setCols must resize all rows together
    // with m_cols.
    row.cells.resize(m_cols.size());
    return row;
}

// Brings the fixed counts, the current cell and the selection back into range after a structural
// change, without asking BeforeRowColChange or raising RowColChange. With 1 header row and row 4
// current, cutting 5 rows to 3 makes row 2 current; cutting to 1 leaves -1.
void VSFlexGrid::fixCursor() {
    const int rows = Rows();
    const int cols = Cols();
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    if (m_fixedCols > cols)
        m_fixedCols = cols;
    if (m_row >= rows)
        m_row = rows > m_fixedRows ? rows - 1 : -1;
    // A grid that gains its first data row gets it as the current row here, which is why a load
    // into an emptied grid ends with a current cell.
    if (m_row < 0 && rows > m_fixedRows)
        m_row = m_fixedRows;
    if (m_col >= cols)
        m_col = cols > m_fixedCols ? cols - 1 : -1;
    if (m_col < 0 && cols > m_fixedCols)
        m_col = m_fixedCols;
    // A selection end that no longer exists falls back to the current cell, so the selection
    // shrinks to it in that direction.
    if (m_rowSel < 0 || m_rowSel >= rows || m_row < 0)
        m_rowSel = m_row;
    if (m_colSel < 0 || m_colSel >= cols || m_col < 0)
        m_colSel = m_col;
    if (m_outlineCol >= cols)
        m_outlineCol = 0;
}

void VSFlexGrid::setRows(int rows) {
    rows = std::max(0, rows);
    if (rows == Rows())
        return;
    // Any change in the number of rows closes the grid's own editor and drops its text, since the
    // edited row may be among those erased.
    if (isEditing())
        endOwnEdit(false);
    if (rows < Rows()) {
        m_rows.erase(m_rows.begin() + rows, m_rows.end());
    } else {
        m_rows.reserve(size_t(rows));
        while (Rows() < rows)
            m_rows.push_back(makeRow());
    }
    fixCursor();
    invalidateLayout();
}

void VSFlexGrid::setCols(int cols) {
    cols = std::max(0, cols);
    if (cols == Cols())
        return;
    if (isEditing())
        endOwnEdit(false);
    m_cols.resize(size_t(cols));
    for (GridRow& row : m_rows) {
        row.cells.resize(size_t(cols));
        // Pictures are keyed by column number outside the cell vector, so resizing the cells does
        // not remove them. Left behind, they would show up again once the column count grew.
        for (auto it = row.pictures.begin(); it != row.pictures.end();) {
            if (it.key() >= cols)
                it = row.pictures.erase(it);
            else
                ++it;
        }
    }
    fixCursor();
    invalidateLayout();
}

void VSFlexGrid::setFixedRows(int rows) {
    rows = std::max(0, rows);
    // Asking for more header rows than there are rows adds the missing ones, so m_fixedRows does
    // not exceed Rows().
    if (rows > Rows())
        setRows(rows);
    m_fixedRows = rows;
    // The current row may not be a header. Setting it to -1 makes fixCursor choose the first data
    // row: with row 0 current and 1 header row asked for, row 1 becomes current.
    if (m_row >= 0 && m_row < m_fixedRows)
        m_row = -1;
    fixCursor();
    invalidateLayout();
}

void VSFlexGrid::setFixedCols(int cols) {
    cols = std::max(0, cols);
    if (cols > Cols())
        setCols(cols);
    m_fixedCols = cols;
    if (m_col >= 0 && m_col < m_fixedCols)
        m_col = -1;
    fixCursor();
    invalidateLayout();
}

// ---- current cell and selection -----------------------------------------------------------------

bool VSFlexGrid::moveCurrent(int row, int col, bool keepSelection) {
    // The result tells whether the cell is current afterwards: false for a place outside the grid
    // or a vetoed move, true also when the cell was current already. Select and the mouse code
    // stop on false.
    if (!validRow(row) || !validCol(col))
        return false;
    if (row != m_row || col != m_col) {
        bool cancel = false;
        // Raised before anything changes, so that a veto leaves the current cell, the selection
        // and an open edit untouched.
        emit BeforeRowColChange(m_row, m_col, row, col, cancel);
        if (cancel)
            return false;
        // The edit is accepted before the current cell moves. Its text goes to the cell remembered
        // in m_editRow and m_editCol, not to the new one.
        if (m_editor && m_editor->isVisible())
            endOwnEdit(true);
        m_row = row;
        m_col = col;
        if (!keepSelection) {
            m_rowSel = row;
            m_colSel = col;
        }
        repaintCells();
        emit RowColChange();
        emit SelChange();
    } else if (!keepSelection && (m_rowSel != row || m_colSel != col)) {
        // Clicking the current cell while a larger area is selected ends up here: the selection
        // shrinks to the cell, and only SelChange is raised because the cell itself did not move.
        m_rowSel = row;
        m_colSel = col;
        repaintCells();
        emit SelChange();
    }
    return true;
}

void VSFlexGrid::setRow(int row) {
    if (m_col >= 0) {
        moveCurrent(row, m_col);
    } else if (validRow(row)) {
        // No column yet (a grid without columns to scroll): only the row is taken.
        m_row = m_rowSel = row;
        repaintCells();
    }
}

void VSFlexGrid::setCol(int col) {
    if (m_row >= 0) {
        moveCurrent(m_row, col);
    } else if (validCol(col)) {
        // No data rows: the column is kept for the rows to come.
        m_col = m_colSel = col;
        repaintCells();
    }
}

void VSFlexGrid::setRowSel(int row) {
    if (!validRow(row) || row == m_rowSel)
        return;
    m_rowSel = row;
    repaintCells();
    emit SelChange();
}

void VSFlexGrid::setColSel(int col) {
    if (!validCol(col) || col == m_colSel)
        return;
    m_colSel = col;
    repaintCells();
    emit SelChange();
}

void VSFlexGrid::Select(int row, int col, int rowSel, int colSel) {
    // After a vetoed move the selection must stay as it was, so the far corner is not touched.
    // Negative ends mean the start cell, giving a selection of one cell.
    if (!moveCurrent(row, col))
        return;
    setRowSel(rowSel < 0 ? row : rowSel);
    setColSel(colSel < 0 ? col : colSel);
}

// ---- cells --------------------------------------------------------------------------------------

QString VSFlexGrid::TextMatrix(int row, int col) const {
    if (!validRow(row) || !validCol(col))
        return QString();
    return m_rows[size_t(row)].cells[size_t(col)].text;
}

void VSFlexGrid::setTextMatrix(int row, int col, const QString& text) {
    if (!validRow(row) || !validCol(col))
        return;
    QString& cell = m_rows[size_t(row)].cells[size_t(col)].text;
    // Equal text causes no repaint and no CellChanged, so a handler that writes the same text back
    // does not set off an endless chain.
    if (cell == text)
        return;
    cell = text;
    if (row < m_fixedRows)
        invalidateLayout();  // a header's line count sets its height
    repaintCells();
    // Raised last, once the new text is stored; the handler may change the grid, and the cell
    // reference taken above is not used after it.
    emit CellChanged(row, col);
}

double VSFlexGrid::ValueMatrix(int row, int col) const {
    const QString text = TextMatrix(row, col).trimmed();
    // Boolean text has a numeric value here: "True" in any case reads -1 and "False" reads 0.
    // Other text goes through parseNumber, so "1,250" reads 1250 and "abc" reads 0.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0;
    double value = 0;
    return parseNumber(text, &value) ? value : 0;
}

bool VSFlexGrid::isChecked(const QString& text) const {
    const QString t = text.trimmed();
    // A cell counts as ticked when it holds "True" in any case or a number other than zero: "1"
    // and "-1" are ticked; "0", "False", other words and blank text are not.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    double value = 0;
    return parseNumber(t, &value) && value != 0;
}

QVariant VSFlexGrid::Cell(int setting, int row1, int col1, int, int) const {
    // A negative row or column stands for the current one. The two end arguments are ignored,
    // because one call reads one cell.
    const int row = row1 < 0 ? m_row : row1;
    const int col = col1 < 0 ? m_col : col1;
    if (!validRow(row) || !validCol(col))
        return QVariant();
    const GridRow& r = m_rows[size_t(row)];
    const GridCell& cell = r.cells[size_t(col)];
    switch (setting) {
        case CellText:
            return cell.text;
        case CellAlignment:
            return cell.alignment < 0 ? m_cols[size_t(col)].alignment : int(cell.alignment);
        case CellPicture:
            return r.pictures.contains(col) ? QVariant::fromValue(r.pictures.value(col))
                                            : QVariant();
        case CellBackColor:
            // An unset colour reads 0, the same as black, so the result alone does not show
            // whether the cell has a colour of its own.
            return (cell.flags & HasBack) ? cell.back : 0u;
        case CellForeColor:
            return (cell.flags & HasFore) ? cell.fore : 0u;
        case CellFontBold:
            return bool(cell.flags & Bold);
        case CellFontItalic:
            return bool(cell.flags & Italic);
        case CellFontUnderline:
            return bool(cell.flags & Underline);
        default:
            return QVariant();
    }
}

void VSFlexGrid::setCell(int setting, int row1, int col1, int row2, int col2,
                         const QVariant& value) {
    // Negative ends fall back step by step, first to the current cell and then to the start of the
    // range: 2, 1, -1, -1 touches cell (2, 1) alone. The ends may also come in reverse order.
    if (row1 < 0)
        row1 = m_row;
    if (col1 < 0)
        col1 = m_col;
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    // The range is clipped to the grid instead of being rejected. With no current row both ends
    // are still -1 here; only the start is raised to 0, so the range is empty and nothing is
    // written.
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, Cols() - 1);
    if (row1 > row2 || col1 > col2)
        return;
    // An invalid QVariant takes back a cell's own colour or alignment, after which the cell
    // follows the column or the grid again.
    const bool clear = !value.isValid();
    auto setFlag = [](GridCell& c, quint8 flag, bool on) {
        c.flags = on ? quint8(c.flags | flag) : quint8(c.flags & ~flag);
    };
    for (int r = row1; r <= row2; ++r) {
        GridRow& row = m_rows[size_t(r)];
        for (int c = col1; c <= col2; ++c) {
            GridCell& cell = row.cells[size_t(c)];
            switch (setting) {
                case CellText:
                    // Text goes through setTextMatrix, so CellChanged is raised for each cell
                    // whose text differs. The other settings raise no signal.
                    setTextMatrix(r, c, value.toString());
                    break;
                case CellAlignment:
                    // -1 means that the cell follows its column's alignment, which is what Cell
                    // and paintCell look for.
                    cell.alignment = clear ? qint8(-1) : qint8(std::clamp(value.toInt(), -1, 9));
                    break;
                case CellPicture: {
                    const QPixmap pixmap = value.value<QPixmap>();
                    // A null pixmap removes the entry, so an entry in the map means there is
                    // something to draw.
                    if (pixmap.isNull())
                        row.pictures.remove(c);
                    else
                        row.pictures.insert(c, pixmap);
                    break;
                }
                case CellBackColor:
                    setFlag(cell, HasBack, !clear);
                    cell.back = clear ? 0u : value.toUInt();
                    break;
                case CellForeColor:
                    setFlag(cell, HasFore, !clear);
                    cell.fore = clear ? 0u : value.toUInt();
                    break;
                case CellFontBold:
                    setFlag(cell, Bold, value.toBool());
                    break;
                case CellFontItalic:
                    setFlag(cell, Italic, value.toBool());
                    break;
                case CellFontUnderline:
                    setFlag(cell, Underline, value.toBool());
                    break;
                default:
                    return;
            }
        }
    }
    repaintCells();
}

// ---- rows ---------------------------------------------------------------------------------------

void VSFlexGrid::AddItem(const QString& item, int index) {
    GridRow row = makeRow();
    const size_t cols = row.cells.size();
    size_t c = 0;
    qsizetype start = 0;
    // Splits the text at tabs from column 0. "a\tb" in a grid of three columns fills the first two
    // and leaves the third blank; pieces beyond the last column are dropped. The row is complete
    // before it enters the grid, so no CellChanged is raised.
    for (;;) {
        const qsizetype tab = item.indexOf(QLatin1Char('\t'), start);
        if (c < cols)
            row.cells[c].text = item.mid(start, tab < 0 ? -1 : tab - start);
        ++c;
        if (tab < 0 || c >= cols)
            break;
        start = tab + 1;
    }
    // An index below 0 or past the end appends the row.
    if (index < 0 || index > Rows())
        index = Rows();
    if (index == Rows())
        m_rows.push_back(std::move(row));
    else
        m_rows.insert(m_rows.begin() + index, std::move(row));
    // The current cell keeps its row number, not its contents: with row 3 current, an insert at
    // row 2 leaves row 3 current, which now holds the former row 2.
    fixCursor();
    invalidateLayout();
}

void VSFlexGrid::RemoveItem(int index) {
    // A negative index means the last row. In an empty grid this gives -1 again, and the check
    // below ends the call.
    if (index < 0)
        index = Rows() - 1;
    if (!validRow(index))
        return;
    if (isEditing())
        endOwnEdit(false);
    m_rows.erase(m_rows.begin() + index);
    fixCursor();
    invalidateLayout();
}

QVariant VSFlexGrid::RowData(int row) const {
    return validRow(row) ? m_rows[size_t(row)].data : QVariant();
}

void VSFlexGrid::setRowData(int row, const QVariant& data) {
    if (validRow(row))
        m_rows[size_t(row)].data = data;
}

bool VSFlexGrid::RowHidden(int row) const {
    return validRow(row) && m_rows[size_t(row)].hidden;
}

void VSFlexGrid::setRowHidden(int row, bool hidden) {
    if (!validRow(row) || m_rows[size_t(row)].hidden == hidden)
        return;
    m_rows[size_t(row)].hidden = hidden;
    invalidateLayout();
}

int VSFlexGrid::RowHeight(int row) const {
    if (!validRow(row))
        return 0;
    const GridRow& r = m_rows[size_t(row)];
    // Hiding is not taken into account for a data row: it still reports its set or default height,
    // so callers must ask RowHidden as well.
    if (r.height >= 0)
        return r.height;
    if (row < m_fixedRows)
        return rowPixels(row) * TwipsPerPixel;
    return defaultRowPixels() * TwipsPerPixel;
}

void VSFlexGrid::setRowHeight(int row, int twips) {
    if (!validRow(row))
        return;
    // Any negative height returns the row to automatic height. A height of 0 makes it disappear
    // without setting its hidden flag.
    m_rows[size_t(row)].height = twips < 0 ? -1 : twips;
    invalidateLayout();
}

int VSFlexGrid::RowPos(int row) const {
    if (!validRow(row))
        return 0;
    ensureLayout();
    int y = m_rowY[size_t(row)];
    // Header rows do not scroll. A data row's position is relative to the visible area and is
    // negative once it has scrolled past the top.
    if (row >= m_fixedRows)
        y -= verticalScrollBar()->value();
    return y * TwipsPerPixel;
}

int VSFlexGrid::FindRow(const QVariant& item, int row, int col, bool caseSensitive,
                        bool fullMatch) const {
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString wanted = item.toString();
    for (int r = row < 0 ? m_fixedRows : row; r < Rows(); ++r) {
        // A negative column searches the RowData values instead of cell text, and rows without
        // data are passed over.
        if (col < 0) {
            const QVariant& data = m_rows[size_t(r)].data;
            if (!data.isValid())
                continue;
            // Only an exact, case-sensitive search compares the stored values themselves. The
            // other kinds compare their text, so a number can then be found by how it is written.
            if (!caseSensitive || !fullMatch) {
                const QString text = data.toString();
                if (fullMatch ? text.compare(wanted, cs) == 0 : text.startsWith(wanted, cs))
                    return r;
            } else if (data == item) {
                return r;
            }
        } else {
            if (!validCol(col))
                return -1;
            const QString& text = m_rows[size_t(r)].cells[size_t(col)].text;
            if (fullMatch ? text.compare(wanted, cs) == 0 : text.startsWith(wanted, cs))
                return r;
        }
    }
    return -1;
}

// ---- outline ------------------------------------------------------------------------------------

int VSFlexGrid::RowOutlineLevel(int row) const {
    return validRow(row) ? m_rows[size_t(row)].level : 0;
}

void VSFlexGrid::setRowOutlineLevel(int row, int level) {
    if (!validRow(row))
        return;
    // Setting a level hides or shows nothing by itself; visibility is worked out when a node's
    // collapsed state changes.
    m_rows[size_t(row)].level = std::max(0, level);
    repaintCells();
}

bool VSFlexGrid::IsSubtotal(int row) const {
    return validRow(row) && m_rows[size_t(row)].subtotal;
}

void VSFlexGrid::setIsSubtotal(int row, bool subtotal) {
    if (!validRow(row))
        return;
    m_rows[size_t(row)].subtotal = subtotal;
    repaintCells();
}

bool VSFlexGrid::IsCollapsed(int row) const {
    return validRow(row) && m_rows[size_t(row)].collapsed;
}

void VSFlexGrid::setIsCollapsed(int row, bool collapsed) {
    if (!validRow(row) || m_rows[size_t(row)].collapsed == collapsed)
        return;
    m_rows[size_t(row)].collapsed = collapsed;
    // The rows are hidden or shown before the signal, so an AfterCollapse handler finds them in
    // their final state.
    applyOutlineVisibility(row);
    emit AfterCollapse(row, collapsed);
}

// The rows below a node, up to the next row of its level or a lower one, are hidden while the
// node or a node between is collapsed.
void VSFlexGrid::applyOutlineVisibility(int row) {
    const int level = m_rows[size_t(row)].level;
    const bool collapsed = m_rows[size_t(row)].collapsed;
    // Suppose a level 1 node is expanded and below it come a collapsed level 2 node, a level 3 row
    // and another level 2 row. The first sets hiddenBelow to 2, the level 3 row is hidden because
    // 3 > 2, and the last row resets hiddenBelow and is shown.
    int hiddenBelow = INT_MAX;  // rows deeper than this level sit under a collapsed inner node
    for (int r = row + 1; r < Rows(); ++r) {
        GridRow& child = m_rows[size_t(r)];
        if (child.level <= level)
            break;
        if (child.level <= hiddenBelow)
            hiddenBelow = INT_MAX;
        // Overwrites the flag that setRowHidden uses, so a row hidden by hand below the node shows
        // again when the node is expanded.
        child.hidden = collapsed || child.level > hiddenBelow;
        if (!collapsed && hiddenBelow == INT_MAX && child.subtotal && child.collapsed)
            hiddenBelow = child.level;
    }
    invalidateLayout();
}

void VSFlexGrid::setOutlineBar(int bar) {
    m_outlineBar = bar;
    repaintCells();
}

void VSFlexGrid::setOutlineCol(int col) {
    if (validCol(col))
        m_outlineCol = col;
    repaintCells();
}

// ---- columns ------------------------------------------------------------------------------------

QString VSFlexGrid::ColKey(int col) const {
    return validCol(col) ? m_cols[size_t(col)].key : QString();
}

void VSFlexGrid::setColKey(int col, const QString& key) {
    if (validCol(col))
        m_cols[size_t(col)].key = key;
}

int VSFlexGrid::ColIndex(const QString& key) const {
    for (int c = 0; c < Cols(); ++c) {
        // Keys are compared exactly, including case, and the first match wins. The -1 for an
        // unknown key is accepted by the column getters, which then return their empty values.
        if (m_cols[size_t(c)].key == key)
            return c;
    }
    return -1;
}

bool VSFlexGrid::ColHidden(int col) const {
    return validCol(col) && m_cols[size_t(col)].hidden;
}

void VSFlexGrid::setColHidden(int col, bool hidden) {
    if (!validCol(col) || m_cols[size_t(col)].hidden == hidden)
        return;
    m_cols[size_t(col)].hidden = hidden;
    invalidateLayout();
}

int VSFlexGrid::ColDataType(int col) const {
    return validCol(col) ? m_cols[size_t(col)].dataType : DataTypeEmpty;
}

void VSFlexGrid::setColDataType(int col, int type) {
    if (!validCol(col))
        return;
    m_cols[size_t(col)].dataType = type;
    repaintCells();
}

int VSFlexGrid::ColWidth(int col) const {
    if (!validCol(col))
        return 0;
    const int w = m_cols[size_t(col)].width;
    // A stored -1 means that no width was set. 0 is a real width and makes the column vanish.
    return w >= 0 ? w : kDefaultColWidthTwips;
}

void VSFlexGrid::setColWidth(int col, int twips) {
    if (!validCol(col))
        return;
    m_cols[size_t(col)].width = twips < 0 ? -1 : twips;
    invalidateLayout();
}

int VSFlexGrid::ColAlignment(int col) const {
    return validCol(col) ? m_cols[size_t(col)].alignment : AlignGeneral;
}

void VSFlexGrid::setColAlignment(int col, int alignment) {
    if (!validCol(col))
        return;
    m_cols[size_t(col)].alignment = std::clamp(alignment, 0, 9);
    repaintCells();
}

int VSFlexGrid::ColPos(int col) const {
    if (!validCol(col))
        return 0;
    ensureLayout();
    int x = m_colX[size_t(col)];
    if (col >= m_fixedCols)
        x -= horizontalScrollBar()->value();
    return x * TwipsPerPixel;
}

// ---- sorting ------------------------------------------------------------------------------------

void VSFlexGrid::setSort(int order) {
    // The order is remembered even when nothing can be sorted. A call sorts once; rows added later
    // are not put in order by it.
    m_sort = order;
    if (order <= SortNone || order > SortStringDescending || m_col < 0 || Rows() <= m_fixedRows)
        return;
    // The open edit is accepted rather than dropped, so that its text takes part in the sort and
    // is stored before the rows change places.
    if (isEditing())
        endOwnEdit(true);
    // The selected columns are the sort keys, from left to right, whichever way the selection was
    // drawn. The leftmost decides first and the next ones break ties.
    int first = m_col;
    int last = m_colSel < 0 ? m_col : m_colSel;
    if (first > last)
        std::swap(first, last);
    // Orders come in pairs, ascending first: 3 gives kind 2 ascending, and 4 gives kind 2
    // descending.
    const bool descending = order % 2 == 0;
    const int kind = (order + 1) / 2;  // 1 generic, 2 numeric, 3 text without case, 4 text

    // Each row's keys are worked out once: numbers parsed, text folded for comparing.
    struct Key {
        QString text;
        double number = 0;
        bool numeric = false;
    };
    const int keyCols = last - first + 1;
    const size_t count = m_rows.size() - size_t(m_fixedRows);
    // One flat array holds all keys: column c of data row i is at i * keyCols + c.
    std::vector<Key> keys(count * size_t(keyCols));
    for (size_t i = 0; i < count; ++i) {
        const GridRow& row = m_rows[size_t(m_fixedRows) + i];
        for (int c = 0; c < keyCols; ++c) {
            const QString& text = row.cells[size_t(first + c)].text;
            Key& key = keys[i * size_t(keyCols) + size_t(c)];
            // In a numeric sort, text that is not a number keeps its initial 0 and so sorts among
            // the zeros.
            if (kind <= 2)
                key.numeric = parseNumber(text, &key.number);
            if (kind == 4 || (kind == 1 && key.numeric))
                key.text = text;
            else if (kind != 2)
                key.text = text.toCaseFolded();
        }
    }
    auto compareKeys = [kind](const Key& a, const Key& b) -> int {
        // In a generic sort two numbers compare by value, so "9" comes before "10", which a text
        // comparison would reverse.
        if (kind == 2 || (kind == 1 && a.numeric && b.numeric))
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        if (kind == 1 && a.numeric != b.numeric)
            return a.numeric ? -1 : 1;  // numbers before other text
        return a.text.compare(b.text);
    };
    std::vector<size_t> sequence(count);
    for (size_t i = 0; i < count; ++i)
        sequence[i] = i;
    // Sorting row numbers leaves the keys in place. Rows with equal keys keep their earlier order,
    // in descending sorts too, because the comparison returns false both ways for them.
    std::stable_sort(sequence.begin(), sequence.end(), [&](size_t a, size_t b) {
        for (int c = 0; c < keyCols; ++c) {
            const int d = compareKeys(keys[a * size_t(keyCols) + size_t(c)],
                                      keys[b * size_t(keyCols) + size_t(c)]);
            if (d != 0)
                return descending ? d > 0 : d < 0;
        }
        return false;
    });
    // Whole rows are moved, so outline level, row data, pictures and hidden flag travel with the
    // text. The current row stays a number and may hold another row afterwards.
    std::vector<GridRow> sorted;
    sorted.reserve(count);
    for (size_t i : sequence)
        sorted.push_back(std::move(m_rows[size_t(m_fixedRows) + i]));
    std::move(sorted.begin(), sorted.end(), m_rows.begin() + m_fixedRows);
    invalidateLayout();
}

// ---- behaviour and look -------------------------------------------------------------------------

void VSFlexGrid::setFocusRect(int focusRect) {
    m_focusRect = focusRect;
    repaintCells();
}

void VSFlexGrid::setSelectionMode(int mode) {
    m_selectionMode = mode;
    repaintCells();
}

void VSFlexGrid::setHighlight(int highlight) {
    m_highlight = highlight;
    repaintCells();
}

void VSFlexGrid::setScrollTrack(bool track) {
    m_scrollTrack = track;
    verticalScrollBar()->setTracking(track);
    horizontalScrollBar()->setTracking(track);
}

void VSFlexGrid::setRedraw(int redraw) {
    if (redraw == m_redraw)
        return;
    const bool was = m_redraw != 0;
    m_redraw = redraw;
    // Changing between two non-zero values keeps painting on and needs no work.
    if (was == (redraw != 0))
        return;
    if (redraw != 0) {
        // While painting is off, invalidateLayout only marks things stale and queues nothing, so
        // the pending layout has to be caught up here before updates are allowed again.
        ensureLayout();
        updateScrollBars();
        viewport()->setUpdatesEnabled(true);
        placeEditor();
        viewport()->update();
    } else {
        viewport()->setUpdatesEnabled(false);
    }
}

void VSFlexGrid::setMousePointer(int pointer) {
    if (pointer == m_mousePointer)
        return;
    m_mousePointer = pointer;
    switch (pointer) {
        case PointerArrow:
            viewport()->setCursor(Qt::ArrowCursor);
            break;
        case PointerCross:
            viewport()->setCursor(Qt::CrossCursor);
            break;
        case PointerIBeam:
            viewport()->setCursor(Qt::IBeamCursor);
            break;
        case PointerHourglass:
            viewport()->setCursor(Qt::WaitCursor);
            break;
        case PointerHand:
            viewport()->setCursor(Qt::PointingHandCursor);
            break;
        default:
            // Other values remove the viewport's own pointer, so it takes over the one of the
            // widget around it.
            viewport()->unsetCursor();
            break;
    }
}

void VSFlexGrid::setColor(quint32& member, quint32 color) {
    // Only the three colour bytes are kept: 0xFF123456 is stored as 0x123456.
    member = color & 0xFFFFFFu;
    repaintCells();
}

void VSFlexGrid::setBackColor(quint32 color) {
    setColor(m_backColor, color);
}

void VSFlexGrid::setBackColorAlternate(quint32 color) {
    setColor(m_backColorAlternate, color);
}

void VSFlexGrid::setBackColorFixed(quint32 color) {
    setColor(m_backColorFixed, color);
}

void VSFlexGrid::setBackColorSel(quint32 color) {
    setColor(m_backColorSel, color);
}

void VSFlexGrid::setBackColorBkg(quint32 color) {
    setColor(m_backColorBkg, color);
}

void VSFlexGrid::setForeColor(quint32 color) {
    setColor(m_foreColor, color);
}

void VSFlexGrid::setForeColorFixed(quint32 color) {
    setColor(m_foreColorFixed, color);
}

void VSFlexGrid::setForeColorSel(quint32 color) {
    setColor(m_foreColorSel, color);
}

void VSFlexGrid::setGridColor(quint32 color) {
    setColor(m_gridColor, color);
}

void VSFlexGrid::setGridColorFixed(quint32 color) {
    setColor(m_gridColorFixed, color);
}

// ---- geometry -----------------------------------------------------------------------------------

int VSFlexGrid::defaultRowPixels() const {
    return fontMetrics().height() + 4;
}

int VSFlexGrid::rowPixels(int row) const {
    const GridRow& r = m_rows[size_t(row)];
    // The order of these checks is the order of precedence: hidden, then a height set by the
    // caller, then a header's line count, then the default height. Layout and key movement both
    // depend on 0 meaning "not shown".
    if (r.hidden)
        return 0;
    if (r.height >= 0)
        return twipsToPixels(r.height);
    if (row < m_fixedRows) {
        // A header is as tall as its tallest caption.
        int lines = 1;
        for (const GridCell& cell : r.cells)
            lines = std::max(lines, int(cell.text.count(QLatin1Char('\n'))) + 1);
        if (lines > 1)
            return lines * fontMetrics().lineSpacing() + 4;
    }
    return defaultRowPixels();
}

int VSFlexGrid::colPixels(int col) const {
    const GridColumn& c = m_cols[size_t(col)];
    if (c.hidden)
        return 0;
    return twipsToPixels(c.width >= 0 ? c.width : kDefaultColWidthTwips);
}

void VSFlexGrid::invalidateLayout() {
    // Marks the positions stale and queues one relayout, however many changes arrive before the
    // event loop runs: hiding 1000 rows in a row costs one pass. Code that needs positions sooner
    // calls ensureLayout and does not wait for it.
    m_layoutDirty = true;
    m_scrollBarsDirty = true;
    if (m_redraw == 0 || m_layoutPosted)
        return;
    m_layoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that a change made while this runs can queue another pass. Redraw
            // is checked again because it may have been switched off since the call was queued.
            m_layoutPosted = false;
            if (m_redraw == 0)
                return;
            ensureLayout();
            updateScrollBars();
            placeEditor();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void VSFlexGrid::ensureLayout() const {
    if (!m_layoutDirty)
        return;
    const int rows = Rows();
    const int cols = Cols();
    // Holds the top of each row plus the end of the last one, hence one element more than there
    // are rows. Heights 20, 0, 20 give 0, 20, 20, 40; a row's height is the difference to the next
    // entry, and a hidden row has a difference of 0.
    m_rowY.resize(size_t(rows) + 1);
    m_rowY[0] = 0;
    for (int r = 0; r < rows; ++r)
        m_rowY[size_t(r) + 1] = m_rowY[size_t(r)] + rowPixels(r);
    m_colX.resize(size_t(cols) + 1);
    m_colX[0] = 0;
    for (int c = 0; c < cols; ++c)
        m_colX[size_t(c) + 1] = m_colX[size_t(c)] + colPixels(c);
    m_layoutDirty = false;
}

int VSFlexGrid::fixedHeight() const {
    ensureLayout();
    return m_rowY[size_t(m_fixedRows)];
}

int VSFlexGrid::fixedWidth() const {
    ensureLayout();
    return m_colX[size_t(m_fixedCols)];
}

void VSFlexGrid::updateScrollBars() {
    ensureLayout();
    // The viewport size enters into the ranges below, so a resize must call this function even
    // though the row and column positions are still good.
    m_scrollBarsDirty = false;
    const QSize size = viewport()->size();
    const int fh = fixedHeight();
    const int fw = fixedWidth();
    const int dataHeight = m_rowY.back() - fh;
    const int dataWidth = m_colX.back() - fw;
    // The bars scroll the data area only, without the headers. With 1000 pixels of data, a
    // viewport 300 high and a header of 20, the page is 280 and the bar runs from 0 to 720. The
    // lower limit of 1 holds when the headers fill the view.
    const int pageHeight = std::max(1, size.height() - fh);
    const int pageWidth = std::max(1, size.width() - fw);
    verticalScrollBar()->setRange(0, std::max(0, dataHeight - pageHeight));
    verticalScrollBar()->setPageStep(pageHeight);
    verticalScrollBar()->setSingleStep(defaultRowPixels());
    horizontalScrollBar()->setRange(0, std::max(0, dataWidth - pageWidth));
    horizontalScrollBar()->setPageStep(pageWidth);
    horizontalScrollBar()->setSingleStep(20);
}

void VSFlexGrid::repaintCells() {
    if (m_redraw != 0)
        viewport()->update();
}

QRect VSFlexGrid::cellRect(int row, int col) const {
    if (!validRow(row) || !validCol(col))
        return QRect();
    ensureLayout();
    // The rectangle is in viewport pixels and is not clipped: a cell scrolled away can lie behind
    // the headers or outside the view, and a hidden one has no width or height. A cell outside the
    // grid gives a null rectangle.
    int x = m_colX[size_t(col)];
    int y = m_rowY[size_t(row)];
    if (col >= m_fixedCols)
        x -= horizontalScrollBar()->value();
    if (row >= m_fixedRows)
        y -= verticalScrollBar()->value();
    return QRect(x, y, m_colX[size_t(col) + 1] - m_colX[size_t(col)],
                 m_rowY[size_t(row) + 1] - m_rowY[size_t(row)]);
}

int VSFlexGrid::rowAt(int y) const {
    ensureLayout();
    if (y < 0)
        return -1;
    const int fh = m_rowY[size_t(m_fixedRows)];
    int first = 0;
    int last = m_fixedRows;  // rows [first, last)
    // Above the header's lower edge only fixed rows are searched, without the scroll offset. Below
    // it the offset is added, which turns the viewport position into a position in the cached
    // sums.
    if (y >= fh) {
        y += verticalScrollBar()->value();
        first = m_fixedRows;
        last = Rows();
    }
    auto begin = m_rowY.begin() + first;
    auto end = m_rowY.begin() + last + 1;
    // Finds the first edge beyond y; the row before it contains y. With edges 0, 20, 20, 40, y =
    // 20 stops at the last edge and gives row 2, so row 1, of height 0, is never hit.
    auto it = std::upper_bound(begin, end, y);
    if (it == begin || it == end)
        return -1;
    return int(it - m_rowY.begin()) - 1;
}

int VSFlexGrid::colAt(int x) const {
    ensureLayout();
    if (x < 0)
        return -1;
    const int fw = m_colX[size_t(m_fixedCols)];
    int first = 0;
    int last = m_fixedCols;
    // Works across as rowAt does down: fixed columns are searched unscrolled, the others with the
    // scroll offset added.
    if (x >= fw) {
        x += horizontalScrollBar()->value();
        first = m_fixedCols;
        last = Cols();
    }
    auto begin = m_colX.begin() + first;
    auto end = m_colX.begin() + last + 1;
    auto it = std::upper_bound(begin, end, x);
    // No edge beyond x means that the position lies to the right of the last column.
    if (it == begin || it == end)
        return -1;
    return int(it - m_colX.begin()) - 1;
}

int VSFlexGrid::CellLeft() const {
    return cellRect(m_row, m_col).left() * TwipsPerPixel;
}

int VSFlexGrid::CellTop() const {
    return cellRect(m_row, m_col).top() * TwipsPerPixel;
}

int VSFlexGrid::CellWidth() const {
    return cellRect(m_row, m_col).width() * TwipsPerPixel;
}

int VSFlexGrid::CellHeight() const {
    return cellRect(m_row, m_col).height() * TwipsPerPixel;
}

int VSFlexGrid::ClientWidth() const {
    return viewport()->width() * TwipsPerPixel;
}

int VSFlexGrid::ClientHeight() const {
    return viewport()->height() * TwipsPerPixel;
}

int VSFlexGrid::TopRow() const {
    if (Rows() <= m_fixedRows)
        return m_fixedRows;
    // The first pixel below the headers belongs to the top visible row. That row may be partly
    // scrolled away.
    const int r = rowAt(fixedHeight());
    return r < 0 ? m_fixedRows : r;
}

void VSFlexGrid::setTopRow(int row) {
    if (!validRow(row) || row < m_fixedRows)
        return;
    ensureLayout();
    // setValue is limited to the bar's present range. With a range from before the last change, a
    // row just added could not be reached.
    if (m_scrollBarsDirty)
        updateScrollBars();
    verticalScrollBar()->setValue(m_rowY[size_t(row)] - fixedHeight());
}

int VSFlexGrid::LeftCol() const {
    if (Cols() <= m_fixedCols)
        return m_fixedCols;
    const int c = colAt(fixedWidth());
    return c < 0 ? m_fixedCols : c;
}

void VSFlexGrid::setLeftCol(int col) {
    if (!validCol(col) || col < m_fixedCols)
        return;
    ensureLayout();
    if (m_scrollBarsDirty)
        updateScrollBars();
    horizontalScrollBar()->setValue(m_colX[size_t(col)] - fixedWidth());
}

void VSFlexGrid::ShowCell(int row, int col) {
    ensureLayout();
    if (m_scrollBarsDirty)
        updateScrollBars();
    const QSize size = viewport()->size();
    if (validRow(row) && row >= m_fixedRows) {
        const int fh = fixedHeight();
        const int top = m_rowY[size_t(row)] - fh;
        const int bottom = m_rowY[size_t(row) + 1] - fh;
        const int page = std::max(0, size.height() - fh);
        QScrollBar* bar = verticalScrollBar();
        // Scrolls no further than needed: upwards until the row's top shows, downwards until its
        // bottom does. A row taller than the page is shown from its top: with a page of 100 and a
        // row from 300 to 450, the bar goes to 300 and not to 350.
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + page)
            bar->setValue(std::min(top, bottom - page));
    }
    if (validCol(col) && col >= m_fixedCols) {
        const int fw = fixedWidth();
        const int left = m_colX[size_t(col)] - fw;
        const int right = m_colX[size_t(col) + 1] - fw;
        const int page = std::max(0, size.width() - fw);
        QScrollBar* bar = horizontalScrollBar();
        if (left < bar->value())
            bar->setValue(left);
        else if (right > bar->value() + page)
            bar->setValue(std::min(left, right - page));
    }
}

void VSFlexGrid::Refresh() {
    ensureLayout();
    updateScrollBars();
    placeEditor();
    // Draws before returning, unlike repaintCells, so the screen is current even if the caller
    // goes on working without an event loop.
    if (m_redraw != 0)
        viewport()->repaint();
}

void VSFlexGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    placeEditor();
}

void VSFlexGrid::changeEvent(QEvent* event) {
    // Automatic row heights come from the font, so a new font or style moves every row below them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidateLayout();
    QAbstractScrollArea::changeEvent(event);
}

void VSFlexGrid::scrollContentsBy(int, int) {
    // The base class would shift the viewport's pixels, taking the fixed rows and columns along.
    // Drawing everything again keeps the headers in place.
    placeEditor();
    repaintCells();
}

// ---- painting -----------------------------------------------------------------------------------

void VSFlexGrid::paintEvent(QPaintEvent*) {
    ensureLayout();
    // A paint can arrive before the queued relayout has run, and the scroll offsets read below
    // must fit the current layout.
    if (m_scrollBarsDirty)
        updateScrollBars();
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, fromBgr(m_backColorBkg));
    const int fh = std::min(fixedHeight(), area.height());
    const int fw = std::min(fixedWidth(), area.width());
    const int sx = horizontalScrollBar()->value();
    const int sy = verticalScrollBar()->value();
    const int rows = Rows();
    const int cols = Cols();
    // Four blocks are drawn: the data scrolled both ways, the fixed columns scrolled down only,
    // the header rows scrolled across only, and the corner fixed. Each is clipped to its own area,
    // so scrolled cells cannot run into the headers.
    paintBlock(painter, m_fixedRows, rows, m_fixedCols, cols, -sx, -sy,
               QRect(fw, fh, area.width() - fw, area.height() - fh));
    paintBlock(painter, m_fixedRows, rows, 0, m_fixedCols, 0, -sy,
               QRect(0, fh, fw, area.height() - fh));
    paintBlock(painter, 0, m_fixedRows, m_fixedCols, cols, -sx, 0,
               QRect(fw, 0, area.width() - fw, fh));
    paintBlock(painter, 0, m_fixedRows, 0, m_fixedCols, 0, 0, QRect(0, 0, fw, fh));

    // The focus rectangle around the current cell.
    if (m_focusRect != 0 && hasFocus() && !isEditing() && m_row >= m_fixedRows &&
        m_col >= m_fixedCols) {
        const QRect rect = cellRect(m_row, m_col);
        if (!rect.isEmpty()) {
            painter.setClipRect(QRect(fw, fh, area.width() - fw, area.height() - fh));
            QPen pen(fromBgr(m_foreColor));
            // 2 draws a heavy frame, inset so that the thicker pen stays inside the cell; 1 draws
            // a dotted one; other non-zero values draw a thin solid one.
            if (m_focusRect == 2) {
                pen.setWidth(2);
                painter.setPen(pen);
                painter.drawRect(rect.adjusted(1, 1, -1, -1));
            } else {
                if (m_focusRect == 1)
                    pen.setStyle(Qt::DotLine);
                painter.setPen(pen);
                painter.drawRect(rect.adjusted(0, 0, -2, -2));
            }
        }
    }
}

void VSFlexGrid::paintBlock(QPainter& painter, int row0, int row1, int col0, int col1, int dx,
                            int dy, const QRect& clip) {
    if (clip.isEmpty() || row0 >= row1 || col0 >= col1)
        return;
    painter.save();
    painter.setClipRect(clip);
    // First row and column that reach into the clip rectangle.
    auto rowBegin =
        std::upper_bound(m_rowY.begin() + row0, m_rowY.begin() + row1 + 1, clip.top() - dy);
    // Subtracting dy turns the clip edge into a position in the cached sums: scrolled by 100 under
    // a header of 20, the search is for 20 + 100 = 120. The row before the next edge is the first
    // that shows, so a long grid is not walked from its start.
    int firstRow = std::max(row0, int(rowBegin - m_rowY.begin()) - 1);
    auto colBegin =
        std::upper_bound(m_colX.begin() + col0, m_colX.begin() + col1 + 1, clip.left() - dx);
    int firstCol = std::max(col0, int(colBegin - m_colX.begin()) - 1);
    for (int r = firstRow; r < row1; ++r) {
        const int top = m_rowY[size_t(r)] + dy;
        if (top > clip.bottom())
            break;
        const int height = m_rowY[size_t(r) + 1] - m_rowY[size_t(r)];
        if (height <= 0)
            continue;
        for (int c = firstCol; c < col1; ++c) {
            const int left = m_colX[size_t(c)] + dx;
            if (left > clip.right())
                break;
            const int width = m_colX[size_t(c) + 1] - m_colX[size_t(c)];
            if (width <= 0)
                continue;
            paintCell(painter, r, c, QRect(left, top, width, height));
        }
    }
    painter.restore();
}

bool VSFlexGrid::isSelected(int row, int col) const {
    // Fixed cells are never shown as selected, and without a current data row nothing is.
    if (m_row < m_fixedRows || m_col < 0 || row < m_fixedRows || col < m_fixedCols)
        return false;
    if (m_highlight == 0 || (m_highlight == 2 && !hasFocus()))
        return false;
    const int r0 = std::min(m_row, m_rowSel), r1 = std::max(m_row, m_rowSel);
    if (row < r0 || row > r1)
        return false;
    // Mode 1 selects whole rows, so columns are not compared, and the current cell is highlighted
    // along with the rest of its row.
    if (m_selectionMode != 1) {
        const int c0 = std::min(m_col, m_colSel), c1 = std::max(m_col, m_colSel);
        if (col < c0 || col > c1)
            return false;
        if (row == m_row && col == m_col && m_focusRect != 0)
            return false;  // the current cell shows its own colours inside the focus rectangle
    }
    return true;
}

QRect VSFlexGrid::outlineButtonRect(int row, const QRect& rect) const {
    // Painting and both mouse press handlers use this one rectangle, so the button reacts where it
    // is drawn. Each level moves it 12 pixels: at level 2 it starts 3 + 24 = 27 pixels from the
    // cell's left edge.
    const int level = m_rows[size_t(row)].level;
    const int x = rect.left() + kTextMargin + level * kOutlineIndent;
    const int y = rect.top() + (rect.height() - kOutlineButton) / 2;
    return QRect(x, y, kOutlineButton, kOutlineButton);
}

void VSFlexGrid::paintCell(QPainter& painter, int row, int col, const QRect& rect) {
    const GridRow& r = m_rows[size_t(row)];
    const GridCell& cell = r.cells[size_t(col)];
    const GridColumn& column = m_cols[size_t(col)];
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    const bool selected = isSelected(row, col);

    quint32 back;
    quint32 fore;
    // Selection colours win over the cell's own, and those win over the header and data colours.
    // Alternate rows are counted from the first data row and include hidden ones, so two visible
    // neighbours can have the same colour.
    if (selected) {
        back = m_backColorSel;
        fore = m_foreColorSel;
    } else {
        if (cell.flags & HasBack)
            back = cell.back;
        else if (fixed)
            back = m_backColorFixed;
        else
            back = (row - m_fixedRows) % 2 == 1 ? m_backColorAlternate : m_backColor;
        if (cell.flags & HasFore)
            fore = cell.fore;
        else
            fore = fixed ? m_foreColorFixed : m_foreColor;
    }
    painter.fillRect(rect, fromBgr(back));
    painter.setPen(fromBgr(fixed ? m_gridColorFixed : m_gridColor));
    // Each cell draws only its right and bottom edges; its neighbours supply the other two, so
    // lines are not doubled.
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());

    QRect content = rect.adjusted(kTextMargin, 0, -kTextMargin - 1, -1);
    if (m_outlineBar != 0 && col == m_outlineCol && row >= m_fixedRows) {
        const QRect button = outlineButtonRect(row, rect);
        if (r.subtotal) {
            painter.setPen(fromBgr(0x808080));
            painter.fillRect(button, Qt::white);
            painter.drawRect(button.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            const int cy = button.center().y();
            painter.drawLine(button.left() + 2, cy, button.right() - 2, cy);
            if (r.collapsed) {
                const int cx = button.center().x();
                painter.drawLine(cx, button.top() + 2, cx, button.bottom() - 2);
            }
        }
        // Rows without a button are indented as well, so the text of a level lines up whether or
        // not a row is a node.
        content.setLeft(button.right() + kTextMargin);
    }
    if (r.pictures.contains(col)) {
        const QPixmap pixmap = r.pictures.value(col);
        // Width and height are limited separately, and drawPixmap scales to the target, so a
        // picture too large for the cell is squeezed into it.
        const QSize size = pixmap.deviceIndependentSize().toSize().boundedTo(content.size());
        const QRect target(content.left(), content.top() + (content.height() - size.height()) / 2,
                           size.width(), size.height());
        painter.drawPixmap(target, pixmap);
        content.setLeft(target.right() + kTextMargin);
    }

    // The check box stands in for the text and is centred in the whole cell. In header rows and
    // fixed columns the caption is drawn as usual.
    if (!fixed && column.dataType == DataTypeBoolean) {
        QStyleOptionButton option;
        option.initFrom(this);
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
        option.rect = QRect(rect.left() + (rect.width() - side) / 2,
                            rect.top() + (rect.height() - side) / 2, side, side);
        option.state = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None) |
                       (isChecked(cell.text) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        return;
    }
    if (cell.text.isEmpty())
        return;
    const bool styled = cell.flags & (Bold | Italic | Underline);
    if (styled) {
        QFont f = font();
        f.setBold(cell.flags & Bold);
        f.setItalic(cell.flags & Italic);
        f.setUnderline(cell.flags & Underline);
        painter.setFont(f);
    }
    const int alignment = cell.alignment >= 0 ? cell.alignment : column.alignment;
    // Only general alignment depends on the content, so the text is parsed just for that case.
    const bool numeric = alignment == AlignGeneral && parseNumber(cell.text, nullptr);
    painter.setPen(fromBgr(fore));
    painter.drawText(content, int(qtAlignment(alignment, numeric)), cell.text);
    if (styled)
        painter.setFont(font());
}

// ---- mouse --------------------------------------------------------------------------------------

void VSFlexGrid::updateMouse(const QPoint& pos) {
    m_mouseRow = rowAt(pos.y());
    m_mouseCol = colAt(pos.x());
    // Both are set to -1 when either is outside the cells, so the two need not be checked against
    // each other later.
    if (m_mouseRow < 0 || m_mouseCol < 0) {
        m_mouseRow = -1;
        m_mouseCol = -1;
    }
}

void VSFlexGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateMouse(pos);
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    m_pressRow = row;
    m_pressCol = col;
    // Remembers that the press began on a data row. Click, the edit on release and selecting by
    // dragging all depend on it, so clearing it cancels the three together.
    m_pressOnCell = row >= m_fixedRows && col >= 0;
    if (event->button() == Qt::LeftButton && m_pressOnCell) {
        bool toggled = false;
        if (m_outlineBar != 0 && col == m_outlineCol && IsSubtotal(row)) {
            // The area that reacts is 2 pixels wider on each side than the drawn button. A press
            // there only folds the node: the current cell stays, and no Click or edit follows.
            const QRect button = outlineButtonRect(row, cellRect(row, col)).adjusted(-2, -2, 2, 2);
            if (button.contains(pos)) {
                setIsCollapsed(row, !IsCollapsed(row));
                toggled = true;
                m_pressOnCell = false;
            }
        }
        if (!toggled) {
            // Shift moves the far end of the selection and leaves the current cell where it is,
            // provided there is a current data row to extend from.
            const bool extend = (event->modifiers() & Qt::ShiftModifier) && m_row >= m_fixedRows;
            if (extend) {
                setRowSel(row);
                setColSel(col);
            } else if (!moveCurrent(row, col)) {
                m_pressOnCell = false;
            }
        }
    }
    // Raised after the move, so a handler already finds the pressed cell as the current one.
    // Positions are passed in twips.
    emit MouseDown(mouseButton(event->button()), zanto::ShiftState(event->modifiers()),
                   pos.x() * TwipsPerPixel, pos.y() * TwipsPerPixel);
    event->accept();
}

void VSFlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateMouse(pos);
    emit MouseUp(mouseButton(event->button()), zanto::ShiftState(event->modifiers()),
                 pos.x() * TwipsPerPixel, pos.y() * TwipsPerPixel);
    if (event->button() != Qt::LeftButton || !m_pressOnCell)
        return;
    m_pressOnCell = false;
    emit Click();
    // A click on the current cell of an editable grid edits it (a check box toggles).
    if (m_editable == EditKeyboardMouse && m_pressRow == m_row && m_pressCol == m_col &&
        m_row >= m_fixedRows && m_col >= m_fixedCols && !isEditing()) {
        // The press has already made the cell current, so a single click is enough to edit. After
        // a Shift press, or when a Click handler has moved on, the pressed and the current cell
        // differ and no edit starts.
        if (ColDataType(m_col) == DataTypeBoolean)
            toggleCheck(m_row, m_col);
        else
            startEdit(QString(), false);
    }
}

void VSFlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: it moves like a press, then raises DblClick (no second
    // MouseDown or Click).
    const QPoint pos = event->position().toPoint();
    updateMouse(pos);
    // The release that follows a double click therefore raises MouseUp only.
    m_pressOnCell = false;
    if (event->button() != Qt::LeftButton || m_mouseRow < m_fixedRows || m_mouseCol < 0 ||
        isEditing()) {
        event->accept();
        return;
    }
    if (m_outlineBar != 0 && m_mouseCol == m_outlineCol && IsSubtotal(m_mouseRow)) {
        const QRect button =
            outlineButtonRect(m_mouseRow, cellRect(m_mouseRow, m_mouseCol)).adjusted(-2, -2, 2, 2);
        if (button.contains(pos)) {
            setIsCollapsed(m_mouseRow, !IsCollapsed(m_mouseRow));
            event->accept();
            return;
        }
    }
    if (moveCurrent(m_mouseRow, m_mouseCol))
        emit DblClick();
    event->accept();
}

void VSFlexGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateMouse(pos);
    // Dragging moves the far end of the selection over data cells. Outside the cells both numbers
    // are -1 and the selection stays as it was.
    if ((event->buttons() & Qt::LeftButton) && m_pressOnCell && m_mouseRow >= m_fixedRows &&
        m_mouseCol >= m_fixedCols && !isEditing()) {
        setRowSel(m_mouseRow);
        setColSel(m_mouseCol);
    }
    emit MouseMove(mouseButtons(event->buttons()), zanto::ShiftState(event->modifiers()),
                   pos.x() * TwipsPerPixel, pos.y() * TwipsPerPixel);
}

// ---- keyboard -----------------------------------------------------------------------------------

int VSFlexGrid::nextVisibleRow(int row, int step) const {
    // Returns the starting number when no visible row follows, and callers take that as "no move".
    // The start itself may lie just outside the data rows, which Home and End use.
    for (int r = row + step; r >= m_fixedRows && r < Rows(); r += step) {
        if (rowPixels(r) > 0)
            return r;
    }
    return row;
}

int VSFlexGrid::nextVisibleCol(int col, int step) const {
    for (int c = col + step; c >= m_fixedCols && c < Cols(); c += step) {
        if (colPixels(c) > 0)
            return c;
    }
    return col;
}

void VSFlexGrid::keyPressEvent(QKeyEvent* event) {
    int code = zanto::VirtualKeyCode(*event);
    const int original = code;
    emit KeyDown(code, zanto::ShiftState(event->modifiers()));
    // The handler receives the code by reference and swallows the key by setting it to 0. The
    // original is checked because a key without a code is 0 from the start and must not count as
    // swallowed.
    if (original != 0 && code == 0) {
        event->accept();
        return;
    }
    // Without data cells there is nothing to move in, so the key is left to the parent widget.
    if (Rows() <= m_fixedRows || Cols() <= m_fixedCols) {
        event->ignore();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int row = m_row < m_fixedRows ? m_fixedRows : m_row;
    const int col = m_col < m_fixedCols ? m_fixedCols : m_col;
    // With Shift the step starts from the far end of the selection, so repeated presses keep
    // widening or narrowing it.
    const int fromRow = shift ? m_rowSel : row;
    const int fromCol = shift ? m_colSel : col;
    int toRow = fromRow;
    int toCol = fromCol;
    switch (event->key()) {
        case Qt::Key_Up:
            toRow = nextVisibleRow(fromRow, -1);
            break;
        case Qt::Key_Down:
            toRow = nextVisibleRow(fromRow, 1);
            break;
        case Qt::Key_Left:
            toCol = nextVisibleCol(fromCol, -1);
            break;
        case Qt::Key_Right:
            toCol = nextVisibleCol(fromCol, 1);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            ensureLayout();
            const int page = std::max(1, viewport()->height() - fixedHeight());
            const int step = event->key() == Qt::Key_PageDown ? 1 : -1;
            // Walks visible rows until one lies a page away: with rows 20 high, a page of 100 and
            // a start at 200, it stops at the row whose top is 300, five rows on. At the end of
            // the grid nextVisibleRow returns the same row, which ends the loop.
            const int target = m_rowY[size_t(fromRow)] + step * page;
            toRow = fromRow;
            for (int r = nextVisibleRow(fromRow, step); r != toRow; r = nextVisibleRow(r, step)) {
                toRow = r;
                if (step > 0 ? m_rowY[size_t(r)] >= target : m_rowY[size_t(r)] <= target)
                    break;
            }
            break;
        }
        case Qt::Key_Home:
            // The search starts one place outside the data, so the first or last cell itself can
            // be the result if it is visible.
            if (ctrl)
                toRow = nextVisibleRow(m_fixedRows - 1, 1);
            else
                toCol = nextVisibleCol(m_fixedCols - 1, 1);
            break;
        case Qt::Key_End:
            if (ctrl)
                toRow = nextVisibleRow(Rows(), -1);
            else
                toCol = nextVisibleCol(Cols(), -1);
            break;
        case Qt::Key_F2:
            if (m_editable != EditNone)
                startEdit(QString(), false);
            return;
        default: {
            const QString text = event->text();
            if (text.isEmpty() || !text.at(0).isPrint() || ctrl ||
                (event->modifiers() & Qt::AltModifier)) {
                event->ignore();
                return;
            }
            // Passed by reference like the key code: a KeyPress handler can put another character
            // in its place, such as the capital of a letter, or drop it by setting 0.
            int ascii = text.at(0).unicode();
            emit KeyPress(ascii);
            if (ascii == 0 || m_editable == EditNone || m_row < m_fixedRows ||
                m_col < m_fixedCols) {
                event->accept();
                return;
            }
            // A Boolean cell reacts to the space bar only. Elsewhere the typed character opens the
            // editor and replaces the cell's text.
            if (ColDataType(m_col) == DataTypeBoolean) {
                if (ascii == ' ')
                    toggleCheck(m_row, m_col);
            } else {
                startEdit(QString(QChar(char16_t(ascii))), true);
            }
            event->accept();
            return;
        }
    }
    // Reached when Home finds no visible row or column and returns its start, one before the first
    // data cell.
    if (toRow < m_fixedRows || toCol < m_fixedCols) {
        event->accept();
        return;
    }
    // In mode 1 Shift does not extend the selection: the key moves the current cell, starting from
    // the selection's end.
    if (shift && m_selectionMode != 1) {
        setRowSel(toRow);
        setColSel(toCol);
    } else {
        moveCurrent(toRow, toCol);
    }
    ShowCell(shift ? m_rowSel : m_row, shift ? m_colSel : m_col);
    event->accept();
}

void VSFlexGrid::keyReleaseEvent(QKeyEvent* event) {
    int code = zanto::VirtualKeyCode(*event);
    emit KeyUp(code, zanto::ShiftState(event->modifiers()));
    // Left unaccepted, so the parent widget gets the release as well.
    event->ignore();
}

void VSFlexGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus rectangle and highlight mode 2 depend on the focus, so gaining or losing it
    // changes the picture.
    repaintCells();
}

void VSFlexGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    repaintCells();
}

// ---- editing ------------------------------------------------------------------------------------

bool VSFlexGrid::isEditing() const {
    // True for a control supplied by a BeforeEdit handler as well as for the grid's own editor.
    // endOwnEdit closes only the latter.
    return m_externalEditing || (m_editor && m_editor->isVisible());
}

void VSFlexGrid::EditCell() {
    if (!isEditing())
        startEdit(QString(), false);
}

bool VSFlexGrid::startEdit(const QString& initialText, bool replaceText) {
    if (m_row < m_fixedRows || m_col < m_fixedCols || !validRow(m_row) || !validCol(m_col))
        return false;
    // Scrolling comes before BeforeEdit, so a handler that places a control over the cell gets the
    // cell's final position.
    ShowCell(m_row, m_col);
    bool cancel = false;
    m_hostAsked = false;
    // While this is set, a call to cellEditorParent or currentCellRect counts as a handler taking
    // the cell over for its own control.
    m_inBeforeEdit = true;
    emit BeforeEdit(m_row, m_col, cancel);
    m_inBeforeEdit = false;
    if (cancel)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // A control inside the viewport that took the focus without asking for the cell's place is
    // treated as having taken over too. Otherwise the grid's editor would open on top of it.
    if (focus && focus != m_editor && viewport()->isAncestorOf(focus) && !m_hostAsked) {
        m_hostAsked = true;
        m_externalEditing = true;
    }
    if (m_hostAsked)
        return true;  // a lookup control has taken the cell over
    if (ColDataType(m_col) == DataTypeBoolean)
        return false;  // check boxes toggle; they have no editor
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setObjectName(QStringLiteral("gridEditor"));
        m_editor->setFrame(false);
        m_editor->installEventFilter(this);
        m_editor->hide();
    }
    // The edited cell is remembered apart from the current one, so the text still reaches the
    // right cell when the edit ends because the current cell is moving.
    m_editRow = m_row;
    m_editCol = m_col;
    m_editor->setFont(font());
    // After a typed character the caret stands behind it and nothing is selected, so typing
    // continues. Otherwise the old text is selected, and the next character replaces it.
    m_editor->setText(replaceText ? initialText : TextMatrix(m_row, m_col));
    if (!replaceText)
        m_editor->selectAll();
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    return true;
}

void VSFlexGrid::placeEditor() {
    if (m_editor && m_editor->isVisible())
        m_editor->setGeometry(cellRect(m_editRow, m_editCol));
}

void VSFlexGrid::endOwnEdit(bool accept) {
    // Moving the focus and hiding the editor below make it lose the focus, and eventFilter then
    // calls this function again. The flag stops that second run.
    if (!m_editor || !m_editor->isVisible() || m_endingEdit)
        return;
    m_endingEdit = true;
    const int row = m_editRow;
    const int col = m_editCol;
    if (accept) {
        bool cancel = false;
        emit ValidateEdit(row, col, cancel);
        // A refusal keeps the editor open only while it has the focus. If the user has already
        // gone elsewhere, the edit closes and its text is dropped.
        if (cancel && m_editor->hasFocus()) {
            m_endingEdit = false;
            return;  // the handler keeps the user in the editor
        }
        accept = !cancel;
    }
    const QString text = m_editor->text();
    const bool hadFocus = m_editor->hasFocus();
    // The grid takes the focus only from its own editor. If another widget has it by now, the
    // user's choice stands.
    if (hadFocus)
        setFocus();
    m_editor->hide();
    m_endingEdit = false;
    if (accept) {
        // The text is stored first, so CellChanged comes before AfterEdit and an AfterEdit handler
        // reads the new value.
        setTextMatrix(row, col, text);
        emit AfterEdit(row, col);
    }
    repaintCells();
}

void VSFlexGrid::toggleCheck(int row, int col) {
    bool cancel = false;
    // m_inBeforeEdit stays off here, so a handler that asks for the cell's place does not count as
    // taking the cell over. Toggling raises no ValidateEdit.
    emit BeforeEdit(row, col, cancel);
    if (cancel)
        return;
    setTextMatrix(
        row, col,
        isChecked(TextMatrix(row, col)) ? QStringLiteral("False") : QStringLiteral("True"));
    emit AfterEdit(row, col);
}

bool VSFlexGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Escape:
                    // Escape drops the text, while Return and Enter offer it to ValidateEdit.
                    // Returning true keeps these keys from the line editor itself.
                    endOwnEdit(false);
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    endOwnEdit(true);
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down: {
                    const int row = m_editRow;
                    endOwnEdit(true);
                    // If validation kept the editor open, the current cell must not move on.
                    // Otherwise the move starts from the edited row and passes over hidden ones;
                    // at the last visible row it stays put.
                    if (!isEditing())
                        moveCurrent(nextVisibleRow(row, key->key() == Qt::Key_Up ? -1 : 1), m_col);
                    return true;
                }
                default:
                    break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the editor accepts its text, as Return does.
            endOwnEdit(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- CellEditorHost -----------------------------------------------------------------------------

QWidget* VSFlexGrid::cellEditorParent() {
    // Outside BeforeEdit this only returns the parent for a control. During it, the request also
    // marks the cell as taken, so startEdit does not open the grid's own editor.
    if (m_inBeforeEdit) {
        m_hostAsked = true;
        m_externalEditing = true;
    }
    return viewport();
}

QRect VSFlexGrid::currentCellRect() const {
    if (m_inBeforeEdit) {
        m_hostAsked = true;
        const_cast<VSFlexGrid*>(this)->m_externalEditing = true;
    }
    return cellRect(m_row, m_col);
}

void VSFlexGrid::finishCellEdit(const QString& text, bool accepted) {
    // A control that took the cell over must call this when it is done, whether accepted or not.
    // Until then isEditing() stays true, and clicks and EditCell start no other edit.
    m_externalEditing = false;
    if (accepted && validRow(m_row) && validCol(m_col)) {
        // The text goes to the cell that is current now, and ValidateEdit is not raised on this
        // path.
        setTextMatrix(m_row, m_col, text);
        emit AfterEdit(m_row, m_col);
    }
    // The editor had the focus (or handed it to the cells' area): the grid takes it back.
    QWidget* focus = QApplication::focusWidget();
    // The focus returns to the grid only if no widget has it or it is still within the cells'
    // area; a widget elsewhere keeps it.
    if (!focus || focus == viewport() || viewport()->isAncestorOf(focus))
        setFocus();
    repaintCells();
}

}  // namespace zanto
