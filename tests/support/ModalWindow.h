#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>

namespace zanto::test {

// Runs a clerk's actions in the modal window that the next call opens (inside its exec()), then
// closes the window if the actions left it open, whatever a check inside them did, so that the
// call returns and the test goes on to report. Made before the call; ran() tells afterwards
// whether a modal window opened at all.
class ModalWindowClerk {
public:
    explicit ModalWindowClerk(std::function<void(QWidget*)> actions)
        : actions_(std::move(actions)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ~ModalWindowClerk() { timer_.stop(); }
    ModalWindowClerk(const ModalWindowClerk&) = delete;
    ModalWindowClerk& operator=(const ModalWindowClerk&) = delete;

    bool ran() const { return ran_; }

private:
    void look() {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer_.stop();
        ran_ = true;
        actions_(modal);
        if (modal && modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                dialog->reject();
            else
                modal->close();
        }
    }

    std::function<void(QWidget*)> actions_;
    QTimer timer_;
    bool ran_ = false;
};

}  // namespace zanto::test
