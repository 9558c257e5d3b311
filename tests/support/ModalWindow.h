#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace zanto::test {

// Runs a clerk's actions in the modal window that the next call opens (inside its exec(), or
// later while the test waits), then closes the window if the actions left it open, whatever a
// check inside them did, so that the call returns and the test goes on to report. Made before
// the call; a test in which no modal window opened while the clerk lived fails.
//
// `leaveQuietly` runs before a window left open is closed, for windows that would otherwise ask
// a question on closing (the editor with unsaved entries).
class ModalWindowClerk {
public:
    explicit ModalWindowClerk(std::function<void(QWidget*)> actions,
                              std::function<void(QWidget*)> leaveQuietly = {})
        : actions_(std::move(actions)), leaveQuietly_(std::move(leaveQuietly)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ~ModalWindowClerk() {
        timer_.stop();
        if (!ran_)
            QTest::qFail("no modal window opened", __FILE__, __LINE__);
    }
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
        if (!QTest::qWaitForWindowExposed(modal))
            qWarning("the modal window did not appear");
        if (modal)
            actions_(modal);
        if (modal && modal->isVisible()) {
            if (leaveQuietly_)
                leaveQuietly_(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                dialog->reject();
            else
                modal->close();
        }
    }

    std::function<void(QWidget*)> actions_;
    std::function<void(QWidget*)> leaveQuietly_;
    QTimer timer_;
    bool ran_ = false;
};

}  // namespace zanto::test
