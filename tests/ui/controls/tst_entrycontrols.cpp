// The suite's entry controls as a user meets them: typing (also into the control itself, as a
// window's tests do), focus moves with Tab and clicks, and what the windows read back.

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include "WindowKeys.h"
#include "core/condition/SqlCondition.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/PhoneNumber.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/SSN.h"
#include "ui/controls/TextSQL.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;

namespace {

// Counts the focus arriving at a widget.
class FocusCounter : public QObject {
public:
    // The counter only watches w and does not own it. Qt drops an event filter when the filter
    // object is destroyed, so a counter on the stack may go before the widget it watches.
    explicit FocusCounter(QWidget* w) { w->installEventFilter(this); }
    int focusIns = 0;

protected:
    // Filters see an event before the widget does, so even a focus that arrives and is taken back
    // at once is counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            ++focusIns;
        // False passes the event on to the widget. Returning true would swallow the FocusIn, and
        // the counter would change the behaviour it is there to measure.
        return false;
    }
};

// A window with the control under test and a plain entry after it in the tab order.
struct Window {
    // The widget has to stay declared above the layout, because members are initialised in
    // declaration order and the layout's initialiser takes the widget's address. As parent, the
    // widget also deletes the layout and the controls when the struct goes out of scope.
    QWidget widget;
    QVBoxLayout* layout = new QVBoxLayout(&widget);
    // Null until open() has run, so moveFocusToNext() and any use of next must come after it.
    QLineEdit* next = nullptr;

    // Creates the control as a child of the window, which owns it; the returned pointer is valid
    // as long as the Window is. Qt's tab order follows the order of creation, so controls are
    // added in the order Tab should visit them, and before open().
    template <class Control>
    Control* add() {
        auto* c = new Control(&widget);
        layout->addWidget(c);
        return c;
    }
    // The plain entry is created here and not in the constructor, so that it lands behind the
    // controls already added in the tab order. The result is false when the window does not become
    // active in time; tests check it with QVERIFY, since a widget has keyboard focus only in an
    // active window.
    bool open() {
        next = new QLineEdit(&widget);
        next->setObjectName(QStringLiteral("next"));
        layout->addWidget(next);
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
};

// The routes by which focus can leave a control. They reach Qt differently, two as keys, one as a
// mouse press and one as a plain setFocus() call, so a rule about leaving has to be tried on each.
enum class Move { Tab, Backtab, Click, Code };

void moveFocusToNext(Window& w, Move how) {
    switch (how) {
        case Move::Tab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        case Move::Backtab:
            // The entry after the control is also the one before it (the chain wraps).
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            break;
        case Move::Click:
            QTest::mouseClick(w.next, Qt::LeftButton);
            break;
        case Move::Code:
            w.next->setFocus();
            break;
    }
}

}  // namespace

// Lets QVariant carry a Move, which addColumn<Move>() and QFETCH rely on. The macro specialises a
// Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Move)

class EntryControlsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- AlphaMericBox ----

    void alphaMericTyping_data() {
        // In these rows casetype 0 leaves letters alone and 1 upper-cases them; datatype 0 takes
        // letters, blanks and punctuation, 1 takes letters and blanks, and 2 takes digits only.
        // For example 12a3-b under datatype 2 loses a, the hyphen and b, and leaves 123.
        QTest::addColumn<int>("casetype");
        QTest::addColumn<int>("datatype");
        QTest::addColumn<int>("maxlength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits-only entry refuses letters") << 0 << 2 << 9 << "12a3-b"
                                                           << "123";
        QTest::newRow("casetype 1 upper-cases typed letters") << 1 << 0 << 35 << "darrow, clarence"
                                                              << "DARROW, CLARENCE";
        QTest::newRow("casetype 0 keeps the case typed") << 0 << 0 << 35 << "McKay"
                                                         << "McKay";
        // Of the five digits typed, 1 and 2 are taken and 3, 4 and 5 are refused, so two Change
        // signals are expected and not five.
        QTest::newRow("maxlength stops typing at the limit") << 0 << 2 << 2 << "12345"
                                                             << "12";
        QTest::newRow("a leading blank is kept for the name rule") << 1 << 0 << 35 << " doe, j"
                                                                   << " DOE, J";
        // The digit is dropped but the blank after it stays: ab1 c becomes ab c, four characters
        // and four changes.
        QTest::newRow("letters entry refuses digits") << 0 << 1 << 10 << "ab1 c"
                                                      << "ab c";
    }

    void alphaMericTyping() {
        QFETCH(int, casetype);
        QFETCH(int, datatype);
        QFETCH(int, maxlength);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        AlphaMericBox box;
        box.setCasetype(casetype);
        box.setDatatype(datatype);
        box.setMaxlength(maxlength);
        // The spy is made after the setters, so only signals caused by the typing are counted.
        QSignalSpy changes(&box, &AlphaMericBox::Change);
        // The keys go to the control itself and not to its inner line edit, so this also covers
        // the control passing them on.
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.Text(), text);
        // One Change per character taken; a refused character changes nothing.
        QCOMPARE(changes.count(), text.size());
    }

    void alphaMericCaseAppliesToTypedLettersOnly() {
        AlphaMericBox box;
        box.setCasetype(AlphaMericBox::UpperCase);
        // A name read from the table is shown exactly as stored.
        box.setText(QStringLiteral("McKay, ann"));
        QCOMPARE(box.Text(), QStringLiteral("McKay, ann"));
        // Position 7 is just behind the comma and blank of "McKay, ", so the typed j goes in front
        // of ann and comes out as J, while the stored letters on both sides keep their case.
        box.lineEdit()->setCursorPosition(7);
        QTest::keyClicks(&box, QStringLiteral("j "));
        QCOMPARE(box.Text(), QStringLiteral("McKay, J ann"));
        // Typing over a selection: only the typed letters change.
        box.lineEdit()->setSelection(0, 5);
        // The selection covers the five letters of McKay. Typing d replaces them all, and o and e
        // follow at the cursor, which gives DOE in front of the untouched rest.
        QTest::keyClicks(&box, QStringLiteral("doe"));
        QCOMPARE(box.Text(), QStringLiteral("DOE, J ann"));
    }

    // Text and number are two views of the same entry, and zero and empty are tied together: an
    // empty box reads as 0, and setting 0 empties the box. A caller therefore cannot tell a typed
    // 0 from no entry by Value() alone.
    void alphaMericEmptyAndNumbers() {
        AlphaMericBox box;
        box.setDatatype(AlphaMericBox::Digits);
        QCOMPARE(box.Text(), QString());
        QCOMPARE(box.Value(), 0.0);
        QTest::keyClicks(&box, QStringLiteral("007"));
        QCOMPARE(box.Value(), 7.0);
        // Ctrl+A followed by Backspace clears the box the way a user would. Both keys are sent to
        // the outer control and still have to act on the text inside it.
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.Text(), QString());
        QCOMPARE(box.Value(), 0.0);
        box.setValue(999999999);
        QCOMPARE(box.Text(), QStringLiteral("999999999"));
        box.setValue(0);
        QCOMPARE(box.Text(), QString());
        AlphaMericBox name;
        name.setText(QStringLiteral("DOE, JOHN"));
        // Text that is no number reads as 0 and raises no error.
        QCOMPARE(name.Value(), 0.0);
    }

    // Setting from code signals once per call that alters the text, however many characters it
    // brings, unlike typing, which signals per character. The count runs 1 for 1234, still 1 for
    // the same text again, 2 for 55 and 3 for clearing.
    void alphaMericChangeOnCodeEdits() {
        AlphaMericBox box;
        QSignalSpy changes(&box, &AlphaMericBox::Change);
        box.setText(QStringLiteral("1234"));
        QCOMPARE(changes.count(), 1);
        box.setText(QStringLiteral("1234"));
        QCOMPARE(changes.count(), 1);  // nothing changed
        box.setValue(55);
        box.setText(QString());
        QCOMPARE(changes.count(), 3);
    }

    void alphaMericDisabledTakesNoTyping() {
        AlphaMericBox box;
        box.setEnabled(false);
        // Sending the keys straight to the control skips the question of focus, so the empty text
        // shows that the disabled state itself refuses them.
        QTest::keyClicks(&box, QStringLiteral("abc"));
        QCOMPARE(box.Text(), QString());
    }

    void validateCancelKeepsTheFocus_data() {
        QTest::addColumn<Move>("move");
        QTest::newRow("Tab") << Move::Tab;
        QTest::newRow("Shift+Tab") << Move::Backtab;
        QTest::newRow("click on the next entry") << Move::Click;
        QTest::newRow("focus set by the window's code") << Move::Code;
    }

    // Runs three attempts to leave with one handler: with 1 in the box it is refused, with 12 it
    // passes, and with nothing it passes. The handler must be asked exactly once per attempt, so
    // asked also catches a second question raised by the focus being handed back.
    void validateCancelKeepsTheFocus() {
        QFETCH(Move, move);
        Window w;
        auto* fein = w.add<AlphaMericBox>();
        fein->setDatatype(AlphaMericBox::Digits);
        fein->setMaxlength(2);
        int asked = 0;
        // The FEIN prefix rule of the attorney editor: two digits or none.
        connect(fein, &AlphaMericBox::Validate, this, [&](bool& cancel) {
            ++asked;
            // With 1 typed, the size is 1 and the value 1, so leaving is refused. With 12 the size
            // test is false. When empty, the size differs from 2 but the value is 0, so the second
            // half lets it pass.
            if (fein->Text().size() != 2 && fein->Value() > 0)
                cancel = true;
        });
        QVERIFY(w.open());
        // Installed only after the window is open, so a focus given while the window came up does
        // not count.
        FocusCounter arrived(w.next);
        fein->SetFocus();
        QVERIFY(fein->hasFocus());
        QTest::keyClicks(fein, QStringLiteral("1"));

        moveFocusToNext(w, move);
        QCOMPARE(asked, 1);
        QVERIFY(fein->hasFocus());
        QVERIFY(!w.next->hasFocus());
        QCOMPARE(arrived.focusIns, 0);  // the entry the focus was going to never had it

        // The 2 has to join the 1 that stayed in the box. Had the refusal cleared or selected the
        // text, the entry would again be one digit and the next move would be refused as well.
        QTest::keyClicks(fein, QStringLiteral("2"));
        moveFocusToNext(w, move);
        QCOMPARE(asked, 2);
        QVERIFY(w.next->hasFocus());
        QCOMPARE(arrived.focusIns, 1);

        // Coming back and leaving again asks again; an empty box passes.
        fein->SetFocus();
        fein->setText(QString());
        moveFocusToNext(w, move);
        QCOMPARE(asked, 3);
        QVERIFY(w.next->hasFocus());
    }

    void validateCancelDropsTheClick() {
        Window w;
        auto* fein = w.add<AlphaMericBox>();
        auto* save = new QPushButton(QStringLiteral("&Save"), &w.widget);
        auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), &w.widget);
        // The control looks at this dynamic property on the widget the focus is going to. Save
        // does not set it and so has the question asked first.
        cancelButton->setProperty("CausesValidation", false);
        w.layout->addWidget(save);
        w.layout->addWidget(cancelButton);
        int asked = 0;
        connect(fein, &AlphaMericBox::Validate, this, [&](bool& cancel) {
            ++asked;
            // Assigned on each call and not only set to true, so the answer follows the present
            // text: one character is refused, any other length passes.
            cancel = fein->Text().size() == 1;
        });
        QVERIFY(w.open());
        // The spies count finished clicks, which need press and release on the button. A zero for
        // Save therefore shows that the press did not get through, not merely that focus came
        // back.
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy cancelled(cancelButton, &QPushButton::clicked);
        fein->SetFocus();
        QTest::keyClicks(fein, QStringLiteral("1"));
        // Save is not pressed out of a wrong entry.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(saved.count(), 0);
        QVERIFY(fein->hasFocus());
        // Cancel leaves the wrong entry without asking.
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(cancelled.count(), 1);
        // With the entry right, the click goes through; and the dropped click left nothing
        // behind that would eat this one.
        fein->SetFocus();
        // The 1 from before is still in the box, so this makes 12 and the handler accepts it. A
        // lone 2 would have size 1 and be refused again.
        QTest::keyClicks(fein, QStringLiteral("2"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QCOMPARE(saved.count(), 1);
        QVERIFY(save->hasFocus());
    }

    void validateShowingABoxKeepsTheFocus() {
        // The handler tells the user in a box of its own, as ShowInputError does: another
        // window is active meanwhile and the control's window is active again afterwards.
        Window w;
        auto* prefix = w.add<AlphaMericBox>();
        auto* suffix = w.add<AlphaMericBox>();
        QWidget box;
        int suffixAsked = 0;
        // Activating the box takes focus from the control's window in the middle of the question,
        // and activating the window gives it back. The refusal is set only after both, so the
        // control must act on the value cancel has when the handler returns.
        connect(prefix, &AlphaMericBox::Validate, this, [&](bool& cancel) {
            box.show();
            box.activateWindow();
            // Inside a lambda QVERIFY returns from the lambda only. On failure cancel is left as
            // it was passed in, and the test slot itself goes on to its own checks.
            QVERIFY(QTest::qWaitForWindowActive(&box));
            box.hide();
            w.widget.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w.widget));
            cancel = true;
        });
        // This handler never refuses and only counts. If the focus had reached suffix and then
        // been pulled back, suffix would have been left and its count would no longer be 0.
        connect(suffix, &AlphaMericBox::Validate, this, [&](bool&) { ++suffixAsked; });
        QVERIFY(w.open());
        prefix->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(prefix->hasFocus());
        QCOMPARE(suffixAsked, 0);  // taking the focus back does not ask the next entry
        QVERIFY(!suffix->hasFocus());
    }

    // The handler would refuse if it were asked, so a wrongly asked question would both raise the
    // count and fight the switch to the other window.
    void validateNotAskedWhenTheWindowIsLeft() {
        Window w;
        auto* box = w.add<AlphaMericBox>();
        int asked = 0;
        connect(box, &AlphaMericBox::Validate, this, [&](bool& cancel) {
            ++asked;
            cancel = true;
        });
        QVERIFY(w.open());
        box->SetFocus();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(asked, 0);
        // Disabling or hiding the control takes the focus away without asking either.
        w.widget.activateWindow();
        // The window must be active again before SetFocus(), otherwise the box would have no real
        // focus to lose when it is disabled.
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        box->SetFocus();
        box->setEnabled(false);
        QCOMPARE(asked, 0);
    }

    void keyUpReportsKeyAndShift_data() {
        // The key column holds Qt's key value and keyCode the number the signal has to report. For
        // letters and digits the two agree, 65 for A, but Backspace, the arrow and Delete have
        // large values in Qt and must be translated to 8, 37 and 46. The shift column is 0 with no
        // modifier, 1 with Shift and 2 with Ctrl.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::newRow("digit") << int(Qt::Key_1) << 0 << 49 << 0;
        QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 65 << 1;
        QTest::newRow("Ctrl and a letter") << int(Qt::Key_C) << int(Qt::ControlModifier) << 67 << 2;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << 8 << 0;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << 0 << 37 << 0;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46 << 0;
    }

    void keyUpReportsKeyAndShift() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        AlphaMericBox box;
        QSignalSpy keyUps(&box, &AlphaMericBox::KeyUp);
        // With a modifier, keyClick presses the modifier, clicks the key and then releases the
        // modifier. The key's release therefore happens while the modifier is still held, which is
        // why the first signal carries a shift of 1 or 2.
        QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key's own release comes first; releasing Shift or Ctrl is a key of its own.
        QCOMPARE(keyUps.count(), modifiers ? 2 : 1);
        QCOMPARE(keyUps.first().at(0).toInt(), keyCode);
        QCOMPARE(keyUps.first().at(1).toInt(), shift);
    }

    void keyUpSeesTheTextAndSelection() {
        // What the first FEIN box does: after the second digit, move on; not while the text
        // is selected.
        Window w;
        auto* fein = w.add<AlphaMericBox>();
        fein->setDatatype(AlphaMericBox::Digits);
        fein->setMaxlength(2);
        // The signal's two arguments are ignored: the handler reads the control instead, so KeyUp
        // has to come after the character is in the text. Sent earlier, the second digit would
        // find a size of 1 and the focus would stay.
        connect(fein, &AlphaMericBox::KeyUp, this, [&](int, int) {
            if (fein->SelText().isEmpty() && fein->Text().size() == 2)
                w.next->setFocus(Qt::TabFocusReason);
        });
        QVERIFY(w.open());
        fein->SetFocus();
        // Typed as a keyboard does: into the widget that has the focus.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QVERIFY(fein->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QCOMPARE(fein->Text(), QStringLiteral("12"));
        QVERIFY(w.next->hasFocus());
        fein->SetFocus();
        fein->lineEdit()->selectAll();
        QCOMPARE(fein->SelText(), QStringLiteral("12"));
        // Releasing Shift raises KeyUp with two digits in the box, the same state that moved the
        // focus before. Only the selected text now holds it back, which is the half of the
        // condition the typing did not reach.
        QTest::keyClick(fein, Qt::Key_Shift);
        QVERIFY(fein->hasFocus());
    }

    // ---- PhoneNumber, SSN, ZipCode ----

    void maskedTyping_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The digits column is the entry without the mask's brackets, hyphens and blanks, and
        // value is the same as a number. They differ for the SSN, whose leading zero stays in the
        // digits 012345678 but is lost in the value 12345678.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<double>("value");
        QTest::newRow("phone") << "phone"
                               << "2175550134"
                               << "(217)555-0134"
                               << "2175550134" << 2175550134.0;
        // The x takes up no place in the mask: 217 fills the area code, 55 follows it, and the
        // five places left show as underscores.
        QTest::newRow("phone refuses letters") << "phone"
                                               << "217x55"
                                               << "(217)55_-____"
                                               << "21755" << 21755.0;
        // Twelve digits are typed and the last two are refused without overwriting any place, so
        // ten changes are expected.
        QTest::newRow("phone stops at ten digits") << "phone"
                                                   << "217555013499"
                                                   << "(217)555-0134"
                                                   << "2175550134" << 2175550134.0;
        QTest::newRow("SSN") << "ssn"
                             << "012345678"
                             << "012-34-5678"
                             << "012345678" << 12345678.0;
    }

    void maskedTyping() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, digits);
        QFETCH(double, value);
        // Typing a zip looks it up: tst_ziplookup types zips, with a database.
        PhoneNumber phone;
        SSN ssn;
        // The shared checks go through the base class pointer, and Value and Text are read by
        // property name, so the same lines serve both controls.
        MaskedNumberBox* box = &ssn;
        if (kind == QLatin1String("phone"))
            box = &phone;
        QCOMPARE(box->digits(), QString());
        QCOMPARE(box->property("Value").toDouble(), 0.0);
        QSignalSpy changes(box, &MaskedNumberBox::changed);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->displayText(), shown);
        QCOMPARE(box->digits(), digits);
        QCOMPARE(box->property("Value").toDouble(), value);
        // Only digits taken from the keyboard signal; the brackets and hyphens the mask shows add
        // no changes of their own.
        QCOMPARE(changes.count(), digits.size());
        QCOMPARE(box->property("Text").toString(), digits);
    }

    void maskedStoredNumbers_data() {
        QTest::addColumn<QString>("kind");
        // Stored numbers are doubles because a ten-digit phone number such as 2175550134 is above
        // 2147483647, the largest 32-bit int. A double holds whole numbers of this size exactly.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("phone") << "phone" << 2175550134.0 << "(217)555-0134" << 2175550134.0;
        QTest::newRow("no phone") << "phone" << 0.0 << "(___)___-____" << 0.0;
        QTest::newRow("SSN that lost its leading zero in storage")
            << "ssn" << 12345678.0 << "012-34-5678" << 12345678.0;
        QTest::newRow("no SSN") << "ssn" << 0.0 << "___-__-____" << 0.0;
        // The size of the number decides the form: 2134 is padded to the five digits 02134, while
        // 21341234 is too long for that and is padded to nine, 021341234, shown as 02134-1234.
        QTest::newRow("five-digit zip with a leading zero")
            << "zip" << 2134.0 << "02134-____" << 2134.0;
        QTest::newRow("nine-digit zip with a leading zero")
            << "zip" << 21341234.0 << "02134-1234" << 21341234.0;
        QTest::newRow("no zip") << "zip" << 0.0 << "_____-____" << 0.0;
    }

    void maskedStoredNumbers() {
        QFETCH(QString, kind);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(double, value);
        PhoneNumber phone;
        SSN ssn;
        ZipCode zip;
        MaskedNumberBox* box = &zip;
        if (kind == QLatin1String("phone")) {
            box = &phone;
            phone.setValue(stored);
        } else if (kind == QLatin1String("ssn")) {
            box = &ssn;
            // The editor shows the stored number as its digits.
            ssn.setText(QString::number(qint64(stored)));
        } else {
            zip.setNumber(qint32(stored));
        }
        QCOMPARE(box->displayText(), shown);
        QCOMPARE(box->property("Value").toDouble(), value);
        // Shown again from what it gives back, it stays the same.
        if (box == &zip) {
            // The zip goes round through its number, while the other two go round through the Text
            // property. Either way the padding must not be applied a second time or shift the
            // digits.
            zip.setNumber(zip.Number());
        } else {
            box->setProperty("Text", box->property("Text"));
        }
        QCOMPARE(box->displayText(), shown);
    }

    void maskedChangeOnCodeEdits() {
        PhoneNumber phone;
        QSignalSpy changes(&phone, &PhoneNumber::Change);
        phone.setText(QStringLiteral("2175550134"));
        // Ten digits set in one call are one change, not ten as when typed.
        QCOMPARE(changes.count(), 1);
        phone.setValue(0);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(phone.Text(), QString());
        ZipCode zip;
        QSignalSpy zipChanges(&zip, &ZipCode::Change);
        zip.setNumber(62701);
        QCOMPARE(zipChanges.count(), 1);
    }

    // ---- DatePicker ----

    void dateNumberRoundTrip_data() {
        // The number is year, month and day written side by side: 20240315 is 2024 * 10000 + 3 *
        // 100 + 15. The date column is a null QDate where the number names no real day.
        QTest::addColumn<int>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << 20240315 << QDate(2024, 3, 15) << "03/15/2024";
        QTest::newRow("end of year") << 19991231 << QDate(1999, 12, 31) << "12/31/1999";
        QTest::newRow("0 is no date") << 0 << QDate() << "__/__/____";
        QTest::newRow("month 13 is no date") << 20241301 << QDate() << "__/__/____";
        QTest::newRow("30 February is no date") << 20240230 << QDate() << "__/__/____";
    }

    void dateNumberRoundTrip() {
        QFETCH(int, number);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        DatePicker picker;
        // Starts from a real date, so that the rows with no date prove the old one is cleared. On
        // a fresh picker a number that was simply ignored would look the same.
        picker.setDateNumber(20000101);
        picker.setDateNumber(number);
        QCOMPARE(picker.Value(), date);
        QCOMPARE(picker.DateNumber(), date.isValid() ? number : 0);
        QCOMPARE(picker.lineEdit()->displayText(), shown);
        // The second picker is filled from the QDate and not from the number, so both ways in must
        // agree, also for the null date, which has to read back as 0.
        DatePicker again;
        again.setValue(picker.Value());
        QCOMPARE(again.DateNumber(), picker.DateNumber());
    }

    void dateTypedAndLeft() {
        Window w;
        auto* picker = w.add<DatePicker>();
        picker->setMaxDate(QDate(2024, 6, 30));
        QVERIFY(w.open());
        QSignalSpy changes(picker, &DatePicker::Change);
        picker->SetFocus();
        QTest::keyClicks(picker, QStringLiteral("03152024"));
        QCOMPARE(picker->DateNumber(), 20240315);
        // Only the eight digits are typed; the slashes belong to the mask and do not signal.
        QCOMPARE(changes.count(), 8);

        // A partly typed date is no date; leaving brings the last whole date back.
        picker->lineEdit()->selectAll();
        // Typing over the selection leaves month 04 and day 01 with no year. Until the control is
        // left that reads as 0, so code that reads DateNumber() in the middle of typing sees no
        // date and not the old one.
        QTest::keyClicks(picker, QStringLiteral("0401"));
        QCOMPARE(picker->DateNumber(), 0);
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(picker->DateNumber(), 20240315);

        // Emptied, the picker has no date, and stays so when left.
        picker->SetFocus();
        picker->lineEdit()->selectAll();
        // Clearing differs from typing half a date: here the last whole date must not come back on
        // Tab, or a user could never remove a date.
        QTest::keyClick(picker, Qt::Key_Delete);
        QCOMPARE(picker->DateNumber(), 0);
        QVERIFY(picker->Value().isNull());
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(picker->DateNumber(), 0);

        // A date after MaxDate is kept for the window's own rule to refuse.
        picker->SetFocus();
        // The picker is empty at this point, so the digits fill the mask from the start. 1 July is
        // one day past the limit of 30 June and is still read back after Tab.
        QTest::keyClicks(picker, QStringLiteral("07012024"));
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(picker->DateNumber(), 20240701);
    }

    void calendarOffersTheDatesAllowed() {
        Window w;
        auto* picker = w.add<DatePicker>();
        picker->setMinDate(QDate(2020, 1, 1));
        picker->setMaxDate(QDate(2024, 6, 30));
        QVERIFY(w.open());
        picker->SetFocus();
        // The calendar is looked up only after F4 has opened it, and the check for null below
        // guards the calls that follow.
        QTest::keyClick(picker, Qt::Key_F4);
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->maximumDate(), QDate(2024, 6, 30));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2024, 6, 30));  // today is after MaxDate
        // Made after the calendar is open, so the single change counted is the one from choosing a
        // day.
        QSignalSpy changes(picker, &DatePicker::Change);
        // Emitting the calendar's own signal stands for the user choosing a day, without having to
        // find that day's cell on the screen.
        emit calendar->activated(QDate(2023, 5, 2));
        QCOMPARE(picker->DateNumber(), 20230502);
        QCOMPARE(changes.count(), 1);
    }

    // ---- Year ----

    void yearEntry() {
        Window w;
        auto* year = w.add<Year>();
        QVERIFY(w.open());
        // QCOMPARE wants the same type on both sides, hence the qint16 around the plain numbers
        // here and below.
        QCOMPARE(year->MinYear(), qint16(2013));
        QCOMPARE(year->Value(), qint16(0));
        QCOMPARE(year->Text(), QString());
        const QComboBox* list = year->comboBox();
        // The list runs downwards from next year to the minimum year. The top entry is worked out
        // from today's date, so the check does not go stale when the year changes.
        QCOMPARE(list->itemText(0), QString::number(QDate::currentDate().year() + 1));
        QCOMPARE(list->itemText(list->count() - 1), QStringLiteral("2013"));

        QSignalSpy changes(year, &Year::Change);
        year->SetFocus();
        // The x is refused, 2, 0, 1 and 9 are taken, and the 5 would be a fifth digit and is
        // refused too: 2019 with four changes.
        QTest::keyClicks(year, QStringLiteral("2x0195"));
        QCOMPARE(year->Value(), qint16(2019));
        QCOMPARE(changes.count(), 4);

        // A year below the minimum is kept: the window decides what it means.
        year->setValue(2012);
        QCOMPARE(year->Value(), qint16(2012));
        year->setValue(0);
        QCOMPARE(year->Text(), QString());

        year->setMinYear(2016);
        // Raising the minimum shortens the list in the same combo box, so the pointer taken
        // earlier still serves.
        QCOMPARE(list->itemText(list->count() - 1), QStringLiteral("2016"));
    }

    void yearValidateCancelKeepsTheFocus() {
        Window w;
        auto* year = w.add<Year>();
        bool refuse = true;
        int asked = 0;
        connect(year, &Year::Validate, this, [&](bool& cancel) {
            ++asked;
            // The handler reads refuse by reference, so setting it to false further down lets the
            // second Tab through without a new connection.
            cancel = refuse;
        });
        QVERIFY(w.open());
        year->SetFocus();
        QTest::keyClick(year, Qt::Key_Tab);
        QCOMPARE(asked, 1);
        QVERIFY(year->hasFocus());
        refuse = false;
        QTest::keyClick(year, Qt::Key_Tab);
        QCOMPARE(asked, 2);
        QVERIFY(w.next->hasFocus());
    }

    // ---- CheckBox ----

    void checkBoxValues_data() {
        // With valuetype 1 the control gives back the text Y or N, with 0 a Boolean. What it takes
        // is wider than what it gives: blanks and lower case are accepted, as are text for the
        // Boolean type and numbers.
        QTest::addColumn<int>("valuetype");
        QTest::addColumn<QVariant>("set");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Y checks") << 1 << QVariant("Y") << true << QVariant("Y");
        QTest::newRow("N unchecks") << 1 << QVariant("N") << false << QVariant("N");
        QTest::newRow("y with blanks checks") << 1 << QVariant(" y ") << true << QVariant("Y");
        QTest::newRow("empty text unchecks, read back as N")
            << 1 << QVariant("") << false << QVariant("N");
        QTest::newRow("Boolean type, True") << 0 << QVariant(true) << true << QVariant(true);
        QTest::newRow("Boolean type, False") << 0 << QVariant(false) << false << QVariant(false);
        QTest::newRow("Boolean type takes Y") << 0 << QVariant("Y") << true << QVariant(true);
        QTest::newRow("a number other than 0 checks")
            << 0 << QVariant(-1) << true << QVariant(true);
    }

    void checkBoxValues() {
        QFETCH(int, valuetype);
        QFETCH(QVariant, set);
        QFETCH(bool, checked);
        QFETCH(QVariant, value);
        CheckBox box;
        box.setValuetype(valuetype);
        // Puts the box in the opposite state first, so that the value under test has to flip it
        // and exactly one Change can be expected in each row. Set to the state it already had, the
        // box would have nothing to signal.
        box.setValue(checked ? QVariant(false) : QVariant(true));
        QSignalSpy changes(&box, &CheckBox::Change);
        box.setValue(set);
        QCOMPARE(box.isChecked(), checked);
        QCOMPARE(box.Value(), value);
        QCOMPARE(changes.count(), 1);
    }

    void checkBoxClicked() {
        Window w;
        auto* active = w.add<CheckBox>();
        active->setCaption(QStringLiteral("Active"));
        QVERIFY(w.open());
        QCOMPARE(active->checkBox()->text(), QStringLiteral("Active"));
        // No value type was set here, so this also pins the default: the control reads as Y or N
        // text, and a new one as N.
        QCOMPARE(active->Value(), QVariant("N"));
        QSignalSpy changes(active, &CheckBox::Change);
        QTest::mouseClick(active->checkBox(), Qt::LeftButton);
        QCOMPARE(active->Value(), QVariant("Y"));
        active->SetFocus();
        // The mouse click went to the inner check box, while this key goes to the control itself
        // and has to be passed on to it.
        QTest::keyClick(active, Qt::Key_Space);
        QCOMPARE(active->Value(), QVariant("N"));
        QCOMPARE(changes.count(), 2);
    }

    // ---- CaseNumber ----

    void caseNumberTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("caseType");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("litigantType");
        // A litigant number of 0 and an empty litigant type stand for parts that were not typed.
        QTest::addColumn<int>("litigantNumber");
        // The year is full after four digits and the entry moves on by itself, so the hyphen that
        // follows arrives in an empty case type and must not skip that part too.
        QTest::newRow("printed form typed straight through")
            << "2019-cf-000123-p-001" << 2019 << "CF" << 123 << "P" << 1;
        QTest::newRow("full parts move on by themselves")
            << "2019NS000123" << 2019 << "NS" << 123 << "" << 0;
        // T is shorter than a full case type, so here it is the hyphen that moves the entry on to
        // the sequence.
        QTest::newRow("one-letter case type, short sequence")
            << "2020-t-45" << 2020 << "T" << 45 << "" << 0;
        QTest::newRow("letters refused in the number parts")
            << "20x19-ch-1a2" << 2019 << "CH" << 12 << "" << 0;
        QTest::newRow("a separator in an empty part is skipped")
            << "2019--cf--7" << 2019 << "CF" << 7 << "" << 0;
    }

    void caseNumberTyped() {
        QFETCH(QString, typed);
        QFETCH(int, year);
        QFETCH(QString, caseType);
        QFETCH(int, sequence);
        QFETCH(QString, litigantType);
        QFETCH(int, litigantNumber);
        // Typed into the control (as a window's test does) and as a keyboard does.
        for (bool keyboard : {false, true}) {
            // A fresh window for each pass, so the second way of typing does not start with the
            // parts filled by the first.
            Window w;
            auto* cas = w.add<CaseNumber>();
            QVERIFY(w.open());
            QSignalSpy changes(cas, &CaseNumber::Change);
            cas->SetFocus();
            if (keyboard)
                zanto::test::typeWhereFocused(typed);
            else
                QTest::keyClicks(cas, typed);
            QCOMPARE(cas->Year(), qint16(year));
            QCOMPARE(cas->CaseType(), caseType);
            QCOMPARE(cas->Sequence(), sequence);
            QCOMPARE(cas->LitigantType(), litigantType);
            QCOMPARE(cas->LitigantNumber(), qint16(litigantNumber));
            // The number of changes differs from row to row with the characters taken, so only
            // their presence is checked.
            QVERIFY(changes.count() > 0);
            // The control is made of several entries, and the focus sits in one of them. Asking
            // for a descendant holds whichever part the typing ended in.
            QVERIFY(cas->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void caseNumberEditsAndCode() {
        Window w;
        auto* cas = w.add<CaseNumber>();
        QVERIFY(w.open());
        QSignalSpy changes(cas, &CaseNumber::Change);
        cas->setYear(2019);
        cas->setCaseType(QStringLiteral("NS"));
        cas->setSequence(123);
        // The trailing blank is dropped, so the part reads back as P.
        cas->setLitigantType(QStringLiteral("P "));
        cas->setLitigantNumber(1);
        QCOMPARE(changes.count(), 5);
        QCOMPARE(cas->LitigantType(), QStringLiteral("P"));
        // A sequence of 0 empties the part and shows no zero. That is the sixth change, and it
        // sets up the empty part the Backspace steps need.
        cas->setSequence(0);
        QCOMPARE(cas->Sequence(), 0);
        QCOMPARE(cas->part(CaseNumber::SequencePart)->text(), QString());

        // Backspace in an empty part goes back into the one before.
        cas->part(CaseNumber::SequencePart)->setFocus();
        QTest::keyClick(cas, Qt::Key_Backspace);
        QVERIFY(cas->part(CaseNumber::CaseTypePart)->hasFocus());
        // The first Backspace only moved the focus; this one deletes the S of NS. That makes seven
        // changes: five from the setters, one from clearing the sequence and one from this key.
        QTest::keyClick(cas, Qt::Key_Backspace);
        QCOMPARE(cas->CaseType(), QStringLiteral("N"));
        QCOMPARE(changes.count(), 7);
        // Moving between the parts is not leaving the control.
        QVERIFY(!w.next->hasFocus());
    }

    // ---- TextSQL ----

    void textSqlIsValidTellsTheUser() {
        Window w;
        auto* sql = w.add<TextSQL>();
        sql->setLibrary(QStringLiteral("LEXLIB"));
        sql->setTable(QStringLiteral("LAWADR"));
        QVERIFY(w.open());
        // Collects the message boxes for the test to look at, so it has to exist before IsValid()
        // is called.
        MessageBox::TestHook hook;
        // Moves the focus away first, so that finding it on the control afterwards shows that the
        // refusal brought it back.
        w.next->setFocus();
        QSignalSpy changes(sql, &TextSQL::Change);
        sql->setText(QStringLiteral("LAWRGS = 1; Drop Table LEXLIB.LAWADR"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!sql->IsValid());
        QCOMPARE(hook.shown().size(), 1);
        const MessageBox::Shown box = hook.shown().first();
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.buttons, MessageBox::Buttons::OkOnly);
        QCOMPARE(box.icon, MessageBox::Icon::None);
        // The expected wording comes from SqlCondition for the same text, so the test checks that
        // the user sees the parser's message and need not be changed when that message is
        // reworded.
        QCOMPARE(box.text, SqlCondition(sql->Text()).error());
        QVERIFY(sql->hasFocus());

        // Takes out the box already checked; left in the list, it would fail the check below that
        // the valid text shows none.
        hook.takeShown();
        sql->setText(QString());
        QTest::keyClicks(sql, QStringLiteral("LAWCTY = 'PEORIA' order by LAWNAM"));
        QVERIFY(sql->IsValid());
        QVERIFY(hook.shown().isEmpty());
        // The text is split at order by, in whatever case it is written: the condition loses the
        // blank before it, and the sort clause keeps its keyword as typed.
        QCOMPARE(sql->WhereClause(), QStringLiteral("LAWCTY = 'PEORIA'"));
        QCOMPARE(sql->OrderByClause(), QStringLiteral("order by LAWNAM"));
    }

    void textSqlEnterIsLeftToTheWindow() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* sql = new TextSQL(&dialog);
        auto* search = new QPushButton(QStringLiteral("Search"), &dialog);
        // Return in a dialog presses the default button if the focused widget does not use the
        // key. A click counted on Search thus shows that the multi-line entry let the key go by.
        search->setDefault(true);
        layout->addWidget(sql);
        layout->addWidget(search);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy clicked(search, &QPushButton::clicked);
        sql->SetFocus();
        QTest::keyClicks(sql, QStringLiteral("LAWRGS > 0"));
        QTest::keyClick(sql, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        // Enter on the keypad is a separate key in Qt and needs its own check. Neither key may
        // leave a line break, which the text comparison below confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(sql->Text(), QStringLiteral("LAWRGS > 0"));
        // With Shift the key stays in the entry and breaks the line, and the click count stays at
        // 2. The line break then parts the condition from the sort clause as a blank would.
        QTest::keyClick(sql->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(sql->textEdit(), QStringLiteral("Order By LAWNAM"));
        QCOMPARE(sql->Text(), QStringLiteral("LAWRGS > 0\nOrder By LAWNAM"));
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(sql->OrderByClause(), QStringLiteral("Order By LAWNAM"));
    }

    // ---- ProgressBar ----

    void progressBarOverAButton() {
        Window w;
        auto* exit = new QPushButton(QStringLiteral("Exit"), &w.widget);
        w.layout->addWidget(exit);
        auto* progress = new ProgressBar(&w.widget);  // outside the layout
        progress->setShowpercentage(true);
        QVERIFY(w.open());
        // The bar is a child of a window that is already showing, so being invisible here means it
        // hides itself until ShowAt() is called.
        QVERIFY(!progress->isVisible());
        progress->ShowAt(4, exit);
        QVERIFY(progress->isVisible());
        // Geometry is relative to the parent. The bar and the button share one, so equal
        // rectangles mean that the bar covers the button exactly.
        QCOMPARE(progress->geometry(), exit->geometry());
        QCOMPARE(progress->Value(), 0);
        progress->setText(QStringLiteral("Updating civil cases..."));
        progress->setValue(2);
        // ShowAt() set the end of the run to 4, so a value of 2 is 50 percent, added behind the
        // caption.
        QCOMPARE(progress->bar()->text(), QStringLiteral("Updating civil cases...  50%"));
        // A value past the end is held at the end: 9 becomes 4.
        progress->setValue(9);
        QCOMPARE(progress->Value(), 4);
        progress->setShowpercentage(false);
        QCOMPARE(progress->bar()->text(), QStringLiteral("Updating civil cases..."));
        // A run over no rows is simply done.
        progress->ShowAt(0, 10, 20, 100, 24);
        QCOMPARE(progress->geometry(), QRect(10, 20, 100, 24));
        QCOMPARE(progress->Value(), 0);
        progress->hide();
    }
};

int main(int argc, char** argv) {
    // Lets the suite run without a display, while a platform chosen in the environment still wins.
    // Qt reads the variable when the QApplication is created, so it has to be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Points the standard locations at separate test folders, so settings or data written by the
    // controls do not mix with the user's own.
    QStandardPaths::setTestModeEnabled(true);
    EntryControlsTest tc;
    // qExec returns 0 when the tests pass and a nonzero value when some fail, which becomes the
    // exit code the test runner sees.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_entrycontrols.moc"
