#pragma once

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace zanto {

// The hourglass over the whole program while a piece of work runs; the normal pointer comes back
// when it ends. A message box shown meanwhile shows the normal pointer (MessageBox). Without a
// widget application (windowless callers) it does nothing.
class WaitCursor {
public:
    WaitCursor() : active_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (active_)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() { restore(); }
    // Ends the hourglass before the work's end (the outcome is about to be shown).
    void restore() {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

// The hourglass over one window only while a piece of work runs (a window opened meanwhile, such
// as a dialog the work shows, keeps its own pointer); the normal one comes back when it ends.
class WindowHourglass {
public:
    explicit WindowHourglass(QWidget* window) : window_(window) {
        window_->setCursor(Qt::WaitCursor);
    }
    ~WindowHourglass() {
        if (window_)
            window_->unsetCursor();
    }
    WindowHourglass(const WindowHourglass&) = delete;
    WindowHourglass& operator=(const WindowHourglass&) = delete;

private:
    QPointer<QWidget> window_;
};

}  // namespace zanto
