// The attorney editor as a clerk meets it, opened through clsAttorney in each mode on a small
// court: what it shows, which entries it offers, what typing does, how it closes, and what ends
// up in the database.

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CourtFixtures.h"
#include "ModalWindow.h"
#include "ServerFailures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "api/clsAttorney.h"
#include "core/settings/SettingsKeys.h"
#include "data/Database.h"
#include "editor/PayDownFrame.h"
#include "editor/frmEdit.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/LookupList.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/controls/PhoneNumber.h"
#include "ui/controls/SSN.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/MessageBox.h"
#include "ui/mail/EMailLinks.h"
#include "ui/positions/WindowPositions.h"

using namespace zanto;
using namespace zanto::test;

namespace {

using Answer = MessageBox::Answer;

// Adds one LAWADR row. Only the parameters vary, and the literal values are fixed because tests
// compare against them: 'SMITH LAW', 'SUITE 2', the phone numbers, the e-mail address, SSN
// 12345678 and user OLDUSER. Changing one here means changing those expectations too. The default
// service 2 is needed by the e-mail test, which expects it to fall back to 1. A failing QVERIFY
// leaves only this helper; the calling test is marked failed but runs on.
void insertAddress(qint32 regis, qint16 number, const QString& name, qint64 fein = 0,
                   const QString& active = QStringLiteral("Y"), int service = 2) {
    // The two dates use different number forms. LAWADT holds 20240115, year first, while LAWUDT
    // holds month, day and year, so 05/12/2024 is stored as 5122024 without its leading zero.
    QVERIFY(TestDatabase::exec(
        QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWFRM,LAWST1,LAWST2,LAWCTY,LAWSTA,"
            "LAWZIP,LAWPHN,LAWFAX,LAWCEL,LAWEML,LAWADT,LAWFEN,LAWSSN,LAWFID,LAWACT,LAWSRV,"
            "LAWUDT,LAWUSR) VALUES (?,?,?,'SMITH LAW','1 MAIN ST','SUITE 2','SPRINGFIELD','IL',"
            "62701,2175550100,2175550101,2175550102,'ann@smith.example',20240115,?,12345678,'',"
            "?,?,5122024,'OLDUSER')"),
        {regis, number, name, fein, active, service}));
}

// Returns one string per address of the attorney, with the column values joined by "|", for
// example "1|DOE, JANE|100 MAIN ST". The column list is pasted into the SQL text, so it must be a
// literal from a test; only the number is bound. Ordering by LAWNUM keeps the result stable when
// an attorney has several addresses. No address gives an empty list.
QStringList row(const QString& columns, qint32 regis) {
    return TestDatabase::rows(
        QStringLiteral("SELECT %1 FROM LEXLIB.LAWADR WHERE LAWRGS=? ORDER BY LAWNUM").arg(columns),
        {regis});
}

// Runs what a clerk does in the editor that the next call opens modally, once it is active. If
// the actions leave it open, it is closed without a question so that the call returns.
ModalWindowClerk whenOpen(std::function<void(frmEdit*)> actions) {
    // Has to be created before the call that opens the editor, because that call does not return
    // until the window is closed. The first callback holds its own copy of the actions, so a
    // temporary lambda may be passed in. The second one disables Save before closing, and a window
    // with Save disabled closes without the "Discard changes?" question.
    return ModalWindowClerk(
        [actions](QWidget* modal) {
            auto* w = qobject_cast<frmEdit*>(modal);
            if (!w) {
                // Records the failure without leaving the function, hence the return after it.
                // Without that return the null pointer would be used below.
                QTest::qFail("the editor is not open", __FILE__, __LINE__);
                return;
            }
            // Only a warning, so on a desktop that never activates the window the checks that do
            // not depend on focus can still run.
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the editor did not become active");
            // A QVERIFY or QCOMPARE that fails inside the actions returns from the lambda only.
            // The window may still be open then; the second callback closes it, and the test goes
            // on after its modal call.
            actions(w);
        },
        [](QWidget* modal) { qobject_cast<frmEdit*>(modal)->cmdSave()->setEnabled(false); });
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Most tests follow one pattern: fill the database, prepare the clerk with
// whenOpen, make the blocking clsAttorney call, then check what the lambda collected and what the
// table holds. The tests share the database, the settings and the armed statement failure, which
// is why init() resets all three.
class AttorneyEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        // If this fails, Qt Test runs none of the test functions, so no test works with an
        // unusable directory.
        QVERIFY(dir_.isValid());
        MailSlotTransport::setDirectory(dir_.path());
    }

    // Runs before each test function and again before each data row, so every row starts from the
    // same small court and no test may rely on rows left by an earlier one.
    void init() {
        QVERIFY(TestDatabase::clear());
        // Zero disarms the injected failure, so a count left over by a test that stopped early
        // cannot hit a statement of the next one.
        Database::failStatement(0);
        // Closing an editor stores its position, and positionIsRemembered writes positions itself.
        // Without this the next test would open its window at a place left by the previous one.
        settings::applicationSettings().clear();
        QVERIFY(insertStates());
        QVERIFY(insertServiceTypes());
        // The address lookups know only these three places. "SPR" therefore leads to SPRINGFIELD
        // alone, and 53703 is the one zip that changes the state to WI.
        QVERIFY(insertZips({{62701, QStringLiteral("SPRINGFIELD"), QStringLiteral("IL")},
                            {60601, QStringLiteral("CHICAGO"), QStringLiteral("IL")},
                            {53703, QStringLiteral("MADISON"), QStringLiteral("WI")}}));
        // Sets up the users behind the delete right: CLERK may delete and READER may not.
        // STRANGER, used in one data row, is deliberately absent here.
        QVERIFY(insertClerkAndReader({QStringLiteral("SECF04")}));
    }

    // A new attorney with neither number nor name: the clerk types everything and saves; Add
    // hands back what was saved, as address number 1.
    void addWithoutNumberOrName() {
        clsAttorney attorney;
        // Add takes the number and the name by reference, as input and output. Zero and an empty
        // string mean that nothing is known yet, so the editor opens with the number entry
        // enabled.
        qint32 regis = 0;
        QString name;
        // No answer is queued, since the whole path from entry to save is expected to run without
        // a box; the check after Add confirms it.
        MessageBox::TestHook hook;
        const auto editor = whenOpen([](frmEdit* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("PC/TELO - Edit Attorney"));
            QCOMPARE(w->EditMode(), QStringLiteral("*ADD"));
            QVERIFY(!w->cmdSave()->isEnabled());
            QVERIFY(!w->cmdDelete()->isEnabled());
            QVERIFY(w->txtLAWRGS()->isEnabled());
            QVERIFY(!w->txtNEWLAWRGS()->isEnabled());
            retype(w->txtLAWRGS(), QStringLiteral("4321"));
            QVERIFY(!w->cmdSave()->isEnabled());  // the number alone is not a change
            retype(w->txtLAWNAM(), QStringLiteral("doe, jane"));
            QVERIFY(w->cmdSave()->isEnabled());
            retype(w->txtLAWST1(), QStringLiteral("100 main st"));
            // City and state are set directly while the zip is typed key by key. 62701 is on file
            // as SPRINGFIELD, IL, so the lookup that a typed zip starts agrees with the values
            // already set.
            w->cboLAWCTY()->setText(QStringLiteral("SPRINGFIELD"));
            w->cboLAWSTA()->setText(QStringLiteral("IL"));
            QTest::keyClicks(w->zipLAWZIP()->lineEdit(), QStringLiteral("62701"));
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            // Checked straight after the click with no waiting, so the save and the closing must
            // both be finished before the click handler returns.
            QVERIFY(!w->isVisible());
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
        QVERIFY(hook.shown().isEmpty());
        // Both values come back through the reference arguments, the name in the capitals into
        // which the entry turned "doe, jane".
        QCOMPARE(regis, 4321);
        QCOMPARE(name, QStringLiteral("DOE, JANE"));
        // Address number 1, active flag Y and service 1 were never entered, so they are the
        // defaults of a new address. RTRIM removes padding from the flag. The expected LAWUDT goes
        // through toInt() because the column is numeric: 12 May gives "05122024" as text but
        // 5122024 as a number.
        QCOMPARE(
            row(QStringLiteral("LAWNUM,LAWNAM,LAWST1,RTRIM(LAWACT),LAWSRV,LAWUSR,LAWUDT"), 4321),
            QStringList{QStringLiteral("1|DOE, JANE|100 MAIN ST|Y|1|CLERK|") +
                        QString::number(QDate::currentDate().toString("MMddyyyy").toInt())});
    }

    // A number and a name handed in for a new attorney: shown, active, service 1, and Save is
    // offered at once.
    void addWithNumberAndName() {
        // Unlike the add without a name, Save is enabled here before anything is typed, because
        // the name handed in already counts as an unsaved change. That is also why Cancel asks.
        clsAttorney attorney;
        qint32 regis = 777;
        QString name = QStringLiteral("ROE, RICHARD");
        const auto editor = whenOpen([](frmEdit* w) {
            QCOMPARE(w->EditMode(), QStringLiteral("*ADD"));
            QCOMPARE(w->txtLAWRGS()->Text(), QStringLiteral("777"));
            QCOMPARE(w->txtLAWNAM()->Text(), QStringLiteral("ROE, RICHARD"));
            QCOMPARE(w->chkLAWACT()->Value().toString(), QStringLiteral("Y"));
            QCOMPARE(w->cboLAWSRV()->DataValue().toInt(), 1);
            QCOMPARE(w->cboLAWSRV()->Text(), QStringLiteral("MAIL"));
            QVERIFY(w->cmdSave()->isEnabled());
            QVERIFY(!w->cmdDelete()->isEnabled());
            // Closing without saving asks; Yes discards.
            MessageBox::TestHook hook;
            // Answers must be queued before the click, because the box appears and is answered
            // while the click is being handled.
            hook.queue(Answer::Yes);
            QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().first().text, QStringLiteral("Discard changes?"));
            QCOMPARE(hook.shown().first().title, QStringLiteral("Exit"));
            QVERIFY(!w->isVisible());
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
        // After a discard the arguments keep what the caller passed in, and no row exists for the
        // number.
        QCOMPARE(regis, 777);
        QCOMPARE(name, QStringLiteral("ROE, RICHARD"));
        QVERIFY(row(QStringLiteral("LAWNUM"), 777).isEmpty());
    }

    // An add for a number on file opens its address for update; Delete follows the user's right.
    void addOfAnAttorneyOnFileOpensItForUpdate_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("user with the delete right") << "CLERK" << true;
        QTest::newRow("user without it") << "READER" << false;
        QTest::newRow("user without a security row") << "STRANGER" << false;
    }

    // The caller asks for an add and passes only the number; the editor itself finds the row and
    // switches to *UPDATE. The address is stored as number 3 so that a correct AttorneyAddressNo
    // cannot be confused with the 1 that a new attorney gets.
    void addOfAnAttorneyOnFileOpensItForUpdate() {
        QFETCH(QString, user);
        QFETCH(bool, mayDelete);
        insertAddress(1001, 3, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        qint32 regis = 1001;
        QString name;
        const auto editor = whenOpen([mayDelete](frmEdit* w) {
            QCOMPARE(w->EditMode(), QStringLiteral("*UPDATE"));
            QCOMPARE(w->AttorneyAddressNo(), qint16(3));
            QCOMPARE(w->txtLAWNAM()->Text(), QStringLiteral("SMITH, ANN"));
            // The number identifies the row being updated, so it is locked here, whereas in *ADD
            // mode it can be typed.
            QVERIFY(!w->txtLAWRGS()->isEnabled());
            QCOMPARE(w->cmdDelete()->isEnabled(), mayDelete);
            QVERIFY(!w->cmdSave()->isEnabled());
        });
        attorney.Add(user, regis, name);
    }

    // The stored FEIN as nine digits with leading zeros, split 2 + 7, also when it is 0.
    void feinShowsNineDigits_data() {
        QTest::addColumn<qint64>("fein");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none on file") << qint64(0) << "00"
                                      << "0000000";
        // 12345678 has only eight digits. Padded to nine it is 012345678, which splits into 01 and
        // 2345678; splitting without padding would wrongly give 12 and 345678.
        QTest::newRow("prefix below ten") << qint64(12345678) << "01"
                                          << "2345678";
        QTest::newRow("all nine digits") << qint64(987654321) << "98"
                                         << "7654321";
    }
    void feinShowsNineDigits() {
        QFETCH(qint64, fein);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"), fein, QStringLiteral("Y"), 1);
        // Builds the editor directly and never shows it, so no modal loop and no whenOpen are
        // needed.
        std::unique_ptr<frmEdit> w = std::make_unique<frmEdit>();
        w->setAttorneyRegis(1001);
        w->setAttorneyAddressNo(1);
        w->setUserID(QStringLiteral("CLERK"));
        w->setEditMode(QStringLiteral("*VIEW"));
        // The entries are read right after this last setter, with no event loop in between, so the
        // row has to be loaded by the time it returns.
        w->setParentHandle(0);
        QCOMPARE(w->txtLAWFEN1()->Text(), prefix);
        QCOMPARE(w->txtLAWFEN2()->Text(), suffix);
        QVERIFY(!w->cmdSave()->isEnabled());
    }

    // What a stored row looks like on the screen.
    void display() {
        // The blank active flag and service 0 replace the helper's defaults to exercise the two
        // substitutions checked further down: blank is shown as active, and 0 as code 1.
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"), 12345678, QStringLiteral(" "), 0);
        std::unique_ptr<frmEdit> w = std::make_unique<frmEdit>();
        w->setAttorneyRegis(1001);
        w->setAttorneyAddressNo(1);
        w->setUserID(QStringLiteral("CLERK"));
        w->setEditMode(QStringLiteral("*UPDATE"));
        w->setParentHandle(0);
        QCOMPARE(w->txtLAWRGS()->Text(), QStringLiteral("1001"));
        QCOMPARE(w->txtLAWFRM()->Text(), QStringLiteral("SMITH LAW"));
        QCOMPARE(w->txtLAWST2()->Text(), QStringLiteral("SUITE 2"));
        QCOMPARE(w->cboLAWCTY()->Text(), QStringLiteral("SPRINGFIELD"));
        QCOMPARE(w->cboLAWSTA()->Text(), QStringLiteral("IL"));
        QCOMPARE(w->zipLAWZIP()->Number(), 62701);
        QCOMPARE(w->txtLAWPHN()->Text(), QStringLiteral("2175550100"));
        QCOMPARE(w->txtLAWFAX()->Text(), QStringLiteral("2175550101"));
        QCOMPARE(w->txtLAWCEL()->Text(), QStringLiteral("2175550102"));
        QCOMPARE(w->txtLAWEML()->text(), QStringLiteral("ann@smith.example"));
        // Stored as the number 12345678 and shown with nine digits, so the lost leading zero is
        // put back, as with the FEIN.
        QCOMPARE(w->ssnLAWSSN()->Text(), QStringLiteral("012345678"));
        // FEIN 012345678: the prefix keeps its leading zero, the suffix is complete.
        QCOMPARE(w->txtLAWFEN1()->Text(), QStringLiteral("01"));
        QCOMPARE(w->txtLAWFEN2()->Text(), QStringLiteral("2345678"));
        // The date picker returns the stored year-first number unchanged, while the label for
        // LAWUDT turns 5122024 into 05/12/2024. The latest date that can be picked is today.
        QCOMPARE(w->dtpLAWADT()->DateNumber(), 20240115);
        QCOMPARE(w->dtpLAWADT()->MaxDate(), QDate::currentDate());
        QCOMPARE(w->lblLAWUDT()->Caption(), QStringLiteral("05/12/2024"));
        QCOMPARE(w->lblLAWUSR()->Caption(), QStringLiteral("OLDUSER"));
        QVERIFY(w->chkLAWACT()->isChecked());              // a blank flag reads as active
        QCOMPARE(w->cboLAWSRV()->DataValue().toInt(), 1);  // a stored 0 shows code 1
        QVERIFY(w->cmdSendMail()->isEnabled());
        QVERIFY(w->cboLAWSRV()->isEnabled());
        // Filling the entries must not count as editing, even though the flag and the service code
        // now differ from the stored row. Otherwise merely opening and closing such a record would
        // ask about changes.
        QVERIFY(!w->cmdSave()->isEnabled());
        // Keeps the firm and e-mail as they were loaded, next to the entries that the clerk may
        // change.
        QCOMPARE(w->LoadedFirm(), QStringLiteral("SMITH LAW"));
        QCOMPARE(w->LoadedEmail(), QStringLiteral("ann@smith.example"));
    }

    // A name changed and saved: the row is written, the window closes without asking.
    void updateSaves() {
        // Address 2 is used on purpose. The tests that rename address 1 queue an answer for a name
        // change notice, whereas this one expects no box at all.
        insertAddress(1001, 2, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        MessageBox::TestHook hook;
        const auto editor = whenOpen([](frmEdit* w) {
            retype(w->txtLAWNAM(), QStringLiteral("SMITH-JONES, ANN"));
            QVERIFY(w->cmdSave()->isEnabled());
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 2);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(row(QStringLiteral("LAWNAM,LAWUSR"), 1001),
                 QStringList{QStringLiteral("SMITH-JONES, ANN|CLERK")});
    }

    // Cancel, Escape and the close box ask while something was changed; No keeps the window.
    void closingAsksWhileChanged_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cancel";
        QTest::newRow("Escape key") << "escape";
        QTest::newRow("close box") << "close";
    }

    void closingAsksWhileChanged() {
        QFETCH(QString, how);
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        const auto editor = whenOpen([how](frmEdit* w) {
            // Performs one of the three ways to close, chosen by the data row. Each is tried
            // twice, first refused and then confirmed, so all of them have to pass through the
            // same question.
            auto close = [&] {
                if (how == QLatin1String("cancel"))
                    QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
                else if (how == QLatin1String("escape"))
                    QTest::keyClick(w, Qt::Key_Escape);
                else
                    w->close();
            };
            MessageBox::TestHook hook;
            retype(w->txtLAWST2(), QStringLiteral("FLOOR 9"));
            hook.queue(Answer::No);
            close();
            // takeShown() also empties the record, so the size is 1 in each round. With shown()
            // the second round would count 2.
            QCOMPARE(hook.takeShown().size(), 1);
            QVERIFY(w->isVisible());
            hook.queue(Answer::Yes);
            close();
            QCOMPARE(hook.takeShown().size(), 1);
            QVERIFY(!w->isVisible());
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        // The discarded "FLOOR 9" must not have reached the table.
        QCOMPARE(row(QStringLiteral("LAWST2"), 1001), QStringList{QStringLiteral("SUITE 2")});
    }

    // Delete removes the address on the screen after the confirmation and closes the window;
    // after edits the closing still asks, and No keeps the window on the deleted record.
    void deleteAnAddress_data() {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unchanged screen") << false;
        QTest::newRow("edited screen, changes kept") << true;
    }

    // Two addresses are stored and the second is opened, so the final check shows both that the
    // right one was deleted and that the other survived.
    void deleteAnAddress() {
        QFETCH(bool, edited);
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        insertAddress(1001, 2, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        QStringList texts;
        const auto editor = whenOpen([edited, &texts](frmEdit* w) {
            MessageBox::TestHook hook;
            QVERIFY(w->cmdDelete()->isEnabled());
            if (edited)
                retype(w->txtLAWST2(), QStringLiteral("FLOOR 9"));
            // The first answer confirms the deletion. The second is used only in the edited row,
            // where closing asks about the changes; on an unchanged screen it stays in the queue.
            hook.queue(Answer::Yes);
            hook.queue(Answer::No);
            QTest::mouseClick(w->cmdDelete(), Qt::LeftButton);
            // The texts are copied out because the hook ends with the lambda, while the comparison
            // happens after the modal call.
            for (const MessageBox::Shown& box : hook.shown())
                texts << box.text;
            // An unchanged screen closes after the deletion. An edited one stays, since the
            // closing question was answered with No; whenOpen then closes it.
            QCOMPARE(w->isVisible(), edited);
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 2);
        QStringList expected{QStringLiteral("You are about to delete this record.  Continue?")};
        if (edited)
            expected << QStringLiteral("Discard changes?");
        QCOMPARE(texts, expected);
        QCOMPARE(row(QStringLiteral("LAWNUM"), 1001), QStringList{QStringLiteral("1")});
    }

    // The keyboard: Tab goes down the left column, then down the right one; the captions' access
    // keys reach their entries.
    void keyboard() {
        clsAttorney attorney;
        qint32 regis = 0;
        QString name;
        QStringList visited;
        QString byAccessKey;
        const auto editor = whenOpen([&visited, &byAccessKey](frmEdit* w) {
            // Names the control that has the focus. The focus often sits on an inner line edit
            // with no name or with one given by Qt, so the loop climbs the parents until it meets
            // a name longer than three characters that starts with neither "fra" nor "qt_". From
            // the line edit inside the zip entry it arrives at zipLAWZIP. Reaching the window
            // itself gives an empty string.
            auto current = [w]() -> QString {
                for (QWidget* f = QApplication::focusWidget(); f && f != w; f = f->parentWidget())
                    if (f->objectName().size() > 3 && !f->objectName().startsWith("fra") &&
                        !f->objectName().startsWith("qt_"))
                        return f->objectName();
                return QString();
            };
            w->txtLAWRGS()->SetFocus();
            // Twenty steps match the twenty names expected below. The starting entry, txtLAWRGS,
            // is not recorded, because the name is taken after each Tab. Adding an entry to the
            // tab order means changing both the count and the list.
            for (int i = 0; i < 20; ++i) {
                // The key goes to whatever has the focus at that moment, as each Tab moves it on.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visited << current();
            }
            // Sent to the window and not to an entry, since a caption's access key must work from
            // wherever the focus is.
            QTest::keyClick(w, Qt::Key_Y, Qt::AltModifier);
            byAccessKey = current();
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
        QCOMPARE(
            visited,
            QStringList({"txtLAWNAM", "txtLAWFRM", "txtLAWST1",   "txtLAWST2",    "cboLAWCTY",
                         "cboLAWSTA", "zipLAWZIP", "txtLAWFEN1",  "txtLAWFEN2",   "ssnLAWSSN",
                         "txtLAWFID", "chkLAWACT", "dtpLAWADT",   "txtLAWPHN",    "txtLAWFAX",
                         "txtLAWCEL", "txtLAWEML", "cmdSendMail", "cboLAWBNDYER", "txtLAWBNDTYP"}));
        QCOMPARE(byAccessKey, QStringLiteral("cboLAWCTY"));
    }

    // Progress texts stand in the Save button's place.
    void statusTextReplacesSave() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        const auto editor = whenOpen([](frmEdit* w) {
            // The place is read while Save is still visible; after ShowStatus the label has to
            // occupy it.
            const QRect save = w->cmdSave()->geometry();
            w->ShowStatus(QStringLiteral("Updating civil cases..."));
            QVERIFY(!w->cmdSave()->isVisible());
            QVERIFY(w->lblStatus()->isVisible());
            QCOMPARE(w->lblStatus()->text(), QStringLiteral("Updating civil cases..."));
            // Bottom right corner and top are compared but not the left edge, so a long text may
            // make the label wider than the button as long as it grows to the left.
            QCOMPARE(w->lblStatus()->geometry().bottomRight(), save.bottomRight());
            QCOMPARE(w->lblStatus()->geometry().top(), save.top());
            // A second text must replace the first while the label is already up, as happens when
            // a save moves from civil to criminal cases.
            w->ShowStatus(QStringLiteral("Updating criminal cases..."));
            QCOMPARE(w->lblStatus()->text(), QStringLiteral("Updating criminal cases..."));
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
    }

    // An address deleted meanwhile: the window closes at once, without a message.
    void vanishedRecordClosesSilently() {
        MessageBox::TestHook hook;
        clsAttorney attorney;
        // whenOpen is not used because the window is supposed to close by itself. If it did not,
        // the blocking call would hang the whole run, so after five seconds the timer hides
        // whatever modal window is active.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->hide();
        });
        // Must start before Update, which blocks. A timer still active afterwards means that it
        // never fired and the window closed on its own.
        guard.start(5000);
        attorney.Update(QStringLiteral("CLERK"), 999, 1);
        QVERIFY(guard.isActive());  // closed by itself
        QVERIFY(hook.shown().isEmpty());
    }

    // A database error while loading is shown and closes the window.
    void databaseErrorCloses() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        MessageBox::TestHook hook;
        // failStatement(n) counts from the moment it is armed, so 1 hits the first statement that
        // Update causes. If the editor ever runs another query first, that one fails instead.
        Database::failStatement(1);  // the security row
        clsAttorney attorney;
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.shown().first().text.contains(QLatin1String("Injected failure")));
    }

    // A save the database refuses: the error is shown, nothing is written, and the window
    // closes through the question, so the clerk may keep the entries.
    void failedSaveKeepsTheEntriesOnRequest() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        QList<MessageBox::Shown> shown;
        const auto editor = whenOpen([&shown](frmEdit* w) {
            MessageBox::TestHook hook;
            retype(w->txtLAWST2(), QStringLiteral("FLOOR 9"));
            // Answers are used in the order they were queued, so the order here also fixes the
            // order of the boxes: first the error, then the closing question.
            hook.queue(Answer::Ok);  // the error
            hook.queue(Answer::No);  // keep the entries
            // Armed only after the record is loaded and the entry typed, so the count starts with
            // the statements of the save.
            Database::failStatement(1);
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            // Waits because the closing question may come from a timer after the click has
            // returned. A plain comparison could see the error box only.
            QTRY_COMPARE(hook.shown().size(), 2);
            QVERIFY(w->isVisible());
            QVERIFY(w->cmdSave()->isEnabled());
            QCOMPARE(w->txtLAWST2()->Text(), QStringLiteral("FLOOR 9"));
            // Moves the boxes out of the hook, which is gone by the time the outer test compares
            // them.
            shown = hook.takeShown();
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).text, QStringLiteral("Discard changes?"));
        QCOMPARE(row(QStringLiteral("LAWST2"), 1001), QStringList{QStringLiteral("SUITE 2")});
    }

    // Other programs on the same court file: one wrote while the editor was open (the editor's
    // own rows must not pin an old snapshot), or one holds the write lock past the busy timeout
    // (nothing is written, one error, and Save works once the lock is gone).
    void anotherProgramOnTheCourtFile_data() {
        QTest::addColumn<bool>("ownProcess");
        QTest::addColumn<bool>("holdsTheLock");
        QTest::newRow("another connection wrote meanwhile") << false << false;
        QTest::newRow("another process wrote meanwhile") << true << false;
        QTest::newRow("another connection holds the write lock") << false << true;
        QTest::newRow("another process holds the write lock") << true << true;
    }
    void anotherProgramOnTheCourtFile() {
        // Other engines do not share a database file between programs, so the test applies to
        // SQLite alone.
        if (currentEngine() != Engine::Sqlite)
            QSKIP("several programs on one file is SQLite's case");
        QFETCH(bool, ownProcess);
        QFETCH(bool, holdsTheLock);
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        QList<MessageBox::Shown> shown;
        const auto editor = whenOpen([&](frmEdit* w) {
            MessageBox::TestHook hook;
            retype(w->txtLAWNAM(), QStringLiteral("SMITH-JONES, ANN"));
            // Writes after the editor has loaded its row and before it saves. In SQLite's WAL
            // mode, a read transaction that is still open from before such a commit cannot become
            // a write, so the save works only if the load has let go of its snapshot.
            QVERIFY(otherSqliteProgramRuns(
                ownProcess, QStringLiteral("INSERT INTO LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES "
                                           "(2002,1,'OTHER, PROGRAM')")));
            if (holdsTheLock) {
                // The lock lasts until the end of this block. The save inside it must fail, and
                // the one after the block must succeed.
                SqliteWriteLock lock(ownProcess);
                QVERIFY(lock.held());
                hook.queue(Answer::Ok);  // the name change notice
                hook.queue(Answer::Ok);  // the busy database
                QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
                QCOMPARE(hook.shown().size(), 2);
                QCOMPARE(hook.shown().last().title, QStringLiteral("Database Error"));
                QVERIFY2(
                    hook.shown().last().text.contains(QLatin1String("The court database is busy")),
                    qPrintable(hook.shown().last().text));
                // Running the event loop for a moment gives a delayed close the chance to happen.
                // Without it, the visibility check below would pass even if the window were about
                // to go. Here a busy database must not lead to the closing question.
                QTest::qWait(20);  // an unload timer would fire now
                QVERIFY(w->isVisible());
                QVERIFY(w->cmdSave()->isEnabled());
                QCOMPARE(w->txtLAWNAM()->Text(), QStringLiteral("SMITH-JONES, ANN"));
                // Read while the lock is still held, so it shows the stored row before any retry.
                // The old name proves that the refused save left nothing behind.
                QCOMPARE(row(QStringLiteral("LAWNAM"), 1001),
                         QStringList{QStringLiteral("SMITH, ANN")});
                shown = hook.takeShown();
            }
            // Needed again after a refused save: the stored name is still the old one, so the next
            // attempt is once more a name change.
            hook.queue(Answer::Ok);  // the name change notice
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        // The list is filled only in the branch with the lock, so 0 means that this branch was not
        // entered, not that no box appeared.
        QCOMPARE(shown.size(), holdsTheLock ? 2 : 0);
        QCOMPARE(row(QStringLiteral("LAWNAM"), 1001),
                 QStringList{QStringLiteral("SMITH-JONES, ANN")});
    }

    // A rename whose cascade fails in the middle: nothing is written, and a clerk who keeps the
    // window finds the progress text gone and Save back, to try again.
    void failedCascadeGivesSaveBack() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        // A criminal case that refers to attorney 1001 and carries a copy of the name. The rename
        // has to rewrite this copy as well, which makes the cascade visible in the final check.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY) VALUES "
            "(2021,'CF',11,'D ',1,1001,'SMITH, ANN')")));
        clsAttorney attorney;
        const auto editor = whenOpen([](frmEdit* w) {
            MessageBox::TestHook hook;
            retype(w->txtLAWNAM(), QStringLiteral("SMITH-JONES, ANN"));
            hook.queue(Answer::Ok);  // the name change notice
            hook.queue(Answer::Ok);  // the error
            hook.queue(Answer::No);  // keep the entries
            // Statements: existence, existence, update, civil cases, criminal cases.
            Database::failStatement(5);
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            // With the fifth statement failing, the address update and the civil cases have
            // already been run when the error comes. The three boxes are the notice, the error and
            // the closing question, and the last may arrive after the click, hence the wait.
            QTRY_COMPARE(hook.shown().size(), 3);
            // Disarms the injection so that the second attempt meets no failure.
            Database::failStatement(0);
            QVERIFY(w->isVisible());
            // Undoes what ShowStatus did during the save. Save has to be visible as well as
            // enabled, because the progress label had taken its place.
            QVERIFY(w->cmdSave()->isVisible());
            QVERIFY(w->cmdSave()->isEnabled());
            QVERIFY(!w->lblStatus()->isVisible());
            hook.queue(Answer::Ok);  // the name change notice, again
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        QCOMPARE(row(QStringLiteral("LAWNAM"), 1001),
                 QStringList{QStringLiteral("SMITH-JONES, ANN")});
        // Checks the copy in the case along with the address, as a rename is complete only when
        // both carry the new name.
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT MASATY FROM LEXLIB.MASCRM")),
                 QStringList{QStringLiteral("SMITH-JONES, ANN")});
    }

    // The server fails a statement of the save once. A lost connection: one box in the data
    // layer's words, nothing written, no session left inside a transaction, and the window stays
    // with the entries and Save (no "Discard changes?"); the next Save writes. A deadlock or a
    // serialisation failure runs the save again whole: the first Save writes without a word.
    void serverFailsTheSaveOnce_data() {
        QTest::addColumn<ServerFailsOnce::Failure>("failure");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("rename");
        using Failure = ServerFailsOnce::Failure;
        // The three columns say how the server fails, at an UPDATE of which table, and whether the
        // clerk also changes the name. The rows aimed at MASCRM need the rename, since without it
        // the save has no reason to touch the cases.
        QTest::newRow("the connection is lost at the address update")
            << Failure::SessionEnded << "LAWADR" << false;
        QTest::newRow("the connection is lost in the name cascade")
            << Failure::SessionEnded << "MASCRM" << true;
        QTest::newRow("a deadlock in the name cascade") << Failure::Deadlock << "MASCRM" << true;
        QTest::newRow("a serialisation failure at the address update")
            << Failure::SerialisationFailure << "LAWADR" << false;
    }
    void serverFailsTheSaveOnce() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(ServerFailsOnce::Failure, failure);
        QFETCH(QString, table);
        QFETCH(bool, rename);
        // Separates the two expected outcomes. After a lost connection the clerk has to press Save
        // again; after a deadlock or a serialisation failure the one click is enough.
        const bool lost = failure == ServerFailsOnce::Failure::SessionEnded;
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        // Present in every row. Where the name does not change, the case must still carry the old
        // name at the end.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY) VALUES "
            "(2021,'CF',11,'D ',1,1001,'SMITH, ANN')")));
        const QString name =
            rename ? QStringLiteral("SMITH-JONES, ANN") : QStringLiteral("SMITH, ANN");
        const QString caseNames = QStringLiteral("SELECT MASATY FROM LEXLIB.MASCRM");
        // Set up after the rows are inserted and before the editor opens, so that only an UPDATE
        // of the named table during the save can set it off.
        ServerFailsOnce server(failure, table, QStringLiteral("UPDATE"));
        QVERIFY(server.isSet());
        clsAttorney attorney;
        QList<MessageBox::Shown> shown;
        const auto editor = whenOpen([&](frmEdit* w) {
            MessageBox::TestHook hook;
            // The second address line changes in every row, so there is something to save even
            // where the name is typed again unchanged.
            retype(w->txtLAWST2(), QStringLiteral("FLOOR 9"));
            retype(w->txtLAWNAM(), name);
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            if (lost) {
                QTest::qWait(20);  // an unload timer would fire now
                QVERIFY(w->isVisible());
                QVERIFY(w->cmdSave()->isVisible());
                QVERIFY(w->cmdSave()->isEnabled());
                QCOMPARE(w->txtLAWST2()->Text(), QStringLiteral("FLOOR 9"));
                QCOMPARE(w->txtLAWNAM()->Text(), name);
                // Read while the window is still open, between the failed save and the next. Both
                // the address and the case must be untouched, which shows that the save is one
                // unit: a failure in the cascade takes back the address update too.
                QCOMPARE(row(QStringLiteral("LAWST2,LAWNAM"), 1001),
                         QStringList{QStringLiteral("SUITE 2|SMITH, ANN")});
                QCOMPARE(TestDatabase::rows(caseNames), QStringList{QStringLiteral("SMITH, ANN")});
                // A session left inside a transaction would keep its locks and could block the
                // next save.
                QCOMPARE(sessionsIdleInTransaction(), 0);
                QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            }
            QVERIFY(!w->isVisible());
            shown = hook.takeShown();
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        // Confirms that the failure really happened. Without this, a save that never reached the
        // chosen statement would pass the deadlock and serialisation rows.
        QVERIFY(server.sprung());
        QList<MessageBox::Shown> errors;
        // std::as_const keeps the range loop from detaching the shared QList and copying it.
        for (const MessageBox::Shown& box : std::as_const(shown)) {
            QVERIFY(box.text != QLatin1String("Discard changes?"));
            // Only database errors are counted, so a name change notice in the rename rows does
            // not disturb the result.
            if (box.title == QLatin1String("Database Error"))
                errors << box;
        }
        QCOMPARE(errors.size(), lost ? 1 : 0);
        if (lost)
            QVERIFY2(errors.first().text.startsWith(lostSaveText()),
                     qPrintable(errors.first().text));
        // The same end state is required for all rows, whether the save was repeated by the
        // program or by the clerk.
        QCOMPARE(row(QStringLiteral("LAWST2,LAWNAM"), 1001),
                 QStringList{QStringLiteral("FLOOR 9|") + name});
        QCOMPARE(TestDatabase::rows(caseNames), QStringList{name});
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }

    // The connection goes while a new attorney is being entered and cannot be made again (the
    // server takes none): Save is told once, writes nothing and keeps the window with the
    // entries; once the server takes connections again, Save writes.
    void connectionThatCannotBeMadeAgainKeepsTheEntries() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        clsAttorney attorney;
        // Number and name are handed in, so only the address is left to type. The lost connection
        // thus meets an add with no row on file yet.
        qint32 regis = 4321;
        QString name = QStringLiteral("DOE, JANE");
        QList<MessageBox::Shown> shown;
        const auto editor = whenOpen([&](frmEdit* w) {
            MessageBox::TestHook hook;
            retype(w->txtLAWST1(), QStringLiteral("100 main st"));
            w->cboLAWCTY()->setText(QStringLiteral("SPRINGFIELD"));
            w->cboLAWSTA()->setText(QStringLiteral("IL"));
            QTest::keyClicks(w->zipLAWZIP()->lineEdit(), QStringLiteral("62701"));
            QCoreApplication::processEvents();
            // Empties the record, so boxes from the entry phase are not counted with the one that
            // the outage has to produce.
            hook.takeShown();
            {
                // Refuses new connections until the end of this block. It has to be in place
                // before the session is ended below; otherwise the program could reconnect in
                // between and the save would succeed.
                ConnectionsRefused outage;
                QVERIFY(outage.isSet());
                QVERIFY(endSession(serviceSession()));
                QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
                QTest::qWait(20);  // an unload timer would fire now
                shown = hook.takeShown();
                QVERIFY(w->isVisible());
                QVERIFY(w->cmdSave()->isEnabled());
                // The text was typed in small letters and the entry shows capitals, so what must
                // survive the failed save is the converted value.
                QCOMPARE(w->txtLAWST1()->Text(), QStringLiteral("100 MAIN ST"));
            }
            // Outside the block the server accepts connections again. The same click must now
            // reconnect and write without restarting the editor.
            QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            QVERIFY(hook.shown().isEmpty());
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("Database Error"));
        QVERIFY2(shown.first().text.contains(QLatin1String("connection")),
                 qPrintable(shown.first().text));
        QCOMPARE(row(QStringLiteral("LAWNUM,LAWNAM,LAWST1"), 4321),
                 QStringList{QStringLiteral("1|DOE, JANE|100 MAIN ST")});
    }

    // View mode: nothing can be changed or saved; the e-mail address stays selectable in grey.
    void viewIsReadOnly() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        MessageBox::TestHook hook;
        const auto editor = whenOpen([](frmEdit* w) {
            // Each entry is tested by itself and named in the failure message, so a single one
            // left enabled can be found at once. A new entry of the editor has to be added to this
            // list by hand. The e-mail box is missing because it follows other rules, checked
            // below.
            for (QWidget* entry : QList<QWidget*>{w->txtLAWRGS(),
                                                  w->txtLAWNAM(),
                                                  w->txtLAWFRM(),
                                                  w->txtLAWST1(),
                                                  w->txtLAWST2(),
                                                  w->cboLAWCTY(),
                                                  w->cboLAWSTA(),
                                                  w->zipLAWZIP(),
                                                  w->txtLAWFEN1(),
                                                  w->txtLAWFEN2(),
                                                  w->ssnLAWSSN(),
                                                  w->txtLAWFID(),
                                                  w->txtLAWPHN(),
                                                  w->txtLAWFAX(),
                                                  w->txtLAWCEL(),
                                                  w->cboLAWSRV(),
                                                  w->chkLAWACT(),
                                                  w->dtpLAWADT(),
                                                  w->framPayDown()->txtLAWBNDSEQ(),
                                                  w->framPayDown()->txtLAWBNDTYP(),
                                                  w->framPayDown()->cboBNDNAM()})
                QVERIFY2(!entry->isEnabled(), qPrintable(entry->objectName()));
            QVERIFY(!w->cmdDelete()->isEnabled());
            QVERIFY(!w->cmdSave()->isEnabled());
            QVERIFY(w->cmdCancel()->isEnabled());
            QVERIFY(w->cmdSendMail()->isEnabled());
            // This box stays enabled so that its text can be selected and copied, which a disabled
            // entry would not allow. Being read-only prevents typing, leaving the Tab order keeps
            // the keyboard from stopping there, and the grey text makes it look like the disabled
            // entries.
            QLineEdit* mail = w->txtLAWEML();
            QVERIFY(mail->isEnabled());
            QVERIFY(mail->isReadOnly());
            QVERIFY(!(mail->focusPolicy() & Qt::TabFocus));
            QCOMPARE(mail->palette().color(QPalette::Text), QColor(0xA0, 0xA0, 0xA0));
            // Nothing that writes is offered: no deposit, no year for a new account.
            QVERIFY(!w->framPayDown()->cmdPayDown()->isEnabled());
            QVERIFY(!w->framPayDown()->cboLAWBNDYER()->isEnabled());
            // Sets the year from code, past the disabled control. Even a value that changes this
            // way must not enable Save in view mode.
            w->framPayDown()->cboLAWBNDYER()->setValue(2020);
            QVERIFY(!w->cmdSave()->isEnabled());
            // No answer is queued and no box may appear, since nothing in this mode counts as a
            // change.
            QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        attorney.View(QStringLiteral("CLERK"), 1001, 1);
        QVERIFY(hook.shown().isEmpty());
    }

    // The e-mail address decides "Send Email" and the electronic-service choice.
    void emailGovernsSendMailAndService_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("well-formed address") << "ann@smith.example" << true;
        // An empty address is accepted like a well-formed one: the button and the service choice
        // stay available, and service 2 is kept.
        QTest::newRow("emptied address") << "" << true;
        QTest::newRow("leading blank") << " ann@smith.example" << false;
        QTest::newRow("no at sign") << "ann.smith.example" << false;
        QTest::newRow("at sign first") << "@smith.example" << false;
        QTest::newRow("inner blank") << "ann @smith.example" << false;
    }

    void emailGovernsSendMailAndService() {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        clsAttorney attorney;
        const auto editor = whenOpen([address, offered](frmEdit* w) {
            // The starting point has to be 2. If it were already 1, the fallback for a malformed
            // address could not be seen.
            QCOMPARE(w->cboLAWSRV()->DataValue().toInt(), 2);
            // Pasted over the old address (typing passes through addresses that are not yet
            // valid, each of which resets the choice).
            w->txtLAWEML()->selectAll();
            if (address.isEmpty())
                w->txtLAWEML()->del();
            else
                w->txtLAWEML()->insert(address);
            QCOMPARE(w->cmdSendMail()->isEnabled(), offered);
            QCOMPARE(w->cboLAWSRV()->isEnabled(), offered);
            QCOMPARE(w->cboLAWSRV()->DataValue().toInt(), offered ? 2 : 1);
            QVERIFY(w->cmdSave()->isEnabled());
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
    }

    void sendMailOpensAMessage() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        // Catches the link that the editor would otherwise hand to the desktop, so no mail program
        // starts during the run.
        LinkOpener::TestHook links;
        clsAttorney attorney;
        const auto editor = whenOpen([](frmEdit* w) {
            // A blank at the end is typed on purpose. It does not disable the button, unlike one
            // at the start or in the middle, and it must be missing from the mailto target.
            retype(w->txtLAWEML(), QStringLiteral("ann@smith.example "));
            QTest::mouseClick(w->cmdSendMail(), Qt::LeftButton);
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        QCOMPARE(links.opened().size(), 1);
        QCOMPARE(links.opened().first().target, QStringLiteral("mailto:ann@smith.example"));
    }

    // The FEIN boxes: two digits move on to the suffix; a wrong number of digits is refused
    // when a box is left, and the focus stays.
    void feinEntry() {
        clsAttorney attorney;
        qint32 regis = 0;
        QString name;
        const auto editor = whenOpen([](frmEdit* w) {
            MessageBox::TestHook hook;
            const QString message = QStringLiteral(
                "FEIN numbers must contain a two-digit prefix, followed by seven digits.");
            w->txtLAWFEN1()->SetFocus();
            // A single digit is an incomplete prefix, so Tab must show the message once and leave
            // the focus where it was.
            QTest::keyClicks(w->txtLAWFEN1()->lineEdit(), QStringLiteral("1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(hook.takeShown().size(), 1);
            // The focus is held by the line edit inside the control, so the test asks for an
            // ancestor and does not compare the control itself.
            QVERIFY(w->txtLAWFEN1()->isAncestorOf(QApplication::focusWidget()));

            // Completes the prefix to "12", which moves the focus on without a Tab. The move may
            // come after the key event, hence the waiting check.
            QTest::keyClicks(w->txtLAWFEN1()->lineEdit(), QStringLiteral("2"));
            QTRY_VERIFY(w->txtLAWFEN2()->isAncestorOf(QApplication::focusWidget()));
            QVERIFY(hook.shown().isEmpty());

            // Back into the full prefix with Shift+Tab: its text is selected, and the key's
            // release there does not jump on.
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(w->txtLAWFEN1()->isAncestorOf(QApplication::focusWidget()));
            QCOMPARE(w->txtLAWFEN1()->SelText(), QStringLiteral("12"));
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            // Lets a delayed jump happen before the check; otherwise a wrong one would go
            // unnoticed.
            QCoreApplication::processEvents();
            QVERIFY(w->txtLAWFEN1()->isAncestorOf(QApplication::focusWidget()));

            w->txtLAWFEN2()->SetFocus();
            // Six digits are one too few. After the refusal the "7" makes it 1234567, and the next
            // Tab is let through.
            QTest::keyClicks(w->txtLAWFEN2()->lineEdit(), QStringLiteral("123456"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QList<MessageBox::Shown> shown = hook.takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, message);
            QCOMPARE(shown.first().title, QStringLiteral("Error"));
            QVERIFY(w->txtLAWFEN2()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClicks(w->txtLAWFEN2()->lineEdit(), QStringLiteral("7"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(hook.shown().isEmpty());
            QVERIFY(!w->txtLAWFEN2()->isAncestorOf(QApplication::focusWidget()));

            // Emptied from code and then entered and left by keyboard. The digit count is demanded
            // only of a box that holds something, so a clerk can pass through without a FEIN.
            w->txtLAWFEN2()->lineEdit()->clear();
            w->txtLAWFEN2()->SetFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(hook.shown().isEmpty());  // an empty box passes
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
    }

    // A city picked from the list fills state and zip; a zip typed fills city and state.
    void cityAndZipFillEachOther() {
        clsAttorney attorney;
        qint32 regis = 0;
        QString name;
        const auto editor = whenOpen([](frmEdit* w) {
            w->cboLAWCTY()->SetFocus();
            QTest::keyClicks(w->cboLAWCTY()->editor(), QStringLiteral("SPR"));
            // The list may open a moment after the typing, and Return picks an entry only once it
            // is there.
            QTRY_VERIFY(w->cboLAWCTY()->isListVisible());
            QTest::keyClick(w->cboLAWCTY()->editor(), Qt::Key_Return);
            QCOMPARE(w->cboLAWCTY()->Text(), QStringLiteral("SPRINGFIELD"));
            QCOMPARE(w->cboLAWSTA()->Text(), QStringLiteral("IL"));
            QCOMPARE(w->zipLAWZIP()->Number(), 62701);

            w->zipLAWZIP()->SetFocus();
            // Selects the old zip so that the typed digits replace 62701 and are not added to it.
            w->zipLAWZIP()->lineEdit()->selectAll();
            QTest::keyClicks(w->zipLAWZIP()->lineEdit(), QStringLiteral("53703"));
            // 53703 belongs to MADISON, WI, so the lookup has to overwrite the city and state that
            // the picked entry filled in before.
            QCOMPARE(w->zipLAWZIP()->Number(), 53703);
            QCOMPARE(w->cboLAWCTY()->Text(), QStringLiteral("MADISON"));
            QCOMPARE(w->cboLAWSTA()->Text(), QStringLiteral("WI"));
            QVERIFY(w->cmdSave()->isEnabled());
        });
        attorney.Add(QStringLiteral("CLERK"), regis, name);
    }

    // The window comes back where it was closed (not its size).
    void positionIsRemembered() {
        insertAddress(1001, 1, QStringLiteral("SMITH, ANN"));
        {
            // The inner block ends the life of this QSettings object, which writes its values out
            // before the editor reads them.
            QSettings settings = settings::applicationSettings();
            settings.setValue(QStringLiteral("Edit/WindowState"), QStringLiteral("0"));
            settings.setValue(QStringLiteral("Edit/FormLeft"), QStringLiteral("1500"));
            settings.setValue(QStringLiteral("Edit/FormTop"), QStringLiteral("1200"));
            // A width and height far below the designed size. The window must ignore both, which
            // the check for more than 200 pixels shows.
            settings.setValue(QStringLiteral("Edit/FormWidth"), QStringLiteral("150"));
            settings.setValue(QStringLiteral("Edit/FormHeight"), QStringLiteral("150"));
        }
        clsAttorney attorney;
        QPoint twips;
        const auto editor = whenOpen([&twips](frmEdit* w) {
            // Positions are stored in twips, and the factor depends on the screen. At 96 dpi there
            // are 15 twips to a pixel, so the stored top of 1200 becomes 80 pixels and the left of
            // 1500 becomes 100.
            const ScreenArea area = ScreenAreaOf(w);
            // The stored top (the left too, where the screen is wide enough for the window), once
            // the first activation has put the window in place; a busy machine activates late.
            QTRY_COMPARE(w->frameGeometry().top(), qRound(1200 / area.twipsPerPixelY));
            // On a screen that barely holds the window the left edge may have to differ from the
            // stored one, so it is checked only where 100 pixels are to spare.
            if (w->frameGeometry().width() + 100 <= area.workArea.width())
                QTRY_COMPARE(w->frameGeometry().left(), qRound(1500 / area.twipsPerPixelX));
            QVERIFY(w->width() > 200);  // the designed size, not the stored one
            // Moves the window and notes the new place in twips. The lambda does not close it;
            // whenOpen does, and that closing has to store the position.
            w->move(30, 100);
            twips = QPoint(qRound(w->frameGeometry().left() * area.twipsPerPixelX),
                           qRound(w->frameGeometry().top() * area.twipsPerPixelY));
        });
        attorney.Update(QStringLiteral("CLERK"), 1001, 1);
        // Opened only after Update has returned, when the editor has closed and written its
        // position.
        const QSettings settings = settings::applicationSettings();
        QCOMPARE(settings.value(QStringLiteral("Edit/FormLeft")).toInt(), twips.x());
        QCOMPARE(settings.value(QStringLiteral("Edit/FormTop")).toInt(), twips.y());
        QCOMPARE(settings.value(QStringLiteral("Edit/WindowState")).toString(),
                 QStringLiteral("0"));
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(AttorneyEditorTest)
#include "tst_attorneyeditor.moc"
