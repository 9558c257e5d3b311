#pragma once

#include <QApplication>
#include <QCursor>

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

}  // namespace zanto
