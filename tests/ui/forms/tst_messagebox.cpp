// The message box seam: what a test hook records and answers, and that a database error shown
// by the service arrives there in a program with windows.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;
using Icon = MessageBox::Icon;

// Drives MessageBox::show without a person at the screen. A MessageBox::TestHook alive in the test
// takes over each box: it records what would have been shown and supplies the answer from a queue,
// a responder or the default button. The hook must therefore exist before the code that may show a
// box runs, and the tests read its record afterwards. One test goes through a failing database
// query instead of calling show itself, which proves that service errors reach the same hook.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void hookRecordsAndAnswers_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QList<int>>("queued");
        QTest::addColumn<int>("expected");
        QTest::newRow("queued Yes")
            << int(Buttons::YesNo) << QList<int>{int(Answer::Yes)} << int(Answer::Yes);
        QTest::newRow("queued No")
            << int(Buttons::YesNo) << QList<int>{int(Answer::No)} << int(Answer::No);
        // With nothing queued the default button answers, and a Yes/No box shown without an
        // explicit default answers Yes.
        QTest::newRow("empty queue gives the default Yes")
            << int(Buttons::YesNo) << QList<int>{} << int(Answer::Yes);
        QTest::newRow("OK-only box") << int(Buttons::OkOnly) << QList<int>{} << int(Answer::Ok);
    }

    void hookRecordsAndAnswers() {
        QFETCH(int, buttons);
        QFETCH(QList<int>, queued);
        QFETCH(int, expected);
        MessageBox::TestHook hook;
        for (int a : queued)
            hook.queue(Answer(a));
        QWidget window;
        const Answer answer =
            MessageBox::show(&window, QStringLiteral("Discard changes?"), QStringLiteral("Exit"),
                             Buttons(buttons), Icon::Question);
        QCOMPARE(int(answer), expected);
        QCOMPARE(hook.shown().size(), 1);
        const MessageBox::Shown& box = hook.shown().first();
        QCOMPARE(box.text, QStringLiteral("Discard changes?"));
        QCOMPARE(box.title, QStringLiteral("Exit"));
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(box.icon, Icon::Question);
        QCOMPARE(int(box.answer), expected);
        // The queued answer must have been used up: one that stayed behind would answer the next
        // box instead.
        QCOMPARE(hook.pendingAnswers(), 0);
    }

    // No is passed as the default because Yes is what a Yes/No box falls back to, so the result
    // can only come from the argument.
    void explicitDefaultButtonAnswersAnEmptyQueue() {
        MessageBox::TestHook hook;
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("Delete?"), QStringLiteral("Delete"),
                                  Buttons::YesNo, Icon::Exclamation, Answer::No),
                 Answer::No);
        // takeShown hands over the record and empties it, which the next check relies on.
        QCOMPARE(hook.takeShown().first().defaultButton, Answer::No);
        QVERIFY(hook.shown().isEmpty());
    }

    void responderSeesEachBox() {
        MessageBox::TestHook hook;
        QStringList seen;
        // The responder decides from the box itself. "Confirm" gets No although its default would
        // be Yes, so the responder outranks the default button.
        hook.setResponder([&seen](const MessageBox::Shown& box) {
            seen << box.title;
            return box.title == QLatin1String("Warning") ? Answer::Ok : Answer::No;
        });
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("a"), QStringLiteral("Warning")),
                 Answer::Ok);
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("b"), QStringLiteral("Confirm"),
                                  Buttons::YesNo),
                 Answer::No);
        QCOMPARE(seen, (QStringList{"Warning", "Confirm"}));
    }

    // Work that shows the hourglass and asks a question: the question shows the normal pointer,
    // and the hourglass comes back after it.
    void questionsShowTheNormalPointer() {
        MessageBox::TestHook hook;
        // Starts as a shape that neither outcome uses, so a responder that never ran cannot pass
        // for the normal pointer.
        Qt::CursorShape duringBox = Qt::BusyCursor;
        hook.setResponder([&duringBox](const MessageBox::Shown&) {
            duringBox = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                       : Qt::ArrowCursor;
            return Answer::Ok;
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        MessageBox::show(nullptr, QStringLiteral("100 hits loaded--terminate search?"),
                         QStringLiteral("Hub"), Buttons::YesNo);
        QCOMPARE(duringBox, Qt::ArrowCursor);
        QCOMPARE(hook.shown().first().cursor, Qt::ArrowCursor);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Override cursors form a stack. One restore must empty it, which shows that the box left
        // no extra entry above or below the hourglass.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        // Without an hourglass nothing is set.
        MessageBox::show(nullptr, QStringLiteral("a"), QStringLiteral("Warning"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void serviceErrorIsShownInABox() {
        ConnectionSettings settings;
        QString error;
        // SQLite can create a missing file but not a missing folder, so opening this path fails on
        // any machine without that folder.
        QVERIFY(ConnectionSettings::parse(QStringLiteral("sqlite:/nonexistent/dir/court.db"),
                                          &settings, &error));
        Database::configure(settings);
        MessageBox::TestHook hook;
        QWidget window;
        clsAS400Query q;
        q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR"));
        q.ShowError(&window);
        QCOMPARE(hook.shown().size(), 1);
        const MessageBox::Shown box = hook.shown().first();
        QCOMPARE(box.title, QStringLiteral("Database Error"));
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.buttons, Buttons::OkOnly);
        // The path in the text ties the message to opening the configured database, not just to
        // some failed statement.
        QVERIFY2(box.text.contains(QLatin1String("/nonexistent/dir/court.db")),
                 qPrintable(box.text));
        Database::close();
    }
};

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBoxTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_messagebox.moc"
