#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace zanto {

// What a lookup control needs of a grid to edit one of its cells in place: where the current
// cell is, and where to hand the chosen text when editing ends. The grid implements it.
class CellEditorHost {
public:
    virtual ~CellEditorHost() = default;

    // The widget the editor is laid over (its parent while editing).
    virtual QWidget* cellEditorParent() = 0;
    // The current cell, in cellEditorParent()'s coordinates.
    virtual QRect currentCellRect() const = 0;
    virtual int currentRow() const = 0;
    virtual int currentCol() const = 0;
    // The text of the current cell, which the editor starts with.
    virtual QString currentCellText() const = 0;
    // Editing of the current cell has ended; accepted says whether text is to be stored.
    virtual void finishCellEdit(const QString& text, bool accepted) = 0;
};

}  // namespace zanto
