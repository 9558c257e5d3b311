#pragma once

#include "CellEditorHost.h"
#include "LookupControl.h"

namespace zanto {

// A lookup list with hidden columns and a data field, which also serves as the in-place editor
// of a grid's cells (LookupControl describes the list, the keys and the common settings).
//
// Settings of its own: datafield and datafieldtodisplay, the column indices (from 0) of the
// value (DataValue) and of the text shown for a chosen row; hiddenitems, the columns not shown
// (by index or by name); widthitems, column widths in pixels (0 = fitted to the rows);
// alignmentitems, per column 0 = left, 1 = right, 2 = centred; allowaddrecord, whether text typed
// in a grid cell without choosing a row is handed to the cell (False, the default: it is not).
//
// DataValue is the data field of the chosen row. Setting it selects the row holding that value
// (a lookup whose data field is the shown one looks the value up as if it were typed); a value
// no row holds is kept, and shown when the data field is the shown one. An empty value, or 0
// with datatype 2, clears the entry.
//
// In a grid: Grid is the host, BeginCellEdit() lays the control over the host's current cell
// with the cell's text, selected, and gives it the focus. The cell's text is the host's Text
// property when it has one (the suite's grid: its current cell), else the current item's text
// when the host is an item view, else the control's own Text (a window may set it first, or
// pass the text to BeginCellEdit). Editing ends when a row is chosen (ItemSelected, then the
// host gets the row's shown text), on Enter or Tab, when the focus leaves (the host gets an
// emptied text, or typed text if allowaddrecord; other typed text is not stored), or on Escape
// (the cell keeps its text). After the host has been told, EditDone is raised. ItemChosen then
// says whether the cell stands for a chosen item: True when a row was chosen, or the text was
// left as it was (also by Escape); False when the user changed the text without choosing a row,
// for instance cleared it. Nothing is raised while the editing starts but Change.
class ComboBox : public LookupControl {
    Q_OBJECT
    Q_PROPERTY(QVariant DataValue READ DataValue WRITE setDataValue NOTIFY Change)
    Q_PROPERTY(int DataField READ DataField WRITE setDataField)
    Q_PROPERTY(int DataFieldToDisplay READ DataFieldToDisplay WRITE setDataFieldToDisplay)
    Q_PROPERTY(QString HiddenItems READ HiddenItems WRITE setHiddenItems)
    Q_PROPERTY(QString WidthItems READ WidthItems WRITE setWidthItems)
    Q_PROPERTY(QString AlignmentItems READ AlignmentItems WRITE setAlignmentItems)
    Q_PROPERTY(bool AllowAddRecord READ AllowAddRecord WRITE setAllowAddRecord)
    Q_PROPERTY(int ListCount READ ListCount)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
    Q_PROPERTY(bool ItemChosen READ ItemChosen)
    Q_PROPERTY(zanto::CellEditorHost* Grid READ Grid WRITE setGrid)

public:
    explicit ComboBox(QWidget* parent = nullptr);

    using LookupControl::AlignmentItems;
    using LookupControl::AllowAddRecord;
    using LookupControl::ColumnCaption;
    using LookupControl::ColumnIndex;
    using LookupControl::DataField;
    using LookupControl::DataFieldToDisplay;
    using LookupControl::DataValue;
    using LookupControl::FindItem;
    using LookupControl::Grid;
    using LookupControl::HiddenItems;
    using LookupControl::ItemChosen;
    using LookupControl::ListCount;
    using LookupControl::ListIndex;
    using LookupControl::setAlignmentItems;
    using LookupControl::setAllowAddRecord;
    using LookupControl::setColumnCaption;
    using LookupControl::setDataField;
    using LookupControl::setDataFieldToDisplay;
    using LookupControl::setDataValue;
    using LookupControl::setGrid;
    using LookupControl::setHiddenItems;
    using LookupControl::setListIndex;
    using LookupControl::setWidthItems;
    using LookupControl::WidthItems;
    // Starts editing the host's current cell (with the cell's text, or the given text).
    Q_INVOKABLE void BeginCellEdit() { LookupControl::BeginCellEdit(); }
    void BeginCellEdit(const QString& cellText) { LookupControl::BeginCellEdit(cellText); }
    using LookupControl::isEditingCell;

    bool setSetting(const QString& name, const QVariant& value) override;
};

}  // namespace zanto
