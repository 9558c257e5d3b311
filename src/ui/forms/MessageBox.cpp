/*
 * Builds a record of each box and then either runs it as a modal QMessageBox or, while a test hook
 * is on, answers it from the hook without opening a window. Both shorter routes, the show without
 * a default button and showDatabaseError, end in the longer show, so the pointer handling and the
 * hook apply to them too. TestHook objects hold no data of their own: they work on one state
 * shared by the whole process. Constructing one clears that state, so answers and a responder must
 * be set afterwards.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>
#include <QScopeGuard>
#include <QWidget>

#include "data/ErrorPresenter.h"

namespace zanto {

namespace {

struct Hook {
    bool active = false;
    QQueue<MessageBox::Answer> answers;
    QList<MessageBox::Shown> shown;
    std::function<MessageBox::Answer(const MessageBox::Shown&)> responder;
};

// Being a function-local static, the state is made on first use and is the same object for show
// and all TestHook members.
Hook& hook() {
    static Hook h;
    return h;
}

MessageBox::Answer firstButton(MessageBox::Buttons buttons) {
    switch (buttons) {
        case MessageBox::Buttons::OkOnly:
        case MessageBox::Buttons::OkCancel:
            return MessageBox::Answer::Ok;
        case MessageBox::Buttons::YesNo:
        case MessageBox::Buttons::YesNoCancel:
            return MessageBox::Answer::Yes;
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return MessageBox::Answer::Ok;
}

QMessageBox::StandardButton standardOf(MessageBox::Answer a) {
    switch (a) {
        case MessageBox::Answer::Ok:
            return QMessageBox::Ok;
        case MessageBox::Answer::Cancel:
            return QMessageBox::Cancel;
        case MessageBox::Answer::Yes:
            return QMessageBox::Yes;
        case MessageBox::Answer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MessageBox::Answer showOnScreen(QWidget* parent, const MessageBox::Shown& box) {
    QMessageBox::StandardButtons buttons;
    switch (box.buttons) {
        case MessageBox::Buttons::OkOnly:
            buttons = QMessageBox::Ok;
            break;
        case MessageBox::Buttons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MessageBox::Buttons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MessageBox::Buttons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (box.icon) {
        case MessageBox::Icon::None:
            break;
        case MessageBox::Icon::Critical:
            icon = QMessageBox::Critical;
            break;
        case MessageBox::Icon::Question:
            icon = QMessageBox::Question;
            break;
        case MessageBox::Icon::Exclamation:
            icon = QMessageBox::Warning;
            break;
        case MessageBox::Icon::Information:
            icon = QMessageBox::Information;
            break;
    }
    QMessageBox msg(icon, box.title, box.text, buttons, parent);
    msg.setDefaultButton(standardOf(box.defaultButton));
    switch (msg.exec()) {
        case QMessageBox::Yes:
            return MessageBox::Answer::Yes;
        case QMessageBox::No:
            return MessageBox::Answer::No;
        case QMessageBox::Cancel:
            return MessageBox::Answer::Cancel;
        default:
            // The close box answers Cancel where there is one, else the only button.
            return box.buttons == MessageBox::Buttons::OkOnly ? MessageBox::Answer::Ok
                                                              : MessageBox::Answer::Cancel;
    }
}

// In a program with windows, database errors are shown in a box owned by the failing window.
void installErrorPresenter() {
    // A program built on a plain QCoreApplication fails this cast and keeps whatever error
    // presentation it has.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // A failing object that is not a widget casts to null, and its box then has no parent.
    ErrorPresenter::install([](QObject* parentForm, qint32 number, const QString& text) {
        MessageBox::showDatabaseError(qobject_cast<QWidget*>(parentForm), number, text);
    });
}

}  // namespace

// Qt runs the function while the application object is being constructed, so no start-up code has
// to call it.
Q_COREAPP_STARTUP_FUNCTION(installErrorPresenter)

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title,
                                    Buttons buttons, Icon icon) {
    return show(parent, text, title, buttons, icon, firstButton(buttons));
}

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title,
                                    Buttons buttons, Icon icon, Answer defaultButton) {
    // The last two fields are the default button and the answer. Starting the answer at the
    // default is what makes an empty queue give the default button.
    Shown box{text, title, buttons, icon, defaultButton, defaultButton};
    // The program waits for the user, not the user for the program: while the box is up the
    // normal pointer shows, and an hourglass set by the running work comes back after it.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow is pushed over the hourglass, and the guard below
    // pops just that one on every return path.
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    // Read after the push, so a box shown under an hourglass records the arrow.
    box.cursor =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    Hook& h = hook();
    if (h.active) {
        // A responder takes precedence and leaves queued answers untouched.
        if (h.responder)
            box.answer = h.responder(box);
        else if (!h.answers.isEmpty())
            box.answer = h.answers.dequeue();
        // Appended once the answer is known, so the record carries it; a responder that looks at
        // shown() does not yet find its own box there.
        h.shown.append(box);
        return box.answer;
    }
    return showOnScreen(parent, box);
}

void MessageBox::showDatabaseError(QWidget* parent, qint32 number, const QString& text) {
    show(parent, QStringLiteral("%1\n\nError number: %2").arg(text).arg(number),
         QStringLiteral("Database Error"), Buttons::OkOnly, Icon::Critical);
}

MessageBox::TestHook::TestHook() {
    Hook& h = hook();
    // Drops leftovers first; active must be set after this assignment, which resets it to false.
    h = Hook();
    h.active = true;
}

// Resets everything, including active, so with two hooks alive the first to be destroyed switches
// off both.
MessageBox::TestHook::~TestHook() {
    hook() = Hook();
}

void MessageBox::TestHook::queue(Answer answer) {
    hook().answers.enqueue(answer);
}

// An empty function brings the queue back into use.
void MessageBox::TestHook::setResponder(std::function<Answer(const Shown&)> responder) {
    hook().responder = std::move(responder);
}

// A live reference: it grows with later boxes and is emptied by takeShown or by the hook's end.
const QList<MessageBox::Shown>& MessageBox::TestHook::shown() const {
    return hook().shown;
}

QList<MessageBox::Shown> MessageBox::TestHook::takeShown() {
    QList<Shown> out;
    // The swap leaves the shared list empty, so the next call returns only boxes shown since this
    // one.
    out.swap(hook().shown);
    return out;
}

// Queue two answers and show one box without a responder, and 1 remains.
int MessageBox::TestHook::pendingAnswers() const {
    return static_cast<int>(hook().answers.size());
}

}  // namespace zanto
