// The routines every data-entry window shares: read-only windows, the discard question on
// closing, the required-field tests and their report, the search button's default role.

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/forms/FormSupport.h"
#include "ui/forms/MessageBox.h"

// Stand-ins named like the suite's controls: the routines know a control by its class name and
// reach it through its Text and Value. They are this file's own (an unnamed namespace), so they
// are not the library's classes of the same names that this program also links. Nothing here
// calls the tr() that Q_OBJECT gives each of them, which clang would report as unused.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-member-function"
#endif
namespace zanto {
namespace {

// A text or number entry built around an inner line edit, which it focuses itself.
class AlphaMericBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(double Value READ Value)

public:
    // The inner edit is a child of the box, so it is deleted with it and turns disabled whenever
    // the box does. readOnlyLeavesAControlsInsideToIt relies on that.
    explicit AlphaMericBox(QWidget* parent = nullptr) : QWidget(parent), edit(new QLineEdit(this)) {
        (new QVBoxLayout(this))->addWidget(edit);
    }
    QString Text() const { return edit->text(); }
    void setText(const QString& text) { edit->setText(text); }
    double Value() const { return edit->text().toDouble(); }
    // QWidget::setFocus is not virtual and the box sets no focus proxy, so focusing the box from
    // outside would not reach the edit. Q_INVOKABLE lets this be called by name without knowing
    // the class.
    Q_INVOKABLE void SetFocus() { edit->setFocus(); }

    // Public so that the tests can type into it and compare it with the focus widget. The pointer
    // is fixed for the life of the box.
    QLineEdit* const edit;
};

// An entry whose Value is whatever it was given (a lookup's text, a check box's "Y", a date).
class Combo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(QString Text READ Text)

public:
    using QWidget::QWidget;
    QVariant Value() const { return value; }
    void setValue(const QVariant& v) { value = v; }
    QString Text() const { return value.toString(); }

    // Starts as an invalid QVariant, the same as the row for a lookup with no value.
    QVariant value;
};

// The year entry, built around an inner line edit; it stays usable in a read-only window.
class Year : public QWidget {
    Q_OBJECT

public:
    explicit Year(QWidget* parent = nullptr) : QWidget(parent), edit(new QLineEdit(this)) {
        // Named so that readOnlyWindow can find the inner edit by itself. It is a plain QLineEdit,
        // a kind that is switched off elsewhere, and must stay enabled because it belongs to a
        // Year.
        edit->setObjectName(QStringLiteral("yearEdit"));
        (new QVBoxLayout(this))->addWidget(edit);
    }
    QLineEdit* const edit;
};

#define ZANTO_STAND_IN(Name, Base) \
    class Name : public Base {     \
        Q_OBJECT                   \
    public:                        \
        using Base::Base;          \
    };

ZANTO_STAND_IN(ZipCode, QLineEdit)
ZANTO_STAND_IN(PhoneNumber, QLineEdit)
ZANTO_STAND_IN(SSN, QLineEdit)
ZANTO_STAND_IN(DatePicker, QWidget)
ZANTO_STAND_IN(CaseNumber, QWidget)
ZANTO_STAND_IN(CheckBox, QCheckBox)
ZANTO_STAND_IN(ComboBox, QComboBox)
ZANTO_STAND_IN(VSFlexGrid, QWidget)
ZANTO_STAND_IN(DataLabel, QLabel)
ZANTO_STAND_IN(MailSlot, QWidget)

}  // namespace
}  // namespace zanto
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

using namespace zanto;
using Answer = MessageBox::Answer;

namespace {

// Creates a named control under its parent and returns it as its real type, so callers can go on
// to set it up. The name is what findChild looks for later, so it has to be unique within the
// window.
template <class W>
W* add(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    // A parent without a layout still owns the control. It is just not arranged.
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A window of every kind of control, some inside a frame and a tab page.
QWidget* buildMixedWindow() {
    // Has no parent, so the caller must delete it. The tests hold it in a unique_ptr, which takes
    // all the controls with it.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("frmEdit"));
    new QVBoxLayout(window);
    auto* names = add<AlphaMericBox>(window, "txtLAWNAM");
    names->edit->setObjectName(QStringLiteral("innerEdit"));
    add<ZipCode>(window, "zipLAWZIP");
    add<PhoneNumber>(window, "txtLAWPHN");
    add<SSN>(window, "ssnLAWSSN");
    add<DatePicker>(window, "dtpLAWADT");
    add<CaseNumber>(window, "cas");
    add<Combo>(window, "cboLAWCTY");
    add<VSFlexGrid>(window, "grd");
    // Its name starts with cbo like the lookups that are switched off, yet it stays enabled, so
    // the name prefix cannot be what decides.
    add<Year>(window, "cboLAWBNDYER");
    add<DataLabel>(window, "lblLAWUDT");
    add<MailSlot>(window, "slot");
    add<QLabel>(window, "lblName");
    add<QPushButton>(window, "cmdSave");
    add<QPushButton>(window, "cmdCancel");

    // The frame mixes entries to be switched off with a label and a button that stay usable, so it
    // must be searched and not disabled as a whole.
    auto* frame = add<QGroupBox>(window, "fraBond");
    new QVBoxLayout(frame);
    add<ComboBox>(frame, "cboBNDNAM");
    add<QLineEdit>(frame, "txtLAWBNDTYP");
    add<DataLabel>(frame, "lblBNDBAL");
    add<QPushButton>(frame, "cmdPayDown");

    auto* tabs = add<QTabWidget>(window, "tabSearch");
    // Created without a parent because addTab takes it over and places it inside the tab widget.
    // Its controls are therefore several levels below the window and are reached only by a search
    // through all descendants.
    auto* page = new QWidget;
    new QVBoxLayout(page);
    tabs->addTab(page, QStringLiteral("Page"));
    add<CheckBox>(page, "chkLAWACT");
    add<QCheckBox>(page, "chkPlain");
    add<QRadioButton>(page, "optOne");
    add<QTextEdit>(page, "txtNotes");
    add<QPlainTextEdit>(page, "txtSQL");
    add<QSpinBox>(page, "updCount");
    // Being editable gives the combo box a line edit of its own, a second case of an entry inside
    // a control besides AlphaMericBox.
    add<QComboBox>(page, "cboPlain")->setEditable(true);
    return window;
}

// A window that asks before losing changes, as every editor does on closing.
class EditWindow : public QWidget {
public:
    // The Save button sits in a frame so that discardQuestion can grey it in two ways, by itself
    // or through the frame.
    EditWindow() {
        auto* layout = new QVBoxLayout(this);
        frame = new QGroupBox(this);
        auto* inner = new QVBoxLayout(frame);
        cmdSave = new QPushButton(QStringLiteral("&Save"), frame);
        inner->addWidget(cmdSave);
        layout->addWidget(frame);
    }
    QGroupBox* frame;
    QPushButton* cmdSave;
    // Keeps what ConfirmDiscard returned, so the test can compare it with what became of the
    // window.
    bool stopped = false;

protected:
    // Cancel starts out false and is set only when the user chooses to stay. Ignoring the event
    // makes close() return false and leaves the window open; accepting it lets the window go.
    void closeEvent(QCloseEvent* event) override {
        bool Cancel = false;
        stopped = ConfirmDiscard(cmdSave, Cancel);
        if (Cancel)
            event->ignore();
        else
            event->accept();
    }
};

}  // namespace

// Runs the shared form routines against small windows built afresh in each test. Where a routine
// may open a message box, a MessageBox::TestHook is created first: it supplies queued answers and
// records what was shown, so the test can check the text, title, buttons and icon afterwards.
// Tests about focus also show the window and wait until it is active before they call the routine.
class FormSupportTest : public QObject {
    Q_OBJECT

private slots:
    void readOnlyWindow_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        for (const char* name :
             {"txtLAWNAM", "zipLAWZIP", "txtLAWPHN", "ssnLAWSSN", "dtpLAWADT", "cas", "cboLAWCTY",
              "grd", "cboBNDNAM", "txtLAWBNDTYP", "chkLAWACT", "chkPlain", "optOne", "txtNotes",
              "txtSQL", "updCount", "cboPlain"})
            QTest::addRow("%s is switched off", name) << QString::fromLatin1(name) << false;
        // The frame and the tab widget have to be in this list: a disabled container disables
        // everything in it, and cmdPayDown would go with fraBond.
        for (const char* name :
             {"cboLAWBNDYER", "yearEdit", "lblLAWUDT", "lblBNDBAL", "slot", "lblName", "cmdSave",
              "cmdCancel", "cmdPayDown", "fraBond", "tabSearch"})
            QTest::addRow("%s stays enabled", name) << QString::fromLatin1(name) << true;
    }

    void readOnlyWindow() {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        // Every row gets its own window, since the disabling cannot be undone between rows. The
        // window is never shown, as isEnabled does not depend on that.
        std::unique_ptr<QWidget> window(buildMixedWindow());
        DisableEditControls(window.get());
        auto* w = window->findChild<QWidget*>(control);
        // Stops a row with a misspelt name here, before the null pointer is used.
        QVERIFY(w);
        QCOMPARE(w->isEnabled(), enabled);
    }

    // Qt keeps a child disabled after its parent is enabled again if the child was disabled
    // itself. So the routine may switch off only the outer control and must leave the inner edit
    // to follow it. Were the inner edit disabled directly, the checks after setEnabled(true) would
    // fail.
    void readOnlyLeavesAControlsInsideToIt() {
        std::unique_ptr<QWidget> window(buildMixedWindow());
        DisableEditControls(window.get());
        auto* names = window->findChild<AlphaMericBox*>(QStringLiteral("txtLAWNAM"));
        auto* inner = names->edit;
        // Off only because its parent is off, not by a setting of its own.
        QVERIFY(!inner->isEnabled());
        // Re-enabled by the window (as the e-mail box of a viewed record is), the whole control
        // works again, its inner entry included; so does a combo box's own line edit.
        names->setEnabled(true);
        QVERIFY(inner->isEnabled());
        auto* combo = window->findChild<QComboBox*>(QStringLiteral("cboPlain"));
        // The same rule for a Qt control: the combo box's line edit is a QLineEdit, so a search by
        // class would meet it too and has to pass it over.
        combo->setEnabled(true);
        QVERIFY(combo->lineEdit()->isEnabled());
    }

    // An enabled Save button is the sign of unsaved changes. The answer travels as an int and is
    // turned back into an Answer in the test.
    void discardQuestion_data() {
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("frameEnabled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing changed closes without a question")
            << false << true << int(Answer::Yes) << false << true;
        QTest::newRow("changed and No keeps the window open")
            << true << true << int(Answer::No) << true << false;
        QTest::newRow("changed and Yes discards the changes")
            << true << true << int(Answer::Yes) << true << true;
        // The button's own setting is still on, but isEnabled() says false because the frame is
        // off. Going by isEnabled() would close the window without asking and lose the changes.
        QTest::newRow("Save greyed by its frame still holds changes")
            << true << false << int(Answer::No) << true << false;
    }

    void discardQuestion() {
        QFETCH(bool, saveEnabled);
        QFETCH(bool, frameEnabled);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        MessageBox::TestHook hook;
        // Queued for every row, even the one where no question is expected. The count of boxes
        // shown is what proves that nothing was asked.
        hook.queue(Answer(answer));
        EditWindow window;
        // The two settings are made separately. With true here and false for the frame,
        // isEnabled() on the button gives false while isEnabledTo(frame) gives true.
        window.cmdSave->setEnabled(saveEnabled);
        window.frame->setEnabled(frameEnabled);
        window.show();
        // close() returns whether the event was accepted, so this checks closeEvent and
        // ConfirmDiscard together. The next two lines check the same outcome on the window and on
        // the return value.
        QCOMPARE(window.close(), closed);
        QCOMPARE(window.isVisible(), !closed);
        QCOMPARE(window.stopped, !closed);
        QCOMPARE(hook.shown().size(), asked ? 1 : 0);
        if (asked) {
            const MessageBox::Shown& box = hook.shown().first();
            QCOMPARE(box.text, QStringLiteral("Discard changes?"));
            QCOMPARE(box.title, QStringLiteral("Exit"));
            QCOMPARE(box.buttons, MessageBox::Buttons::YesNo);
            QCOMPARE(box.defaultButton, Answer::Yes);
            QCOMPARE(box.icon, MessageBox::Icon::None);
        }
    }

    // The return value and Cancel are two separate results. Without changes ConfirmDiscard returns
    // false and does not touch Cancel, so a stop decided earlier stays in force. With changes and
    // the answer Yes it also returns false, and Cancel remains false.
    void discardLeavesCancelAloneWithoutChanges() {
        MessageBox::TestHook hook;
        QPushButton save;
        // Disabled by itself and without a parent, so there are no changes and no box is opened.
        // The hook has no answer queued at this point.
        save.setEnabled(false);
        bool Cancel = true;  // already stopped by someone else
        QVERIFY(!ConfirmDiscard(&save, Cancel));
        QVERIFY(Cancel);
        save.setEnabled(true);
        hook.queue(Answer::Yes);
        Cancel = false;
        QVERIFY(!ConfirmDiscard(&save, Cancel));
        QVERIFY(!Cancel);
    }

    // Blanks alone count as nothing typed, in every kind of control. A 0 counts as text here,
    // whereas requiredValue_data expects it to be missing.
    void requiredText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing typed") << "AlphaMericBox"
                                       << "" << true;
        QTest::newRow("blanks only") << "AlphaMericBox"
                                     << "   " << true;
        QTest::newRow("name with blanks around") << "AlphaMericBox"
                                                 << "  Smith " << false;
        QTest::newRow("a zero is text") << "AlphaMericBox"
                                        << "0" << false;
        QTest::newRow("plain line edit with blanks") << "QLineEdit"
                                                     << "  " << true;
        QTest::newRow("plain line edit with text") << "QLineEdit"
                                                   << "Main St" << false;
        QTest::newRow("plain text edit with blanks") << "QPlainTextEdit"
                                                     << "  " << true;
        QTest::newRow("plain text edit with text") << "QPlainTextEdit"
                                                   << "x" << false;
        QTest::newRow("editable combo box with blanks") << "QComboBox"
                                                        << " " << true;
        QTest::newRow("editable combo box with a city") << "QComboBox"
                                                        << "Springfield" << false;
    }

    // Types into one kind of control, moves the focus away and then asks for the missing-text
    // test. The call must return the result, show the report and put the focus back on the faulty
    // field, or do nothing visible when the text is there.
    void requiredText() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(bool, missing);
        MessageBox::TestHook hook;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        QWidget* control = nullptr;
        QWidget* entry = nullptr;    // where the user types
        QWidget* focused = nullptr;  // where a field error puts the focus
        if (kind == QLatin1String("AlphaMericBox")) {
            auto* box = new AlphaMericBox(&window);
            control = box;
            // The box is what the routine is given, but typing and focus both belong to the inner
            // edit, so control and entry differ.
            entry = box->edit;
        } else if (kind == QLatin1String("QLineEdit")) {
            control = entry = new QLineEdit(&window);
        } else if (kind == QLatin1String("QPlainTextEdit")) {
            control = entry = new QPlainTextEdit(&window);
        } else {
            auto* combo = new QComboBox(&window);
            // Must come before lineEdit() is read, which is null for a combo box that is not
            // editable.
            combo->setEditable(true);
            control = focused = combo;  // the combo box keeps the focus for its line edit
            entry = combo->lineEdit();
        }
        // For the other kinds the focus is expected where the typing happens. For AlphaMericBox
        // that is the inner edit, not the box passed to the routine.
        if (!focused)
            focused = entry;
        layout->addWidget(control);
        window.show();
        // focusWidget() returns null while no window of the program is active, so the focus checks
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(entry, typed);
        // Parks the focus on a neutral field. Otherwise a control that already had it would pass
        // the check even if the routine never moved it.
        other->setFocus();

        QCOMPARE(IsRequiredTextMissing(control), missing);
        if (missing) {
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().first().text, QStringLiteral("A required field is missing."));
            QCOMPARE(hook.shown().first().title, QStringLiteral("Error"));
            QCOMPARE(hook.shown().first().buttons, MessageBox::Buttons::OkOnly);
            QCOMPARE(hook.shown().first().icon, MessageBox::Icon::None);
            QCOMPARE(QApplication::focusWidget(), focused);
        } else {
            QVERIFY(hook.shown().isEmpty());
            // A filled field must not draw the focus: it stays where it was parked.
            QCOMPARE(QApplication::focusWidget(), other);
        }
    }

    // A value is missing when it is empty, invalid, false or the number 0. The type matters: a
    // Combo holding the text "0" is filled in, while an AlphaMericBox with 0 typed is not, because
    // its Value is a double.
    void requiredValue_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("content");
        QTest::addColumn<bool>("missing");
        QTest::newRow("number box left empty") << "AlphaMericBox" << QVariant(QString()) << true;
        QTest::newRow("number box holding 0") << "AlphaMericBox" << QVariant("0") << true;
        QTest::newRow("number box holding 1234") << "AlphaMericBox" << QVariant("1234") << false;
        QTest::newRow("lookup with no value") << "Combo" << QVariant() << true;
        QTest::newRow("lookup with the value 0") << "Combo" << QVariant(0) << true;
        QTest::newRow("lookup with an empty text") << "Combo" << QVariant(QString()) << true;
        QTest::newRow("lookup text 0 is not the number 0") << "Combo" << QVariant("0") << false;
        QTest::newRow("lookup with a city") << "Combo" << QVariant("Springfield") << false;
        QTest::newRow("state code") << "Combo" << QVariant(12) << false;
        QTest::newRow("zip as a double") << "Combo" << QVariant(627010000.0) << false;
        // The "N" of an unticked box is a text and so counts as a value, unlike the Boolean false
        // in the next row.
        QTest::newRow("unchecked check box value") << "Combo" << QVariant("N") << false;
        QTest::newRow("Boolean false") << "Combo" << QVariant(false) << true;
        // A null date is a valid QVariant of type QDate, so testing the QVariant for validity
        // alone would not catch it.
        QTest::newRow("no date") << "Combo" << QVariant(QDate()) << true;
        QTest::newRow("a date") << "Combo" << QVariant(QDate(2024, 5, 12)) << false;
        QTest::newRow("spin box at 0") << "QSpinBox" << QVariant(0) << true;
        QTest::newRow("spin box at 3") << "QSpinBox" << QVariant(3) << false;
        QTest::newRow("plain check box unticked") << "QCheckBox" << QVariant(false) << true;
        QTest::newRow("plain check box ticked") << "QCheckBox" << QVariant(true) << false;
        // A QLineEdit has no Value property, so its text is judged instead: 0 is missing and 17 is
        // not. Words must not be read as 0, as the row with abc shows.
        QTest::newRow("plain line edit holding 0") << "QLineEdit" << QVariant("0") << true;
        QTest::newRow("plain line edit holding 17") << "QLineEdit" << QVariant("17") << false;
        QTest::newRow("plain line edit holding words") << "QLineEdit" << QVariant("abc") << false;
    }

    // Fills the control in the way its kind needs, then checks the result and the report. The
    // window is never shown, so the focus is left to requiredText.
    void requiredValue() {
        QFETCH(QString, kind);
        QFETCH(QVariant, content);
        QFETCH(bool, missing);
        MessageBox::TestHook hook;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* control = nullptr;
        if (kind == QLatin1String("AlphaMericBox")) {
            auto* box = new AlphaMericBox(&window);
            QTest::keyClicks(box->edit, content.toString());
            control = box;
        } else if (kind == QLatin1String("Combo")) {
            auto* combo = new Combo(&window);
            // Set directly and not typed, so the QVariant keeps the type given in the row, which
            // is what the Combo rows are about.
            combo->setValue(content);
            control = combo;
        } else if (kind == QLatin1String("QSpinBox")) {
            auto* spin = new QSpinBox(&window);
            // The rows use 0 and 3, both within a new QSpinBox's range of 0 to 99, so neither is
            // clipped.
            spin->setValue(content.toInt());
            control = spin;
        } else if (kind == QLatin1String("QCheckBox")) {
            auto* check = new QCheckBox(&window);
            check->setChecked(content.toBool());
            control = check;
        } else {
            auto* edit = new QLineEdit(&window);
            QTest::keyClicks(edit, content.toString());
            control = edit;
        }
        layout->addWidget(control);
        QCOMPARE(IsRequiredValueMissing(control), missing);
        QCOMPARE(hook.shown().size(), missing ? 1 : 0);
        if (missing)
            QCOMPARE(hook.shown().first().text, QStringLiteral("A required field is missing."));
    }

    // The focus moves only to a control that can take it, but the message is shown whether or not
    // it can.
    void fieldErrorFocus_data() {
        QTest::addColumn<bool>("controlEnabled");
        QTest::addColumn<bool>("frameEnabled");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focused");
        QTest::newRow("enabled control gets the focus and the message")
            << true << true << "Invalid zip code." << true;
        QTest::newRow("disabled control gets the message without the focus")
            << false << true << "Invalid zip code." << false;
        // The control's own setting is on and only the frame is off, so it is the effective state
        // that has to decide about the focus.
        QTest::newRow("control in a disabled frame is passed over")
            << true << false << "Invalid zip code." << false;
        // An empty message means that no box is opened at all, rather than a blank one.
        QTest::newRow("empty message only moves the focus") << true << true << "" << true;
    }

    void fieldErrorFocus() {
        QFETCH(bool, controlEnabled);
        QFETCH(bool, frameEnabled);
        QFETCH(QString, message);
        QFETCH(bool, focused);
        MessageBox::TestHook hook;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        auto* frame = new QGroupBox(&window);
        layout->addWidget(frame);
        auto* zip = new ZipCode(frame);
        (new QVBoxLayout(frame))->addWidget(zip);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus is set before anything is disabled. If the zip entry held it at that moment,
        // Qt itself would move it on, and the check would no longer tell what ShowFieldError did.
        other->setFocus();
        zip->setEnabled(controlEnabled);
        frame->setEnabled(frameEnabled);

        ShowFieldError(zip, message);
        // The cast makes the expression a QWidget*, the type focusWidget() returns, so both sides
        // of the comparison match.
        QCOMPARE(QApplication::focusWidget(), focused ? static_cast<QWidget*>(zip) : other);
        if (message.isEmpty()) {
            QVERIFY(hook.shown().isEmpty());
        } else {
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().first().text, message);
            QCOMPARE(hook.shown().first().title, QStringLiteral("Error"));
            QCOMPARE(hook.shown().first().buttons, MessageBox::Buttons::OkOnly);
            QCOMPARE(hook.shown().first().icon, MessageBox::Icon::None);
        }
    }

    // ShowInputError is given no control, only the text and the caller's Cancel. It refuses the
    // input by setting Cancel and leaves the focus where the user was typing.
    void inputErrorKeepsTheFocus() {
        MessageBox::TestHook hook;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* fein1 = new QLineEdit(&window);
        auto* fein2 = new QLineEdit(&window);
        layout->addWidget(fein1);
        layout->addWidget(fein2);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The second entry is there so that the focus would have somewhere to go if it were moved
        // by mistake.
        fein1->setFocus();
        bool Cancel = false;
        const QString text = QStringLiteral(
            "FEIN numbers must contain a two-digit prefix, followed by seven digits.");
        ShowInputError(text, Cancel);
        // Cancel was false before the call, so the routine itself must have set it.
        QVERIFY(Cancel);
        QCOMPARE(QApplication::focusWidget(), fein1);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().first().text, text);
        QCOMPARE(hook.shown().first().title, QStringLiteral("Error"));
        QCOMPARE(hook.shown().first().buttons, MessageBox::Buttons::OkOnly);
        QCOMPARE(hook.shown().first().icon, MessageBox::Icon::None);
    }

    // Follows the Return key through the dialog: QLineEdit does not use it up, so it reaches
    // QDialog, which clicks its default button. Both the enabled state and the default role must
    // change together.
    void defaultButtonAnswersEnter() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* entry = new QLineEdit(&dialog);
        auto* search = new QPushButton(QStringLiteral("Search"), &dialog);
        layout->addWidget(entry);
        layout->addWidget(search);
        int searches = 0;
        // Counts real clicks, so the test sees what the key does and not just how the button is
        // set. The counter is captured by reference and is read after each key press.
        connect(search, &QPushButton::clicked, this, [&searches] { ++searches; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        entry->setFocus();

        EnableDefaultButton(search, true);
        QVERIFY(search->isEnabled());
        QVERIFY(search->isDefault());
        // Sent to the entry, not the button, as when a user presses Return right after typing.
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(searches, 1);

        // Both settings must be taken back. The default role is checked separately because
        // disabling a button does not by itself clear it.
        EnableDefaultButton(search, false);
        QVERIFY(!search->isEnabled());
        QVERIFY(!search->isDefault());
        QTest::keyClick(entry, Qt::Key_Return);
        // Still 1, the click from the first half: the second Return found no button to press.
        QCOMPARE(searches, 1);
        // The Return key must not close the dialog either when there is no search to start.
        QVERIFY(dialog.isVisible());
    }
};

// The platform must be chosen before QApplication is created, since that is when the plugin is
// loaded. It falls back to offscreen only if the variable is unset or empty, so a run can still
// ask for a real display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FormSupportTest tc;
    // qExec returns 0 when all tests pass and otherwise a nonzero value, which becomes the exit
    // code of the program.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_formsupport.moc"
