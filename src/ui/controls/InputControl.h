#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zanto {

class KeyDelivery;

// What the suite's entry controls share. A control is a widget holding one or more entry
// widgets; the current entry takes the focus for the control (focus proxy) and the key strokes
// sent to the control itself, so a control behaves as one input towards its window and towards
// tests that type into it.
//
// Leaving: a control that validates asks, when the focus is about to move to another widget of
// the same window (Tab, Shift+Tab, a click, a mnemonic or code), whether it may go; a control
// that says no keeps the focus, and the widget the focus was going to never receives it; when a
// click was to move the focus, the click is dropped too (a button clicked out of a wrong entry
// is not pressed). A widget with the property CausesValidation set to false (a Cancel button;
// set on a container it holds for everything inside) is reached without asking. Leaving the
// window (another window or a message box is activated) is not leaving the control.
class InputControl : public QWidget {
    Q_OBJECT

public:
    explicit InputControl(QWidget* parent = nullptr);
    ~InputControl() override;

    // Moves the focus into the control.
    Q_INVOKABLE void SetFocus();

protected:
    // Registers an entry widget (a child of this control) that implements KeyDelivery.
    void addEntry(QWidget* entry, KeyDelivery* delivery);
    // The entry that takes the focus and the key strokes sent to the control.
    void setCurrentEntry(QWidget* entry);
    QWidget* currentEntry() const { return current_; }
    // Whether validateLeaving() is asked before the focus leaves the control.
    void setValidatesOnLeave(bool on) { validates_ = on; }

    // Asked before the focus leaves; set cancel to keep the focus in the control.
    virtual void validateLeaving(bool& cancel);
    // The focus came into one of the entries.
    virtual void entryFocused(QWidget* entry, Qt::FocusReason reason);
    // The focus has left the control for another widget of its window.
    virtual void focusLeft();
    // A key press for one of the entries, before the entry handles it (typed in the entry or
    // sent to the control). Return true when the entry must not see it: with the event
    // accepted when the control has dealt with it, ignored to leave it to the window.
    virtual bool entryKeyPress(QWidget* entry, QKeyEvent* event);
    // A key was released in one of the entries (typed there or sent to the control).
    virtual void entryKeyReleased(QWidget* entry, QKeyEvent* event);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        KeyDelivery* delivery;
    };
    KeyDelivery* deliveryOf(const QWidget* widget) const;
    bool entryLosingFocus(QWidget* entry, Qt::FocusReason reason);

    QList<Entry> entries_;
    QPointer<QWidget> current_;
    bool validates_ = false;
};

}  // namespace zanto
