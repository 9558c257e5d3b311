#pragma once

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;
class QTableView;

namespace zanto {

class LookupListModel;

// The drop-down list of a lookup control: a pop-up table under the entry, with the column
// captions, hidden columns and widths of the control's settings. It takes no focus: the keys a
// user presses while it is open go on to the entry (through the key forwarder), which moves the
// current row, chooses or closes. A click on a row chooses it.
class LookupList : public QFrame {
    Q_OBJECT

public:
    explicit LookupList(QWidget* owner);

    LookupListModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    // Where the keys pressed while the list is open go.
    void setKeyForwarder(std::function<void(QEvent*)> forward) { forward_ = std::move(forward); }

    // Widths in pixels, 0 = fitted to the captions and the rows shown; hidden columns.
    void setColumnLayout(const QList<int>& widths, const QList<bool>& hidden);
    // Fits the columns of width 0 to the rows now in the model.
    void fitColumns();
    // A line under the rows (empty: none), e.g. that only the first rows are listed.
    void setFooter(const QString& text);

    // The current row (from 0), -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Rows one page moves.
    int pageRows() const;

    // Shows the list under the anchor (above it when the screen has no room below).
    void popUp(QWidget* anchor);

signals:
    void rowClicked(int row);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int columnWidth(int column) const;

    LookupListModel* model_;
    QTableView* view_;
    QLabel* footer_;
    std::function<void(QEvent*)> forward_;
    QList<int> widths_;
    QList<bool> hidden_;
};

}  // namespace zanto
