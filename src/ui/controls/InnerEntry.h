#pragma once

#include <QEvent>

namespace zanto {

// What a control needs of the entry widget inside it to hand it the key strokes that were sent
// to the control itself, and to tell them from key strokes that the entry passed on upwards.
class KeyDelivery {
public:
    virtual ~KeyDelivery() = default;
    // Gives the event to the entry's own handling (no event filters, no passing on to parents).
    virtual void deliverKey(QEvent* event) = 0;
    // True when the event is one that the entry did not take and that is now travelling up to
    // its parents; the mark is cleared by the call.
    virtual bool takePassedOn(const QEvent* event) = 0;
    virtual void clearPassedOn() = 0;
    // Marks an event as passed on upwards without the entry having seen it.
    virtual void markPassedOn(const QEvent* event) = 0;
};

inline bool isKeyEvent(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
    }
}

// An entry widget (line edit, combo box, ...) inside one of the suite's controls.
template <class Base>
class InnerEntry : public Base, public KeyDelivery {
public:
    using Base::Base;

    void deliverKey(QEvent* event) override { Base::event(event); }
    bool takePassedOn(const QEvent* event) override {
        const bool passed = passedOn_ == event;
        passedOn_ = nullptr;
        return passed;
    }
    void clearPassedOn() override { passedOn_ = nullptr; }
    void markPassedOn(const QEvent* event) override { passedOn_ = event; }

protected:
    bool event(QEvent* event) override {
        const bool handled = Base::event(event);
        if (isKeyEvent(event))
            passedOn_ = (!handled || !event->isAccepted()) ? event : nullptr;
        return handled;
    }

private:
    const QEvent* passedOn_ = nullptr;
};

}  // namespace zanto
