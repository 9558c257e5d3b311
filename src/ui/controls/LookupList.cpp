/*
 * Shows lookup rows in a pop-up table sized to its contents and placed beside the entry it serves.
 * The model holds the texts, the view draws them, and a footer label appears only while it has
 * text. Rows go into the model first, then fitColumns sets the widths; popUp comes last, because
 * it adds those widths and the footer's height into the window's size. Key and input-method events
 * go to the forwarder when one is set, while clicks and hiding are reported by signals.
 */
#include "LookupList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "LookupListModel.h"

namespace zanto {

namespace {
constexpr int kVisibleRows = 12;
constexpr int kMaxFittedWidth = 360;
}  // namespace

LookupList::LookupList(QWidget* owner)
    : QFrame(owner, Qt::Popup),
      model_(new LookupListModel(this)),
      view_(new QTableView(this)),
      footer_(new QLabel(this)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFocusPolicy(Qt::NoFocus);
    view_->setModel(model_);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setWordWrap(false);
    view_->setShowGrid(false);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->hide();
    // One fixed height for all rows lets popUp and pageRows work from the default section size
    // alone.
    const int rowHeight = view_->fontMetrics().height() + 4;
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    view_->horizontalHeader()->setSectionsClickable(false);
    view_->horizontalHeader()->setHighlightSections(false);
    // Takes up the space left over when popUp widens the list to the width of its anchor.
    view_->horizontalHeader()->setStretchLastSection(true);
    footer_->setContentsMargins(4, 1, 4, 1);
    footer_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    connect(view_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(index.row()); });
}

// Hides columns at once but only stores the widths, which take effect at the next fitColumns.
// Either list may be shorter than the columns: a missing width counts as fitted, a missing flag as
// shown.
void LookupList::setColumnLayout(const QList<int>& widths, const QList<bool>& hidden) {
    widths_ = widths;
    hidden_ = hidden;
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->setColumnHidden(c, c < hidden_.size() && hidden_.at(c));
}

int LookupList::columnWidth(int column) const {
    if (column < widths_.size() && widths_.at(column) > 0)
        return widths_.at(column);
    const QFontMetrics body = view_->fontMetrics();
    const QFontMetrics head = view_->horizontalHeader()->fontMetrics();
    int w = column < model_->captions().size()
                ? head.horizontalAdvance(model_->captions().at(column)) + 16
                : 16;
    // Measuring every text costs more than a keystroke may; the longest few stand for them.
    constexpr int kMeasured = 4;
    // Row numbers of the longest texts by character count, longest first, -1 for a free place.
    // With lengths 3, 9, 5, 7, 8 in rows 0 to 4 it ends as 1, 4, 3, 2, and row 0 has dropped out.
    std::array<int, kMeasured> longest{};
    longest.fill(-1);
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QStringList& row = model_->rowText(r);
        if (column >= row.size())
            continue;
        const qsizetype length = row.at(column).size();
        for (int i = 0; i < kMeasured; ++i) {
            if (longest[i] < 0 || length > model_->rowText(longest[i]).at(column).size()) {
                for (int j = kMeasured - 1; j > i; --j)
                    longest[j] = longest[j - 1];
                longest[i] = r;
                break;
            }
        }
    }
    for (int r : longest)
        if (r >= 0)
            w = std::max(w, body.horizontalAdvance(model_->rowText(r).at(column)) + 12);
    return std::min(w, kMaxFittedWidth);
}

// Sets the hidden flags again because setColumnLayout reached only the columns the model had when
// it ran.
void LookupList::fitColumns() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool hide = c < hidden_.size() && hidden_.at(c);
        view_->setColumnHidden(c, hide);
        if (!hide)
            view_->setColumnWidth(c, columnWidth(c));
    }
}

void LookupList::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

int LookupList::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row outside the model clears the selection, so currentRow then returns -1.
void LookupList::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        view_->selectionModel()->clear();
        view_->setCurrentIndex(QModelIndex());
        return;
    }
    // scrollTo does nothing for an index in a hidden column, so the first shown column is used;
    // with columns 0 and 1 hidden that is column 2.
    int column = 0;
    while (column < model_->columnCount() - 1 && view_->isColumnHidden(column))
        ++column;
    const QModelIndex index = model_->index(row, column);
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

// One row less than fits, so a row stays in sight across a page: a viewport of 240 pixels with
// 20-pixel rows gives 11. The result is at least 1, so paging still moves in a tiny list.
int LookupList::pageRows() const {
    const int rowHeight = view_->verticalHeader()->defaultSectionSize();
    return std::max(1, view_->viewport()->height() / std::max(1, rowHeight) - 1);
}

void LookupList::popUp(QWidget* anchor) {
    int tableWidth = 0;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            tableWidth += view_->columnWidth(c);
    const int rows = std::min(model_->rowCount(), kVisibleRows);
    const int rowHeight = view_->verticalHeader()->defaultSectionSize();
    const bool scrolls = model_->rowCount() > kVisibleRows;
    const int frame = 2 * (frameWidth() + 1) + 2 * view_->frameWidth();
    int width = tableWidth + frame + (scrolls ? view_->verticalScrollBar()->sizeHint().width() : 0);
    // isVisibleTo tells whether the footer will show with the list; isVisible would be false while
    // the list is still hidden.
    int height = view_->horizontalHeader()->sizeHint().height() + rows * rowHeight + frame +
                 (footer_->isVisibleTo(this) ? footer_->sizeHint().height() : 0);

    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    QRect area;
    if (QScreen* screen = anchor->screen())
        area = screen->availableGeometry();
    width = std::max(width, anchor->width());
    if (area.isValid()) {
        width = std::min(width, area.width());
        height = std::min(height, area.height() / 2);
    }
    QRect r(below, QSize(width, height));
    if (area.isValid()) {
        // The list moves above the anchor only if it fits there whole. With a screen area of 0 to
        // 1079, an anchor at 900 that is 24 high and a list of 260, below would end at 1183, so
        // the list takes 640 to 899 instead.
        if (r.bottom() > area.bottom()) {
            const QPoint above = anchor->mapToGlobal(QPoint(0, 0));
            if (above.y() - height >= area.top())
                r.moveBottom(above.y() - 1);
        }
        if (r.right() > area.right())
            r.moveRight(area.right());
        if (r.left() < area.left())
            r.moveLeft(area.left());
    }
    setGeometry(r);
    if (!isVisible())
        show();
}

// The base class is not called, since it would close a pop-up on the cancel key; what Escape does
// is left to the forwarder.
void LookupList::keyPressEvent(QKeyEvent* event) {
    if (forward_)
        forward_(event);
}

void LookupList::keyReleaseEvent(QKeyEvent* event) {
    if (forward_)
        forward_(event);
}

void LookupList::inputMethodEvent(QInputMethodEvent* event) {
    if (forward_)
        forward_(event);
}

void LookupList::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace zanto
