#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace zanto {

// Every message box of the system goes through here: text, title, buttons, default button and
// icon. Tests switch on the test hook, queue the answers a user would give and read back which
// boxes were shown; no box then opens on the screen.
class MessageBox {
public:
    enum class Buttons { OkOnly, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
        Answer defaultButton;
        Answer answer;
        // The pointer shown while the box was up.
        Qt::CursorShape cursor = Qt::ArrowCursor;
    };

    // Shows a box; the default button is the first one unless given.
    static Answer show(QWidget* parent, const QString& text, const QString& title,
                       Buttons buttons = Buttons::OkOnly, Icon icon = Icon::None);
    static Answer show(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                       Icon icon, Answer defaultButton);

    // The box a database error is shown in ("Database Error", with the engine's number).
    static void showDatabaseError(QWidget* parent, qint32 number, const QString& text);

    // Test hook: while on, boxes are recorded and answered from the queue (an empty queue gives
    // the default button), or by the responder when one is set.
    class TestHook {
    public:
        TestHook();
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;

        void queue(Answer answer);
        void setResponder(std::function<Answer(const Shown&)> responder);
        const QList<Shown>& shown() const;
        QList<Shown> takeShown();
        int pendingAnswers() const;
    };
};

}  // namespace zanto
