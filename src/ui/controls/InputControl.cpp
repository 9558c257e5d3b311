#include "InputControl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "InnerEntry.h"

namespace zanto {

namespace {

// Set while a control decides whether the focus may leave it: focus moves caused by its
// handler (a message box, a focus set by code) do not start another decision.
bool validating = false;

bool movesWithinWindow(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            return true;
        default:
            return false;
    }
}

// Watches a widget for the focus arriving while a validation runs.
class FocusInWatcher : public QObject {
public:
    bool arrived = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            arrived = true;
        return false;
    }
};

// Eats the mouse click whose press was to move the focus when the control kept it: the press
// being delivered and its release. A press arriving before any release (a release that never
// came) ends it and goes through.
class ClickSwallower : public QObject {
public:
    ClickSwallower() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (pressEaten_) {
                    finish();
                    return false;
                }
                pressEaten_ = true;
                return true;
            case QEvent::MouseButtonRelease:
                finish();
                return true;
            default:
                return false;
        }
    }

private:
    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }
    bool pressEaten_ = false;
};

// Whether moving the focus to the widget asks the control being left (a Cancel button set up
// with the property CausesValidation = false lets the user leave a wrong entry).
bool causesValidation(const QWidget* target) {
    for (const QWidget* w = target; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant v = w->property("CausesValidation");
        if (v.isValid())
            return v.toBool();
    }
    return true;
}

}  // namespace

InputControl::InputControl(QWidget* parent) : QWidget(parent) {}

InputControl::~InputControl() = default;

void InputControl::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

void InputControl::addEntry(QWidget* entry, KeyDelivery* delivery) {
    entries_.append({entry, delivery});
    entry->installEventFilter(this);
    if (!current_)
        setCurrentEntry(entry);
}

void InputControl::setCurrentEntry(QWidget* entry) {
    current_ = entry;
    setFocusProxy(entry);
    setFocusPolicy(entry ? entry->focusPolicy() : Qt::NoFocus);
}

void InputControl::validateLeaving(bool&) {}

void InputControl::entryFocused(QWidget*, Qt::FocusReason) {}

void InputControl::focusLeft() {}

bool InputControl::entryKeyPress(QWidget*, QKeyEvent*) {
    return false;
}

void InputControl::entryKeyReleased(QWidget*, QKeyEvent*) {}

KeyDelivery* InputControl::deliveryOf(const QWidget* widget) const {
    for (const Entry& e : entries_)
        if (e.widget == widget)
            return e.delivery;
    return nullptr;
}

bool InputControl::event(QEvent* event) {
    if (isKeyEvent(event)) {
        // A key stroke that an entry passed on travels on to the window; one sent to the
        // control itself goes to the current entry first.
        bool passedOn = false;
        for (const Entry& e : entries_)
            if (e.widget && e.delivery->takePassedOn(event))
                passedOn = true;
        if (!passedOn && current_) {
            if (event->type() == QEvent::KeyPress &&
                entryKeyPress(current_, static_cast<QKeyEvent*>(event)))
                return event->isAccepted();
            if (KeyDelivery* d = deliveryOf(current_)) {
                d->deliverKey(event);
                d->clearPassedOn();
                if (event->type() == QEvent::KeyRelease)
                    entryKeyReleased(current_, static_cast<QKeyEvent*>(event));
                else if (event->isAccepted())
                    return true;
            }
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        return QWidget::event(event);
    }
    return QWidget::event(event);
}

bool InputControl::eventFilter(QObject* watched, QEvent* event) {
    auto* entry = qobject_cast<QWidget*>(watched);
    if (entry && deliveryOf(entry)) {
        if (event->type() == QEvent::KeyPress) {
            if (entryKeyPress(entry, static_cast<QKeyEvent*>(event))) {
                // Dealt with by the control, or (ignored) left to the window.
                if (!event->isAccepted())
                    deliveryOf(entry)->markPassedOn(event);
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            entryKeyReleased(entry, static_cast<QKeyEvent*>(event));
        } else if (event->type() == QEvent::FocusIn) {
            if (current_ != entry)
                setCurrentEntry(entry);
            entryFocused(entry, static_cast<QFocusEvent*>(event)->reason());
        } else if (event->type() == QEvent::FocusOut) {
            if (entryLosingFocus(entry, static_cast<QFocusEvent*>(event)->reason()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The focus is moving from one of the entries. Returns true when the move was undone (the
// entry keeps the focus and must not see the focus-out).
bool InputControl::entryLosingFocus(QWidget* entry, Qt::FocusReason reason) {
    QWidget* target = QApplication::focusWidget();
    if (!target || !movesWithinWindow(reason) || target == this || isAncestorOf(target) ||
        target->window() != window())
        return false;
    if (validates_ && !validating && causesValidation(target)) {
        // The focus is already registered at the target, which has not been told yet. The
        // handler runs now; when it refuses, the focus comes back without the target ever
        // seeing it (a focus move for a pop-up sends no focus-out), unless the handler's own
        // doings (a message box closing) gave the target the focus meanwhile.
        QPointer<QWidget> to(target);
        FocusInWatcher watcher;
        target->installEventFilter(&watcher);
        bool cancel = false;
        validating = true;
        validateLeaving(cancel);
        if (to)
            to->removeEventFilter(&watcher);
        if (cancel && entry->isEnabled() && entry->isVisible()) {
            // Taking the focus back is no leaving of the target that would ask it in turn.
            entry->setFocus(watcher.arrived ? Qt::OtherFocusReason : Qt::PopupFocusReason);
            validating = false;
            // A click that was to move the focus does nothing else either (a button clicked
            // out of a wrong entry is not pressed).
            if (reason == Qt::MouseFocusReason)
                new ClickSwallower;
            return true;
        }
        validating = false;
    }
    focusLeft();
    return false;
}

}  // namespace zanto
