#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include "core/lookup/LookupItem.h"

class QLineEdit;
class QToolButton;

namespace zanto {

class CellEditorHost;
class LookupEngine;
class LookupList;

// What the two lookup controls, Combo and ComboBox, have in common: an entry with a drop-down
// list filled from the record source (LookupEngine, LookupList).
//
// The list. A record source with "&TEXT" is a lookup: with loadbehavior 0 (the default) the list
// is filled again from the database at every edit the user makes, with what has been typed so
// far (an emptied entry closes the list and runs nothing); with loadbehavior 1 only on LoadList()
// or when the user opens the list. A lookup reads at most the first LookupRowLimit rows (the
// list then says that there are more); the user types on to narrow it. A record source without
// "&TEXT" is a fixed list, read once (LoadList(), or when first needed, at most FixedRowLimit
// rows); typing moves to the first row whose shown text begins with the typed text.
//
// The keyboard: Down (or F4, Alt+Down, the arrow button) opens the list; Up, Down, Page Up,
// Page Down move in it; Enter, Tab or a click chooses the current row (Tab then moves on);
// Escape closes the list. After each filling the first row is the current one.
//
// Choosing a row sets SelectedItem to it and the text to its shown column, then raises
// ItemSelected. Change is raised at every change of the text, by the user or by code.
// ListOpening is raised each time the list has been filled and is about to be shown (before it
// is shown when it opens, again when typing refills the open list), after the first row has
// been made current, so that a handler may pick another current row (ListIndex).
//
// Settings (as properties, or by their design names through setSetting; lists as
// LookupSettings describes): recordsource, headercaptions (one caption per column; when none are
// given the columns are captioned by their names), keyitems (the names by which the columns of a
// chosen row are read, in column order), cols (read only the first n columns; 0 = all the
// statement selects), maxlength, datatype (0 = any text, 1 = letters turned to upper case as
// typed, 2 = digits only; Value is then a number, 0 when empty), allowduplicates (False, the
// default: a row equal in every column to an earlier one is listed once), loadbehavior, and
// formatitems (per column: a pattern of zeros such as "00000" shows a number with leading
// zeros). ComboBox adds the settings of its own.
//
// Rows of the list count from 1 (row 0 would be the caption row) and columns from 0, as the
// grid counts them: ListIndex is 1..ListCount, -1 for none, and FindItem gives 1..ListCount, or
// -1 when nothing matches.
class LookupControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(QVariant Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(zanto::LookupItem SelectedItem READ SelectedItem)
    Q_PROPERTY(QString RecordSource READ RecordSource WRITE setRecordSource)
    Q_PROPERTY(QString HeaderCaptions READ HeaderCaptions WRITE setHeaderCaptions)
    Q_PROPERTY(QString KeyItems READ KeyItems WRITE setKeyItems)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(int DataType READ DataType WRITE setDataType)
    Q_PROPERTY(bool AllowDuplicates READ AllowDuplicates WRITE setAllowDuplicates)
    Q_PROPERTY(int LoadBehavior READ LoadBehavior WRITE setLoadBehavior)
    Q_PROPERTY(QString FormatItems READ FormatItems WRITE setFormatItems)

public:
    enum { AnyText = 0, UpperCase = 1, Digits = 2 };
    enum { LoadAsTyped = 0, LoadOnRequest = 1 };
    static constexpr int LookupRowLimit = 100;
    static constexpr int FixedRowLimit = 5000;

    ~LookupControl() override;

    QString Text() const;
    void setText(const QString& text);
    // The entry's value: its text, or with datatype 2 its number (0 when empty). Setting it
    // shows that value.
    QVariant Value() const;
    void setValue(const QVariant& value);
    // The chosen row; empty when none is chosen (the user has typed since).
    LookupItem SelectedItem() const { return selected_; }

    // Fills the list now: a lookup with the text in the entry, a fixed list with all its rows.
    Q_INVOKABLE void LoadList();
    Q_INVOKABLE void SetFocus();

    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& recordSource);
    QString HeaderCaptions() const { return headerCaptions_; }
    void setHeaderCaptions(const QString& captions);
    QString KeyItems() const { return keyItems_; }
    void setKeyItems(const QString& keyItems);
    int Cols() const { return cols_; }
    void setCols(int cols);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int maxLength);
    int DataType() const { return dataType_; }
    void setDataType(int dataType);
    bool AllowDuplicates() const { return allowDuplicates_; }
    void setAllowDuplicates(bool allow) { allowDuplicates_ = allow; }
    int LoadBehavior() const { return loadBehavior_; }
    void setLoadBehavior(int behavior) { loadBehavior_ = behavior; }
    QString FormatItems() const { return formatItems_; }
    void setFormatItems(const QString& formats);

    // A design setting by its name in lower case ("recordsource", "headercaptions", ...); false
    // for a name this kind of control does not have.
    virtual bool setSetting(const QString& name, const QVariant& value);

    // The parts, for windows that style them and for tests.
    QLineEdit* editor() const { return edit_; }
    LookupList* list() const { return list_; }
    bool isListVisible() const;

signals:
    void Change();
    void ItemSelected();
    void ListOpening();
    // In-grid editing has ended (ComboBox).
    void EditDone();

protected:
    explicit LookupControl(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys sent to the control itself go to its entry.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The members ComboBox offers.
    QVariant DataValue() const;
    void setDataValue(const QVariant& value);
    int DataField() const { return dataField_; }
    void setDataField(int column) { dataField_ = column; }
    int DataFieldToDisplay() const { return displayField_; }
    void setDataFieldToDisplay(int column);
    QString HiddenItems() const { return hiddenItems_; }
    void setHiddenItems(const QString& items);
    QString WidthItems() const { return widthItems_; }
    void setWidthItems(const QString& items);
    QString AlignmentItems() const { return alignmentItems_; }
    void setAlignmentItems(const QString& items);
    bool AllowAddRecord() const { return allowAddRecord_; }
    void setAllowAddRecord(bool allow) { allowAddRecord_ = allow; }
    int ListCount() const { return static_cast<int>(rows_.size()); }
    int ListIndex() const;
    void setListIndex(int index);
    int ColumnIndex(const QString& name) const;
    int FindItem(const QVariant& value, int column, int start = 0, int option = 0) const;
    bool ItemChosen() const { return itemChosen_; }
    QString ColumnCaption(int column) const;
    void setColumnCaption(int column, const QString& caption);
    CellEditorHost* Grid() const { return grid_; }
    void setGrid(CellEditorHost* grid) { grid_ = grid; }
    void BeginCellEdit();
    void BeginCellEdit(const QString& cellText);
    bool isEditingCell() const { return editing_; }

private:
    enum class EndReason { Chosen, Commit, Cancel };

    void forwardToEntry(QEvent* event);
    void userEdited(const QString& text);
    bool handleKey(QKeyEvent* event);
    void openList();
    void presentList();
    void closeList();
    void moveCurrent(int delta);
    void choose(int row);
    void endCellEdit(EndReason reason);
    void fetch(const QString& typed);
    void ensureFixedListLoaded();
    void setRows(QVector<QVariantList> rows, bool truncated);
    void clearChoice();
    void selectRow(int row);
    void showText(const QString& text);
    void applyColumns();
    QString shownText(int row) const;
    QString cellText(const QVariant& value, int column) const;
    int findRow(const QVariant& value, int column, int fromRow, int option) const;

    QLineEdit* edit_;
    QToolButton* button_;
    LookupList* list_;
    LookupEngine* engine_;

    QString recordSource_;
    QString headerCaptions_;
    QString keyItems_;
    int cols_ = 0;
    int maxLength_ = 0;
    int dataType_ = AnyText;
    bool allowDuplicates_ = false;
    int loadBehavior_ = LoadAsTyped;
    QString formatItems_;
    int dataField_ = 0;
    int displayField_ = 0;
    QString hiddenItems_;
    QString widthItems_;
    QString alignmentItems_;
    bool allowAddRecord_ = false;

    // The list as read, and for what text it was read (a lookup) or whether it was (fixed).
    QVector<QVariantList> rows_;
    bool loaded_ = false;
    QString loadedText_;

    LookupItem selected_;
    bool itemChosen_ = false;
    QVariant pendingDataValue_;

    CellEditorHost* grid_ = nullptr;
    bool editing_ = false;
    QString startText_;
    QPointer<QWidget> homeParent_;
    QRect homeGeometry_;
    bool homeVisible_ = false;
    bool reparented_ = false;
    bool forwarding_ = false;
};

}  // namespace zanto
