// The checks an attorney address passes on Save, as a clerk meets them: entries typed into the
// editor, Save pressed, the boxes answered; then which box was shown, where the focus is and
// whether the row was written.

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CourtFixtures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "data/Database.h"
#include "editor/PayDownFrame.h"
#include "editor/frmEdit.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

using Answer = MessageBox::Answer;
using Entries = QList<QPair<QString, QString>>;

// The expected texts are compared character by character with what the box showed, so wording,
// double blanks and punctuation here must match the editor's messages exactly.
const QString kMissing = QStringLiteral("A required field is missing.");
const QString kOverride = QStringLiteral(
    "Attorney names should be entered last name first, followed by a comma and a single space, "
    "then first name.  Override?");
const QString kFein =
    QStringLiteral("FEIN numbers must contain a two-digit prefix, followed by seven digits.");

// The control of the window that holds the focus (the suite's controls focus an inner entry).
QString focusedControl(QWidget* window) {
    // Climbs from the focused widget towards the window and returns the first usable name, so
    // focus in an inner entry is reported as the control around it. Names of three characters or
    // fewer, names starting with "fra" and Qt's own "qt_" names are passed over. Without a focused
    // widget, or once the window itself is reached, the result is empty.
    for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.size() > 3 && name != QLatin1String("framPayDown") &&
            !name.startsWith(QLatin1String("fra")) && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QString();
}

// Types text into an entry the way a clerk does: the old text removed, the new one keyed in.
// The lookups and the year take their text as a pick would set it.
void enter(frmEdit* w, const QString& name, const QString& text) {
    // A failed check in here returns from this helper only; the calling test is marked failed but
    // runs on with the entry not made.
    QWidget* control = w->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // The type of the control decides how the text gets in. These three are keyed through retype;
    // the branches below call a setter instead, so no key events reach those controls from here.
    if (qobject_cast<AlphaMericBox*>(control) || qobject_cast<QLineEdit*>(control) ||
        qobject_cast<DatePicker*>(control)) {
        retype(control, text);
    } else if (auto* combo = qobject_cast<Combo*>(control)) {
        combo->setText(text);
    } else if (auto* zip = qobject_cast<ZipCode*>(control)) {
        // toInt gives 0 for text that is not a number, and 0 is the value the "zip missing" row
        // enters to stand for an empty zip.
        zip->setNumber(text.toInt());
    } else if (auto* year = qobject_cast<Year*>(control)) {
        year->setValue(static_cast<qint16>(text.toInt()));
    } else {
        QFAIL(qPrintable(QStringLiteral("no way to type into ") + name));
    }
}

QString dateText(int daysFromToday) {
    // Counted from the current day, so that dateText(1) is tomorrow and dateText(0) is today
    // whenever the suite is run. The pattern is the form in which the date is keyed into the date
    // picker.
    return QDate::currentDate().addDays(daysFromToday).toString(QStringLiteral("MM/dd/yyyy"));
}

void insertAddress(qint32 regis, qint16 number, const QString& name, const QString& firm,
                   const QString& email, qint16 bondYear, qint32 bondSeq) {
    // bondYear decides whether the address carries a pay-down account. With 2020 and sequence 5
    // the row gets type NS, letter P and number 1, the account 2020-NS-5 that insertDeposit fills;
    // with year 0 the number is stored as 0. The sequence is written as given, so callers without
    // an account pass 0 for it too.
    QVERIFY(TestDatabase::exec(
        QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWFRM,LAWST1,LAWCTY,LAWSTA,LAWZIP,"
            "LAWEML,LAWACT,LAWSRV,LAWBNDYER,LAWBNDTYP,LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT,LAWUDT,"
            "LAWUSR) VALUES (?,?,?,?,'1 MAIN ST','SPRINGFIELD','IL',62701,?,'Y',1,?,?,?,?,?,"
            "1012024,'OLDUSER')"),
        {regis, number, name, firm + QLatin1String(""), email + QLatin1String(""), bondYear,
         bondYear > 0 ? QStringLiteral("NS") : QStringLiteral(""), bondSeq,
         bondYear > 0 ? QStringLiteral("P") : QStringLiteral(""), bondYear > 0 ? 1 : 0}));
}

void insertDeposit(qint16 year, qint32 seq, qint32 number, double total, qint32 refunded) {
    // A deposit belongs to an account through year and sequence; type NS, letter P and number 1
    // are fixed to agree with insertAddress. A refunded value of 0 leaves the deposit pending, a
    // date such as 20240301 marks it as refunded. The receipt number is built from sequence and
    // number, so sequence 5 with number 2 gives 9000 + 50 + 2 = 9052; it stays distinct between
    // sequences while number is below 10.
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,"
                       "PAYNUM,PAYPDT,PAYRNO,PAYTOT,PAYNAM,PAYRDT,PAYUSR) VALUES "
                       "(?,'NS',?,'P ',1,'B',?,20240102,?,?,'DOE LAW',?,'CLERK')"),
        {year, seq, number, 9000 + seq * 10 + number, total, refunded}));
}

}  // namespace

// Each test, and each row of rules(), starts from the database that init() rebuilds, opens one
// editor, types into it, sets up a MessageBox::TestHook and presses Save. It then compares the
// recorded boxes, the state of the window and the rows read back from the table. The hook has to
// exist, with its answers queued, before Save is pressed.
class AttorneyValidationTest : public QObject {
    Q_OBJECT

    QTemporaryDir slots_;
    // Owns the editor under test. The raw pointers handed out by open() and openFilledAdd() are
    // valid only until the next open() or cleanup().
    std::unique_ptr<frmEdit> window_;

    // Replaces any earlier window. The keys, the user and the mode are set before show(), so
    // whatever the editor does on being shown already sees them.
    frmEdit* open(const QString& mode, qint32 regis, qint16 number) {
        window_ = std::make_unique<frmEdit>();
        frmEdit* w = window_.get();
        w->setAttorneyRegis(regis);
        w->setAttorneyAddressNo(number);
        w->setUserID(QStringLiteral("CLERK"));
        w->setEditMode(mode);
        w->setParentHandle(0);
        w->show();
        w->activateWindow();
        // Focus is only meaningful in an active window, and focusedControl() depends on it. A
        // timeout is reported as a null pointer because QVERIFY cannot be used in a function that
        // returns a value; callers must check the result.
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        return w;
    }

    // A new attorney with everything required typed in.
    frmEdit* openFilledAdd() {
        // Gives the rows of rules() a valid starting point, so that one changed entry is enough to
        // trigger one rule. Number 5000 is not among the addresses init() stores, and 62701,
        // SPRINGFIELD and IL agree with the zip it inserts.
        frmEdit* w = open(QLatin1String(frmEdit::kAdd), 0, 0);
        if (!w)
            return nullptr;
        enter(w, QStringLiteral("txtLAWRGS"), QStringLiteral("5000"));
        enter(w, QStringLiteral("txtLAWNAM"), QStringLiteral("DOE, JANE"));
        enter(w, QStringLiteral("txtLAWST1"), QStringLiteral("100 MAIN ST"));
        enter(w, QStringLiteral("cboLAWCTY"), QStringLiteral("SPRINGFIELD"));
        enter(w, QStringLiteral("cboLAWSTA"), QStringLiteral("IL"));
        enter(w, QStringLiteral("zipLAWZIP"), QStringLiteral("62701"));
        return w;
    }

    static QStringList saved5000() {
        // Each row comes back as one string with its columns joined by "|", for example
        // "DOEJANE|0|0" for a name without an account. An empty list means that Save wrote nothing
        // for 5000.
        return TestDatabase::rows(
            QStringLiteral("SELECT LAWNAM, LAWBNDYER, LAWBNDSEQ FROM LEXLIB.LAWADR WHERE "
                           "LAWRGS=5000"));
    }

    // The click is delivered synchronously, so the save handling it triggers runs within this
    // call. Boxes are therefore answered from what was queued beforehand.
    static void pressSave(frmEdit* w) { QTest::mouseClick(w->cmdSave(), Qt::LeftButton); }

private slots:
    void initTestCase() {
        // The directory must exist before its path is handed on; QTemporaryDir removes it again
        // when the test object is destroyed.
        QVERIFY(slots_.isValid());
        MailSlotTransport::setDirectory(slots_.path());
    }

    void init() {
        // Runs before every data row as well as every test. Without clearing, the 5000 written by
        // one passing row would still be on file for the next, which would then be refused as a
        // duplicate registration number.
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        QVERIFY(insertStates());
        QVERIFY(insertServiceTypes());
        QVERIFY(insertZips({{62701, QStringLiteral("SPRINGFIELD"), QStringLiteral("IL")}}));
        // Takes registration number 1001, which the "on file" row of rules() enters to provoke the
        // duplicate check.
        insertAddress(1001, 2, QStringLiteral("SMITH, ANN"), QString(), QString(), 0, 0);
        // Accounts: 2020-NS-5 pending deposits adding up to 0, 2020-NS-6 all refunded,
        // 2020-NS-7 one pending deposit of 50.
        insertDeposit(2020, 5, 1, 25, 0);
        insertDeposit(2020, 5, 2, -25, 0);
        // The refund date takes this deposit out of the pending ones. As it is the only deposit of
        // sequence 6, the rules expect "No bond found" there, whereas sequence 5, with 25 and -25
        // still pending, gives "No pending bond".
        insertDeposit(2020, 6, 1, 40, 20240301);
        insertDeposit(2020, 7, 1, 50, 0);
    }

    // Qt Test calls this even when a check has ended the test early, so no window stays open to
    // hold the focus in the next one.
    void cleanup() { window_.reset(); }

    void rules_data() {
        // The << operands of a row must follow the order of these columns, and QFETCH finds them
        // by name. texts and titles list every expected box in order of appearance. An empty focus
        // means that the focus is not checked, and saved stands for both the written row and the
        // closed window.
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("saved");

        const QString lawrgs = QStringLiteral("txtLAWRGS");
        const QString lawnam = QStringLiteral("txtLAWNAM");
        const QStringList error{QStringLiteral("Error")};
        // Returns a pointer because a plain auto return type would drop the reference and try to
        // copy the QTestData, which cannot be copied.
        auto row = [](const char* name) { return &QTest::newRow(name); };
        // A bare braced list cannot be the right operand of <<, so the lambda turns it into
        // Entries first. e({}) gives an empty list, which leaves the filled-in attorney as it is.
        auto e = [](std::initializer_list<QPair<QString, QString>> list) { return Entries(list); };
        // Only the name-format question gets a queued answer, No in one row and Yes in another;
        // rows expecting other boxes queue nothing. In the bond texts the sequence is padded to
        // six digits and the number to three: sequence 5 reads 2020-NS-000005-P -001, and an
        // untyped sequence reads as 000000.
        const QList<Answer> none;

        *row("complete entry passes")
            << e({}) << none << QStringList() << QStringList() << QString() << true;
        *row("registration number missing")
            << e({{lawrgs, ""}}) << none << QStringList{kMissing} << error << lawrgs << false;
        *row("registration number on file, checked before the name rules")
            << e({{lawrgs, "1001"}, {lawnam, "DOEJANE"}}) << none
            << QStringList{"There is already an attorney on file for this registration number."}
            << error << lawrgs << false;
        *row("name of blanks only is missing, not a leading blank")
            << e({{lawnam, "   "}}) << none << QStringList{kMissing} << error << lawnam << false;
        *row("name without comma and blank: No refuses")
            << e({{lawnam, "DOE,JANE"}}) << QList<Answer>{Answer::No} << QStringList{kOverride}
            << error << QString() << false;
        *row("name without comma and blank: Yes overrides")
            << e({{lawnam, "DOE,JANE"}}) << QList<Answer>{Answer::Yes} << QStringList{kOverride}
            << error << QString() << true;
        *row("comma followed by two blanks")
            << e({{lawnam, "DOE,  JANE"}}) << none
            << QStringList{"A comma in the name field may not be followed by more than one space"}
            << error << QString() << false;
        *row("leading blank is removed and the record passes")
            << e({{lawnam, " DOE, JANE"}}) << none
            << QStringList{"Attorney names may not begin with a space.  The leading space will be "
                           "removed for you."}
            << QStringList{"Warning"} << QString() << true;
        *row("street 1 missing") << e({{"txtLAWST1", ""}}) << none << QStringList{kMissing} << error
                                 << "txtLAWST1" << false;
        *row("street 1 with a comma")
            << e({{"txtLAWST1", "100 MAIN ST, APT 2"}}) << none
            << QStringList{"Street names may not contain commas."} << error << "txtLAWST1" << false;
        *row("street 2 with a comma")
            << e({{"txtLAWST2", "SUITE 4, REAR"}}) << none
            << QStringList{"Street names may not contain commas."} << error << "txtLAWST2" << false;
        *row("city missing") << e({{"cboLAWCTY", ""}}) << none << QStringList{kMissing} << error
                             << "cboLAWCTY" << false;
        *row("state missing") << e({{"cboLAWSTA", ""}}) << none << QStringList{kMissing} << error
                              << "cboLAWSTA" << false;
        *row("zip missing") << e({{"zipLAWZIP", "0"}}) << none << QStringList{kMissing} << error
                            << "zipLAWZIP" << false;
        *row("e-mail beginning with the at sign")
            << e({{"txtLAWEML", "@doe.example"}}) << none << QStringList{"Invalid e-mail address."}
            << error << "txtLAWEML" << false;
        *row("e-mail without an at sign")
            << e({{"txtLAWEML", "jane.doe.example"}}) << none
            << QStringList{"Invalid e-mail address."} << error << "txtLAWEML" << false;
        *row("e-mail with a trailing blank passes")
            << e({{"txtLAWEML", "jane@doe.example "}}) << none << QStringList() << QStringList()
            << QString() << true;
        *row("e-mail with an inner blank")
            << e({{"txtLAWEML", "jane @doe.example"}}) << none
            << QStringList{"E-mail address may not contain internal spaces."} << error
            << "txtLAWEML" << false;
        *row("FEIN prefix without suffix passes")
            << e({{"txtLAWFEN1", "12"}}) << none << QStringList() << QStringList() << QString()
            << true;
        *row("FEIN suffix without prefix") << e({{"txtLAWFEN2", "1234567"}}) << none
                                           << QStringList{kFein} << error << "txtLAWFEN1" << false;
        *row("group id with firm and FEIN passes")
            << e({{"txtLAWFRM", "DOE LAW"},
                  {"txtLAWFEN1", "12"},
                  {"txtLAWFEN2", "1234567"},
                  {"txtLAWFID", "GRP1"}})
            << none << QStringList() << QStringList() << QString() << true;
        *row("group id without a firm")
            << e({{"txtLAWFEN1", "12"}, {"txtLAWFEN2", "1234567"}, {"txtLAWFID", "GRP1"}}) << none
            << QStringList{"The group ID is only allowed when both firm name and FEIN are present."}
            << error << "txtLAWFID" << false;
        *row("bond year without a sequence")
            << e({{"cboLAWBNDYER", "2020"}}) << none
            << QStringList{"No bond found for 2020-NS-000000-P -001"} << error << "cboLAWBNDYER"
            << false;
        *row("new bond whose pending deposits add up to 0")
            << e({{"cboLAWBNDYER", "2020"}, {"txtLAWBNDSEQ", "5"}}) << none
            << QStringList{"No pending bond for 2020-NS-000005-P -001"} << error << "cboLAWBNDYER"
            << false;
        *row("bond whose deposits were all refunded")
            << e({{"cboLAWBNDYER", "2020"}, {"txtLAWBNDSEQ", "6"}}) << none
            << QStringList{"No bond found for 2020-NS-000006-P -001"} << error << "cboLAWBNDYER"
            << false;
        *row("new bond with a pending deposit passes")
            << e({{"cboLAWBNDYER", "2020"}, {"txtLAWBNDSEQ", "7"}}) << none << QStringList()
            << QStringList() << QString() << true;
        *row("appointment date tomorrow")
            << e({{"dtpLAWADT", dateText(1)}}) << none
            << QStringList{"The appointment date may not exceed the current date."} << error
            << "dtpLAWADT" << false;
        *row("appointment date today passes")
            << e({{"dtpLAWADT", dateText(0)}}) << none << QStringList() << QStringList()
            << QString() << true;
    }

    void rules() {
        QFETCH(Entries, entries);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(QString, focus);
        QFETCH(bool, saved);

        // The row's entries are typed over a complete record, so an entry named in the row
        // replaces the valid value and everything else stays acceptable.
        frmEdit* w = openFilledAdd();
        QVERIFY(w);
        for (const auto& [name, text] : entries)
            enter(w, name, text);
        // Set up after the typing and before the click, so that the boxes compared below are those
        // that Save brings up.
        MessageBox::TestHook hook;
        for (Answer a : answers)
            hook.queue(a);
        pressSave(w);

        QStringList shownTexts, shownTitles;
        for (const MessageBox::Shown& box : hook.shown()) {
            shownTexts << box.text;
            shownTitles << box.title;
        }
        // The whole lists are compared, so an additional box, a missing one or a different order
        // fails the row even when the expected text is among them.
        QCOMPARE(shownTexts, texts);
        QCOMPARE(shownTitles, titles);
        if (!focus.isEmpty())
            QCOMPARE(focusedControl(w), focus);
        // A refused Save must leave the table untouched and the window open; an accepted one must
        // write the row and close the window. Checking both catches an editor that closes without
        // saving.
        QCOMPARE(!saved5000().isEmpty(), saved);
        QCOMPARE(w->isVisible(), !saved);
        // first() needs a row, which the comparison above has already established when saved is
        // true. For the entry " DOE, JANE" this also shows that the leading blank was gone before
        // the name was stored.
        if (saved)
            QVERIFY(saved5000().first().startsWith(QLatin1String("DOE")));
    }

    // The name-format question is asked until the clerk once says Yes, then never again; the
    // double blank is refused all the same.
    void nameOverrideIsAskedOnce() {
        frmEdit* w = openFilledAdd();
        QVERIFY(w);
        // Two entries are wrong on purpose: the name raises the question, and the empty street
        // still stops the Save after Yes, so the window stays open for the next attempts.
        enter(w, QStringLiteral("txtLAWNAM"), QStringLiteral("DOE,JANE"));
        enter(w, QStringLiteral("txtLAWST1"), QString());
        MessageBox::TestHook hook;
        // A single Yes is queued for the whole test, since the question may come up only in the
        // first Save.
        hook.queue(Answer::Yes);
        pressSave(w);
        // takeShown() also empties the record, so the counts further down cover only the boxes of
        // their own Save.
        QCOMPARE(hook.takeShown().size(), 2);  // the question, then the missing street
        // The override is kept although this Save was refused for the street.
        QVERIFY(w->NameFormatOverridden());

        enter(w, QStringLiteral("txtLAWNAM"), QStringLiteral("DOE,  JANE"));
        // With the street filled in again, the double blank is the only thing left that can refuse
        // this Save.
        enter(w, QStringLiteral("txtLAWST1"), QStringLiteral("100 MAIN ST"));
        pressSave(w);
        QList<MessageBox::Shown> shown = hook.takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text,
                 QStringLiteral("A comma in the name field may not be followed by more than one "
                                "space"));

        // A name without a comma would raise the question again if the override had been lost. No
        // box appears, and the name is stored just as typed.
        enter(w, QStringLiteral("txtLAWNAM"), QStringLiteral("DOEJANE"));
        pressSave(w);
        QVERIFY(hook.takeShown().isEmpty());
        QCOMPARE(saved5000(), QStringList{QStringLiteral("DOEJANE|0|0")});
    }

    // An unchanged account passes even when its pending deposits add up to 0.
    void unchangedBondWithZeroBalancePasses() {
        // Uses sequence 5, whose pending 25 and -25 add up to 0. The same account typed into a new
        // address is refused in rules(), so only its being unchanged on the stored address lets it
        // through here.
        insertAddress(3000, 1, QStringLiteral("ROE, RICHARD"), QStringLiteral("ROE LAW"),
                      QStringLiteral("rr@roe.example"), 2020, 5);
        frmEdit* w = open(QLatin1String(frmEdit::kUpdate), 3000, 1);
        QVERIFY(w);
        // A change outside the account gives the Save something to write; reading FLOOR 2 back
        // proves that the record was updated and the sequence 5 kept.
        enter(w, QStringLiteral("txtLAWST2"), QStringLiteral("FLOOR 2"));
        MessageBox::TestHook hook;
        pressSave(w);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWST2, LAWBNDSEQ FROM LEXLIB.LAWADR WHERE LAWRGS=3000")),
                 QStringList{QStringLiteral("FLOOR 2|5")});
    }

    // Firm and e-mail both changed on an attorney sharing the account with another: the account
    // is taken off with a warning; with nothing pending it is refused once, and the emptied
    // account passes on the next Save.
    void changingFirmsClearsASharedBond() {
        insertAddress(3000, 1, QStringLiteral("ROE, RICHARD"), QStringLiteral("ROE LAW"),
                      QStringLiteral("rr@roe.example"), 2020, 5);
        // A second attorney with the same year and sequence is what makes the account a shared
        // one.
        insertAddress(3001, 3, QStringLiteral("POE, EDGAR"), QStringLiteral("ROE LAW"),
                      QStringLiteral("ep@roe.example"), 2020, 5);
        frmEdit* w = open(QLatin1String(frmEdit::kUpdate), 3000, 1);
        QVERIFY(w);
        // Firm and e-mail are both given new values, the combination the editor takes as a change
        // of firms.
        enter(w, QStringLiteral("txtLAWFRM"), QStringLiteral("NEW FIRM LLC"));
        enter(w, QStringLiteral("txtLAWEML"), QStringLiteral("rr@newfirm.example"));
        MessageBox::TestHook hook;
        pressSave(w);
        QList<MessageBox::Shown> shown = hook.takeShown();
        // One Save brings up two boxes: the warning that the account was removed, then the refusal
        // because the deposits of sequence 5 add up to 0. The refusal still names 2020-NS-000005
        // although the entries are already empty afterwards.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).title, QStringLiteral("Warning"));
        QCOMPARE(shown.at(0).text,
                 QStringLiteral("This attorney appears to be changing firms, and the pay-down "
                                "bond 2020-NS-000005-P -001 is shared by 2 other attorney(s). "
                                "\r\nThe paydown bond number has been removed from this "
                                "attorney."));
        QCOMPARE(shown.at(1).text, QStringLiteral("No pending bond for 2020-NS-000005-P -001"));
        // The refusal leaves the window open, so the emptied account can be read from the frame.
        // The expected value is cast because QCOMPARE wants both sides to be of the same type.
        QCOMPARE(w->framPayDown()->BondYear(), qint16(0));
        QCOMPARE(w->framPayDown()->BondSequence(), 0);
        QCOMPARE(w->framPayDown()->BondType(), QString());
        // The expected caption comes from the frame's own formatter, so the check does not depend
        // on how a zero amount is written.
        QCOMPARE(w->framPayDown()->lblBNDBAL()->Caption(), PayDownFrame::FormatCurrency(0));

        // Nothing is retyped before this second Save. The account is now empty, so neither the
        // warning nor the refusal comes back, and the stored row has the new firm with year and
        // sequence 0.
        pressSave(w);
        QVERIFY(hook.takeShown().isEmpty());
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWFRM, LAWBNDYER, LAWBNDSEQ FROM LEXLIB.LAWADR WHERE LAWRGS=3000")),
                 QStringList{QStringLiteral("NEW FIRM LLC|0|0")});
    }
};

// The .moc include that follows must stay at the end of the file: the Q_OBJECT class is declared
// in a .cpp, so its generated code has to be compiled here, after the class definition.
ZANTO_DATABASE_WIDGET_TEST_MAIN(AttorneyValidationTest)
#include "tst_attorneyvalidation.moc"
