// The pay-down bond account of the attorney editor: balance, latest deposit, bond holders, and
// the frame as a clerk uses it (entries, payor search, "Add Pay-Down").

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ModalWindow.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "editor/PayDownFrame.h"
#include "suite/PayDownReceipt.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/Year.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Receipt numbers are the court's, one per payment: the fixture's payments take them in turn.
int nextReceipt = 1001;

// One PAYMNT row of an account; the litigant is the bond's "P " 1 unless given.
void deposit(int year, const QString& type, int sequence, int number, double total, int refunded,
             const QString& payor, const QString& transaction = QStringLiteral("B"),
             const QString& litigant = QStringLiteral("P "), int paid = 20190301) {
    // A failed check here leaves this helper alone: the test is marked failed, but the caller goes
    // on to its next line. PAYRDT holds the refund date, and 0 there means the deposit is still
    // pending. The receipt counter moves on with each call, so the order of the calls decides the
    // receipt numbers.
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,"
                       "PAYNUM,PAYPDT,PAYRNO,PAYTOT,PAYNAM,PAYRDT,PAYUSR) VALUES "
                       "(?,?,?,?,1,?,?,?,?,?,?,?,'X')"),
        {year, type, sequence, litigant, transaction, number, paid, nextReceipt++, total, payor,
         refunded}));
}

// 2019-NS-123: two pending deposits and a refunded one, the latest pending.
// 2019-NS-200: everything refunded. 2019-NS-300: the latest deposit refunded, an older pending.
void accounts() {
    // Starting again at 1001 makes the receipt numbers independent of the tests that ran before.
    // The third deposit below then gets 1003, the number balanceAndLatestDeposit expects.
    nextReceipt = 1001;
    // The balance of this account is 100.00 + 50.25 = 150.25. The 30.00 between them has a refund
    // date and must stay out of the sum.
    deposit(2019, "NS", 123, 1, 100.00, 0, "OLD FIRM LLC", "B", "P ", 20190301);
    deposit(2019, "NS", 123, 2, 30.00, 20190401, "OLD FIRM LLC", "B", "P ", 20190315);
    deposit(2019, "NS", 123, 3, 50.25, 0, "OLD FIRM LLC", "B", "P ", 20190420);
    // Not deposits of the bond: another transaction code, another litigant.
    deposit(2019, "NS", 123, 4, 999.00, 0, "OLD FIRM LLC", "F");
    // This row and the one before carry higher payment numbers than the real latest deposit, but
    // the older default date 20190301. If either slipped through the filters, the sum would grow
    // by 999.00.
    deposit(2019, "NS", 123, 5, 999.00, 0, "OLD FIRM LLC", "B", "D ");
    deposit(2019, "NS", 200, 1, 75.00, 20190501, "REFUNDED & CO");
    // Both deposits of 2020-NS-300 have the default paid date, so the higher payment and receipt
    // numbers mark the refunded one as the later. The pending 40.00 still counts in the balance.
    deposit(2020, "NS", 300, 1, 40.00, 0, "HIDDEN LLP");
    deposit(2020, "NS", 300, 2, 10.00, 20200601, "HIDDEN LLP");
}

// Ties one address row of an attorney to a bond account. The litigant type is written here as "P",
// without the trailing blank the PAYMNT rows have.
void bondOn(int regis, int number, int year, const QString& type, int sequence,
            const QString& litigant = QStringLiteral("P"), int litigantNumber = 1) {
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWBNDYER,LAWBNDTYP,"
                       "LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT) VALUES (?,?,'A',?,?,?,?,?)"),
        {regis, number, year, type, sequence, litigant, litigantNumber}));
}

// A small form around the frame. The entries and the frame are children of widget, which deletes
// them. The payor sources keep a pointer to this object, so it must stay where it was built and
// outlive any use of the frame.
struct Window {
    QWidget widget;
    PayDownFrame* frame;
    QLineEdit* firm;
    QLineEdit* name;
    QLineEdit* other;
    clsAS400Query adoPAYMNT;
    Window() {
        auto* layout = new QVBoxLayout(&widget);
        firm = new QLineEdit(&widget);
        name = new QLineEdit(&widget);
        frame = new PayDownFrame(&widget);
        other = new QLineEdit(&widget);
        layout->addWidget(firm);
        layout->addWidget(name);
        layout->addWidget(frame);
        layout->addWidget(other);
        // The service, the user and the payor sources are all in place before PrepareLookups is
        // called and before a test touches the frame.
        frame->setPaymentService(&adoPAYMNT);
        frame->setUserID(QStringLiteral("CLERK7"));
        // The two functions read the entries when they are called, not now. A test can therefore
        // set the firm or the name after the window is built and still see it passed on.
        frame->setPayorSources([this] { return firm->text(); }, [this] { return name->text(); });
        frame->PrepareLookups();
        widget.resize(640, 400);
    }
    // Tests that depend on focus moving must call this first, because Qt delivers focus events to
    // the active window. Tests that call the frame's methods directly can leave the window hidden.
    // False means the window did not become active in time.
    bool open() {
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
    // True needs all three entries disabled. A partly locked account gives false, just as a fully
    // editable one does.
    bool accountLocked() const {
        return !frame->cboLAWBNDYER()->isEnabled() && !frame->txtLAWBNDSEQ()->isEnabled() &&
               !frame->cboBNDNAM()->isEnabled();
    }
};

// A stand-in for the receipting component that records the call and answers as told.
struct ReceiptCall {
    // The numbers start at -1 because 0 is a real value here: it is what the frame passes when
    // there is no account to add to.
    qint16 year = -1;
    QString type;
    qint32 sequence = -1;
    QString litigantType;
    qint16 litigantNumber = -1;
    QString user;
    QString payor;
    Qt::CursorShape windowPointer = Qt::ArrowCursor;  // the calling window's, while the call ran
};

// The call list belongs to the test, so it can still be read after the frame has finished with
// this object. An amount of 0 plays the clerk who takes no deposit.
class RecordingReceipt : public PayDownReceipt {
public:
    RecordingReceipt(QWidget* form, QList<ReceiptCall>* calls, double amount, qint16 year,
                     qint32 sequence)
        : form_(form), calls_(calls), amount_(amount), year_(year), sequence_(sequence) {}
    // The account and the amount are references, so what is written to them goes back to the
    // frame. Year 0 asks for a new account: with 75.0 taken, the caller gets the year and sequence
    // given to the constructor. With year 2019 and 20.0, only the amount is written back.
    void AddPayDown(qint16& Year, QString& CaseType, qint32& Sequence, QString& LitigantType,
                    qint16& LitigantNumber, QString UserID, double& Amount, QString PayorName,
                    bool&) override {
        // The record is taken before anything is written back, so it shows what the frame passed
        // in. The pointer shape has to be read now, since the frame restores it after the call.
        calls_->append({Year, CaseType, Sequence, LitigantType, LitigantNumber, UserID, PayorName,
                        form_->cursor().shape()});
        Amount = amount_;
        if (amount_ > 0 && Year == 0) {
            Year = year_;
            CaseType = QStringLiteral("NS");
            Sequence = sequence_;
        }
    }

private:
    QWidget* form_;
    QList<ReceiptCall>* calls_;
    double amount_;
    qint16 year_;
    qint32 sequence_;
};

}  // namespace

class PayDownTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row never
    // sees the deposits of the one before. Passing 0 leaves no statement failure armed.
    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
    }

    void balanceAndLatestDeposit_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("latestPending");
        QTest::newRow("pending deposits of the bond add up, refunds and others left out")
            << 2019 << "NS" << 123 << 150.25 << true << true;
        QTest::newRow("account whose deposits were all refunded has no sum")
            << 2019 << "NS" << 200 << 0.0 << false << false;
        // The two lookups differ on purpose. The balance still finds the 40.0 of the older
        // deposit, while the latest deposit is judged by the refunded row alone and counts as not
        // pending.
        QTest::newRow("refunded latest deposit hides the older pending one from the frame only")
            << 2020 << "NS" << 300 << 40.0 << true << false;
        QTest::newRow("account without deposits") << 2021 << "NS" << 1 << 0.0 << false << false;
        // The year and sequence are those of an account that has deposits. A query that merely
        // dropped the empty type would find them and return a sum, so 0.0 shows the account was
        // taken as absent.
        QTest::newRow("no type: counts as no account")
            << 2019 << "" << 123 << 0.0 << false << false;
        QTest::newRow("no year") << 0 << "NS" << 123 << 0.0 << false << false;
        QTest::newRow("no sequence") << 2019 << "NS" << 0 << 0.0 << false << false;
    }

    void balanceAndLatestDeposit() {
        QFETCH(int, year);
        QFETCH(QString, type);
        QFETCH(int, sequence);
        QFETCH(double, balance);
        QFETCH(bool, found);
        QFETCH(bool, latestPending);
        accounts();
        clsAS400Query service;
        // Starts as the opposite of the expected answer, so the comparison below fails if the call
        // leaves the flag untouched.
        bool wasFound = !found;
        QCOMPARE(PayDownFrame::GetBondBalance(service, static_cast<qint16>(year), type, sequence,
                                              &wasFound),
                 balance);
        QCOMPARE(wasFound, found);
        QCOMPARE(
            PayDownFrame::FindLatestDeposit(service, static_cast<qint16>(year), type, sequence),
            latestPending);
        // After a hit, the service stands on the row found, and its fields can be read from it.
        // Without a pending latest deposit there is nothing to check in them.
        if (latestPending) {
            QCOMPARE(service.FieldValue(QStringLiteral("PAYPDT")).toInt(), 20190420);
            QCOMPARE(service.FieldValue(QStringLiteral("PAYNAM")).toString(),
                     QStringLiteral("OLD FIRM LLC"));
            QCOMPARE(service.FieldValue(QStringLiteral("PAYRNO")).toInt(), 1003);
        }
    }

    void bondHolders() {
        // 100 with two addresses on the account, 200 with one: two holders. 300 has the
        // account with another litigant, 400 another account.
        bondOn(100, 1, 2019, "NS", 123);
        bondOn(100, 2, 2019, "NS", 123);
        bondOn(200, 3, 2019, "NS", 123);
        bondOn(300, 1, 2019, "NS", 123, "D", 1);
        bondOn(400, 1, 2019, "NS", 124);
        clsAS400Query service;
        // Five rows were inserted. Four are on sequence 123, three of those belong to litigant P
        // 1, and two of these share registration 100, so the count is 2.
        QCOMPARE(PayDownFrame::CountBondHolders(service, 2019, "NS", 123), 2);
        QCOMPARE(PayDownFrame::CountBondHolders(service, 2019, "NS", 999), 0);
    }

    void refreshShowsTheAccount_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("payor");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("locked");
        QTest::newRow("pending latest deposit: date, payor, balance, account locked")
            << 2019 << 123 << "04/20/2019"
            << "OLD FIRM LLC" << 150.25 << true;
        QTest::newRow("all refunded: balance 0, no payor, stays editable") << 2019 << 200 << ""
                                                                           << "" << 0.0 << false;
        QTest::newRow("no account") << 0 << 0 << ""
                                    << "" << 0.0 << false;
    }

    void refreshShowsTheAccount() {
        QFETCH(int, year);
        QFETCH(int, sequence);
        QFETCH(QString, date);
        QFETCH(QString, payor);
        QFETCH(double, balance);
        QFETCH(bool, locked);
        accounts();
        Window w;
        // Year 0 goes together with an empty type and sequence 0, the state of an attorney without
        // an account.
        w.frame->setBond(static_cast<qint16>(year), year ? QStringLiteral("NS") : QString(),
                         sequence);
        w.frame->RefreshBondAccount();
        QCOMPARE(w.frame->lblBNDDAT()->Caption(), date);
        QCOMPARE(w.frame->cboBNDNAM()->Text(), payor);
        // The expected text comes from the frame's own formatter, so this checks the amount and
        // not the layout of the currency.
        QCOMPARE(w.frame->lblBNDBAL()->Caption(), PayDownFrame::FormatCurrency(balance));
        QCOMPARE(w.accountLocked(), locked);
    }

    void typedYearSetsTheTypeAndLeavingRefreshes() {
        accounts();
        Window w;
        QSignalSpy changed(w.frame, &PayDownFrame::Changed);
        QVERIFY(w.open());
        w.frame->cboLAWBNDYER()->SetFocus();
        // The year 2012 leaves the type empty, while 2019 further down sets it to NS. Both halves
        // matter: the type follows from the year typed, and not from any year at all.
        type(w.frame->cboLAWBNDYER(), QStringLiteral("2012"));
        QCOMPARE(w.frame->BondType(), QString());
        QVERIFY(changed.count() > 0);
        w.frame->cboLAWBNDYER()->setValue(0);
        w.frame->cboLAWBNDYER()->SetFocus();
        type(w.frame->cboLAWBNDYER(), QStringLiteral("2019"));
        QCOMPARE(w.frame->BondYear(), qint16(2019));
        QCOMPARE(w.frame->BondType(), QStringLiteral("NS"));
        // Forgets the signals of the year entry, so the next count proves that typing the sequence
        // reports a change too.
        changed.clear();
        w.frame->txtLAWBNDSEQ()->SetFocus();
        type(w.frame->txtLAWBNDSEQ(), QStringLiteral("123"));
        QVERIFY(changed.count() > 0);
        // Typing alone must not look the account up: the date stays empty until focus leaves the
        // sequence.
        QVERIFY(w.frame->lblBNDDAT()->Caption().isEmpty());
        // Leaving the sequence shows the account.
        w.other->setFocus();
        // No wait is needed: in an active window setFocus delivers the focus events before it
        // returns, so the refresh has already run.
        QCOMPARE(w.frame->lblBNDDAT()->Caption(), QStringLiteral("04/20/2019"));
        QCOMPARE(w.frame->cboBNDNAM()->Text(), QStringLiteral("OLD FIRM LLC"));
        QVERIFY(w.accountLocked());
    }

    void choosingAPayorFillsTheAccount() {
        accounts();
        MessageBox::TestHook hook;
        Window w;
        QVERIFY(w.open());
        w.frame->cboBNDNAM()->SetFocus();
        type(w.frame->cboBNDNAM(), QStringLiteral("OLD"));
        QVERIFY(w.frame->cboBNDNAM()->isListVisible());
        // The two pending deposits of the payor, each a row.
        QCOMPARE(w.frame->cboBNDNAM()->ListCount(), 2);
        // Both rows in the list belong to 2019-NS-123, so either one leads to the same account.
        // The balance shown afterwards is the account's 150.25 and not the amount of the chosen
        // deposit.
        press(w.frame->cboBNDNAM(), Qt::Key_Return);
        QCOMPARE(w.frame->BondYear(), qint16(2019));
        QCOMPARE(w.frame->BondType(), QStringLiteral("NS"));
        QCOMPARE(w.frame->BondSequence(), 123);
        QCOMPARE(w.frame->lblBNDBAL()->Caption(), PayDownFrame::FormatCurrency(150.25));
        QCOMPARE(w.frame->cboBNDNAM()->Text(), QStringLiteral("OLD FIRM LLC"));
        QVERIFY(w.accountLocked());
        QVERIFY(hook.shown().isEmpty());
    }

    void addPayDownCallsTheReceipting_data() {
        QTest::addColumn<QString>("firm");
        QTest::addColumn<int>("shownSequence");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("payorPassed");
        QTest::addColumn<int>("yearPassed");
        QTest::addColumn<int>("sequencePassed");
        QTest::addColumn<int>("sequenceAfter");
        QTest::newRow("new attorney without firm: the name pays, a new account comes back")
            << "" << 0 << 75.0 << "DOE, JANE" << 0 << 0 << 7;
        // Account 200 has no pending deposit, so the frame passes 0 and 0 as if for a new account.
        // Since nothing is taken, 200 must still be on the screen afterwards.
        QTest::newRow("no deposit taken: the account on the screen is unchanged")
            << "DOE LAW" << 200 << 0.0 << "DOE LAW" << 0 << 0 << 200;
        QTest::newRow("account with a pending deposit: a deposit on it, nothing written back")
            << "DOE LAW" << 123 << 20.0 << "DOE LAW" << 2019 << 123 << 123;
    }

    void addPayDownCallsTheReceipting() {
        QFETCH(QString, firm);
        QFETCH(int, shownSequence);
        QFETCH(double, amount);
        QFETCH(QString, payorPassed);
        QFETCH(int, yearPassed);
        QFETCH(int, sequencePassed);
        QFETCH(int, sequenceAfter);
        accounts();
        QList<ReceiptCall> calls;
        // While this hook lives, the frame gets the recording object in place of the real
        // receipting. The call list is declared first, so it outlives the hook that refers to it.
        PayDownReceipt::TestHook stand([&](QWidget* form) {
            return std::make_unique<RecordingReceipt>(form, &calls, amount, 2026, 7);
        });
        Window w;
        w.firm->setText(firm);
        w.name->setText(QStringLiteral("DOE, JANE"));
        if (shownSequence) {
            w.frame->setBond(2019, QStringLiteral("NS"), shownSequence);
            w.frame->RefreshBondAccount();
        }
        QTest::mouseClick(w.frame->cmdPayDown(), Qt::LeftButton);
        // Guards the reads of calls[0] below: if there was no call, the test ends here instead of
        // reading past an empty list.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].payor, payorPassed);
        QCOMPARE(calls[0].year, qint16(yearPassed));
        // The type is NS even when year and sequence are passed as 0, so a new account is
        // requested with its type already chosen.
        QCOMPARE(calls[0].type, QStringLiteral("NS"));
        QCOMPARE(calls[0].sequence, sequencePassed);
        QCOMPARE(calls[0].litigantType, QStringLiteral("P"));
        QCOMPARE(calls[0].litigantNumber, qint16(1));
        QCOMPARE(calls[0].user, QStringLiteral("CLERK7"));
        // The window shows the wait pointer while the receipting runs and must have the arrow back
        // once the click returns.
        QCOMPARE(calls[0].windowPointer, Qt::WaitCursor);
        QCOMPARE(w.widget.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(w.frame->BondSequence(), sequenceAfter);
        if (sequenceAfter == 7) {
            QCOMPARE(w.frame->BondYear(), qint16(2026));
            QCOMPARE(w.frame->BondType(), QStringLiteral("NS"));
        }
    }

    void depositThroughTheReceiptDialogShowsTheNewAccount() {
        MessageBox::TestHook hook;
        Window w;
        w.firm->setText(QStringLiteral("NEW FIRM"));
        QSignalSpy changed(w.frame, &PayDownFrame::Changed);
        QVERIFY(w.open());
        // The clerk has to be in place before the click, because the click does not return until
        // the modal dialog is closed.
        ModalWindowClerk clerk([&](QWidget* modal) {
            auto* dialog = qobject_cast<PayDownReceiptDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->lblPayor()->text(), QStringLiteral("NEW FIRM"));
            QTest::keyClicks(dialog->txtAmount(), QStringLiteral("125.50"));
            QTest::mouseClick(dialog->cmdRecord(), Qt::LeftButton);
        });
        QTest::mouseClick(w.frame->cmdPayDown(), Qt::LeftButton);
        // The checks inside the clerk's function count for nothing if no dialog opened, so this
        // confirms that it ran.
        QVERIFY(clerk.ran());
        const qint16 year = static_cast<qint16>(QDate::currentDate().year());
        QCOMPARE(w.frame->BondYear(), year);
        QCOMPARE(w.frame->BondType(), QStringLiteral("NS"));
        // The tables were cleared by init, so the first account of the current year gets sequence
        // 1.
        QCOMPARE(w.frame->BondSequence(), 1);
        QVERIFY(changed.count() > 0);
        QCOMPARE(w.frame->cboBNDNAM()->Text(), QStringLiteral("NEW FIRM"));
        QCOMPARE(w.frame->lblBNDBAL()->Caption(), PayDownFrame::FormatCurrency(125.5));
        QVERIFY(w.accountLocked());
        // Checks the stored row itself: litigant type "P " with its blank, transaction B, payment
        // number 1, refund date 0 for pending, and the user of the frame.
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT PAYYER,RTRIM(PAYTYP),PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM,PAYTOT,PAYNAM,"
                     "PAYRDT,PAYUSR FROM LEXLIB.PAYMNT")),
                 QStringList{QStringLiteral("%1|NS|1|P |1|B|1|125.5|NEW FIRM|0|CLERK7").arg(year)});
        QVERIFY(hook.shown().isEmpty());
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(PayDownTest)

#include "tst_paydown.moc"
