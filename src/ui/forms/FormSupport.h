#pragma once

#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace zanto {

// Routines every data-entry window shares. They keep no state: the window or control they act on
// is passed in. A window's "changed" flag is the Enabled setting of its Save button.
//
// A control's Enabled is its own setting (QWidget::setEnabled), as the window set it; a control
// greyed out only because a frame around it is disabled still counts as enabled.

// Switches a window to read-only: every data-entry control on it, in the window's child order,
// is disabled. Controls are recognised by their class name (without the "zanto::" namespace):
// the suite's kinds AlphaMericBox, ZipCode, PhoneNumber, SSN, DatePicker, CaseNumber, CaseNo,
// DriverLicense, CheckBox, ComboBox, Combo and VSFlexGrid, and the plain Qt entries QLineEdit,
// QTextEdit and QPlainTextEdit (text boxes), QRadioButton (option buttons), QCheckBox,
// QComboBox, QSpinBox, QDoubleSpinBox, QAbstractSpinBox (up-downs) and QDateEdit. The year
// entry (Year), the read-only label (DataLabel), buttons, labels, frames and the mail slot stay
// enabled. Containers (frames, group boxes, tab pages) are searched; a control is not: the line
// edits inside a suite control or a spin box belong to it and follow its Enabled. Nothing is
// recorded; the caller re-enables what it wants afterwards.
void DisableEditControls(QWidget* window);

// Asked when a window closes. With the Save button disabled, returns false and leaves Cancel
// alone. Otherwise asks "Discard changes?" (title "Exit", Yes and No, Yes the default): any answer
// but Yes sets Cancel and returns true (the closing is stopped); Yes returns false.
bool ConfirmDiscard(QAbstractButton* saveButton, bool& Cancel);
// The question itself, owned by window: "Discard changes?"; any answer but Yes sets Cancel.
// Returns true when the closing is cancelled.
bool AskDiscardChanges(QWidget* window, bool& Cancel);

// The field error report: focuses the control when it is enabled (a control that cannot take the
// focus is passed over), then, when the message is not empty, shows it (OK only, no icon, title
// "Error").
void ShowFieldError(QWidget* control, const QString& message);

// True, after reporting "A required field is missing." at the control, when the control's Text
// holds nothing but blanks. Text is the control's "Text" property; a plain Qt widget without one
// gives its own text (line edit, text edits, combo box, spin box, button).
bool IsRequiredTextMissing(QWidget* control);

// True, after reporting "A required field is missing." at the control, when the control's Value
// is 0, false or empty (no value, an empty text, an invalid date). Any other text, also "0", is
// never missing. Value is the control's "Value" property; a plain Qt widget without one gives its
// own value: a spin box's value, a check box's check state, a date edit's date, a combo box's
// item data (no item chosen: empty), and for the others their text, read as a number when it is
// one.
bool IsRequiredValueMissing(QWidget* control);

// The short error report of a field's Validate handler: shows the message (OK only, no icon,
// title "Error") and sets Cancel, so that the focus stays in the field. The focus is not moved.
void ShowInputError(const QString& message, bool& Cancel);

// Turns a search button on or off together with its role as the button Enter presses.
void EnableDefaultButton(QPushButton* button, bool state);

}  // namespace zanto
