// The suite's receipting component for pay-down bonds: the dialog as a clerk fills it, the
// deposit it writes to PAYMNT and the numbers it gives, and what it does when the server fails
// the deposit.

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "ModalWindow.h"
#include "ServerFailures.h"
#include "TestDatabase.h"
#include "data/Database.h"
#include "suite/PayDownReceipt.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Read once at program start. New accounts are expected under this year, and kYear - 1 serves as
// another year.
const int kYear = QDate::currentDate().year();

// Adds a payment that was there before the test. The payor name EARLIER marks it, so that
// deposits() can leave it out. Note that litigant comes last here but fourth among the columns.
void payment(int year, const QString& type, int sequence, int number, int receipt,
             const QString& litigant = QStringLiteral("P ")) {
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,"
                       "PAYNUM,PAYPDT,PAYRNO,PAYTOT,PAYNAM,PAYRDT,PAYUSR) VALUES "
                       "(?,?,?,?,1,'B',?,20190301,?,10,'EARLIER',0,'X')"),
        {year, type, sequence, litigant, number, receipt}));
}

// Gives the rows written by the component, one string per row with the columns joined by "|". The
// type is trimmed but PAYLTP is not, so the litigant type is compared as "P " with its padding.
QStringList deposits() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT PAYYER,RTRIM(PAYTYP),PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM,PAYPDT,PAYRNO,PAYTOT,"
        "PAYNAM,PAYRDT,PAYUSR FROM LEXLIB.PAYMNT WHERE PAYNAM<>'EARLIER'"));
}

// What the clerk does in the dialog once it is open.
enum class Clerk { Records, Cancels };

}  // namespace

// The macro must stand in the global namespace, so the unnamed namespace is closed before it and
// opened again after it. The nothingTaken() data table needs it to hold a Clerk in a column.
Q_DECLARE_METATYPE(Clerk)

namespace {

// Carries both the values handed to AddPayDown(), which it may change through references, and what
// the dialog showed while it was open.
struct Call {
    qint16 year = 0;
    QString type;
    qint32 sequence = 0;
    // Starts at -1, so a result of 0 proves that the component set the amount itself.
    double amount = -1;
    QString payorShown;
    QString accountShown;
    // Starts as true, the wrong answer, so a test that expects false fails if the dialog was never
    // looked at.
    bool recordEnabledWhileEmpty = true;
};

// Opens the component as the editor does and lets the clerk type the amount and press a button.
Call addPayDown(qint16 year, const QString& type, qint32 sequence, const QString& typed,
                Clerk clerk) {
    Call call;
    call.year = year;
    call.type = type;
    call.sequence = sequence;
    std::unique_ptr<PayDownReceipt> receipt = PayDownReceipt::create(nullptr);
    // The driver must exist before AddPayDown() is called, because that call does not return until
    // the dialog is done. The function runs while the dialog is open and fills in call by
    // reference.
    ModalWindowClerk driver([&](QWidget* window) {
        auto* dialog = qobject_cast<PayDownReceiptDialog*>(window);
        QVERIFY(dialog);
        call.payorShown = dialog->lblPayor()->text();
        call.accountShown = dialog->lblAccount()->text();
        // Must be read before the amount is typed, since typing is what enables the button.
        call.recordEnabledWhileEmpty = dialog->cmdRecord()->isEnabled();
        QTest::keyClicks(dialog->txtAmount(), typed);
        // When Record is disabled, as with an amount of 0, the clerk presses Cancel instead, so
        // the dialog still closes and the call returns.
        if (clerk == Clerk::Records && dialog->cmdRecord()->isEnabled())
            QTest::mouseClick(dialog->cmdRecord(), Qt::LeftButton);
        else
            QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
    });
    QString litigantType = QStringLiteral("P");
    qint16 litigantNumber = 1;
    bool flag = false;
    // Year, type, sequence and amount are passed from call itself, so the returned struct shows
    // what the component left in them.
    receipt->AddPayDown(call.year, call.type, call.sequence, litigantType, litigantNumber,
                        QStringLiteral("CLERK7"), call.amount, QStringLiteral("DOE AND PARTNERS"),
                        flag);
    return call;
}

}  // namespace

class PayDownReceiptTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(TestDatabase::clear());
        // A check that fails midway leaves its test at once, possibly with a failure still set;
        // this keeps it from reaching the next test.
        Database::failStatement(0);
    }

    void newAccountGetsTheYearsNextSequence_data() {
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("onAnAttorney");
        // The three rows build on each other: no NS account this year gives 1, a highest payment
        // sequence of 4 gives 5, and an attorney holding 6 gives 7.
        QTest::newRow("first account of the year is 1") << 1 << false;
        QTest::newRow("after the year's highest NS number") << 5 << false;
        QTest::newRow("a number already on an attorney is not given again") << 7 << true;
    }

    void newAccountGetsTheYearsNextSequence() {
        QFETCH(int, expected);
        QFETCH(bool, onAnAttorney);
        // Other years and other case types do not count.
        payment(kYear - 1, QStringLiteral("NS"), 40, 1, 500);
        payment(kYear, QStringLiteral("CF"), 30, 1, 501);
        // The payment is under litigant type "D " while the new account is under "P", so the
        // sequence is counted over both litigant types.
        if (expected > 1)
            payment(kYear, QStringLiteral("NS"), 4, 1, 502, QStringLiteral("D "));
        // Sequence 6 stands on an attorney without a payment. Looking at PAYMNT alone would find 4
        // and give 5, so the bond columns of LAWADR must be searched as well.
        if (onAnAttorney)
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWBNDYER,"
                               "LAWBNDTYP,LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT) VALUES "
                               "(100,1,'A',?,'NS',6,'P',1)"),
                {kYear}));
        MessageBox::TestHook hook;
        // Year 0 and sequence 0 ask for a new account; the component fills in both once the
        // deposit is recorded.
        const Call call =
            addPayDown(0, QStringLiteral("NS"), 0, QStringLiteral("125.50"), Clerk::Records);
        QCOMPARE(call.accountShown, QStringLiteral("New account"));
        QCOMPARE(call.payorShown, QStringLiteral("DOE AND PARTNERS"));
        QVERIFY(!call.recordEnabledWhileEmpty);
        QCOMPARE(call.amount, 125.5);
        QCOMPARE(call.year, qint16(kYear));
        QCOMPARE(call.type, QStringLiteral("NS"));
        QCOMPARE(call.sequence, expected);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // Receipt numbers run on over years and case types. The CF payment's 501 is the highest in
        // the first case, giving 502; the extra NS payment has 502, giving 503.
        const int receiptNumber = expected > 1 ? 503 : 502;
        QCOMPARE(deposits(), QStringList{QStringLiteral("%1|NS|%2|P |1|B|1|%3|%4|125.5|DOE AND "
                                                        "PARTNERS|0|CLERK7")
                                             .arg(kYear)
                                             .arg(expected)
                                             .arg(today)
                                             .arg(receiptNumber)});
        QVERIFY(hook.shown().isEmpty());
    }

    void depositOnAnAccountTakesItsNextPaymentNumber() {
        payment(2019, QStringLiteral("NS"), 123, 1, 1001);
        payment(2019, QStringLiteral("NS"), 123, 2, 1002);
        // A neighbouring account with higher numbers: its payment number 9 must not count for
        // account 123, but its receipt number 2000 must. The deposit therefore gets payment number
        // 3 and receipt number 2001.
        payment(2019, QStringLiteral("NS"), 124, 9, 2000);
        MessageBox::TestHook hook;
        const Call call =
            addPayDown(2019, QStringLiteral("NS"), 123, QStringLiteral("20"), Clerk::Records);
        // The sequence is padded to six digits, the litigant type to two characters and the
        // litigant number to three digits.
        QCOMPARE(call.accountShown, QStringLiteral("2019-NS-000123-P -001"));
        QCOMPARE(call.amount, 20.0);
        QCOMPARE(call.year, qint16(2019));
        QCOMPARE(call.sequence, 123);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(deposits(), QStringList{QStringLiteral("2019|NS|123|P |1|B|3|%1|2001|20|DOE AND "
                                                        "PARTNERS|0|CLERK7")
                                             .arg(today)});
    }

    void nothingTaken_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Clerk>("clerk");
        QTest::addColumn<int>("failing");
        QTest::newRow("cancelled after typing an amount") << "50" << Clerk::Cancels << 0;
        QTest::newRow("an amount of 0 cannot be recorded") << "0" << Clerk::Records << 0;
        // Statement 5 is the insert itself, so by then the new account's numbers have been worked
        // out and must not reach the caller.
        QTest::newRow("the deposit is refused by the database") << "50" << Clerk::Records << 5;
    }

    void nothingTaken() {
        QFETCH(QString, typed);
        QFETCH(Clerk, clerk);
        QFETCH(int, failing);
        MessageBox::TestHook hook;
        // A new account: 1 and 2 the year's numbers, 3 the payment number, 4 the receipt number,
        // 5 the deposit.
        Database::failStatement(failing);
        const Call call = addPayDown(0, QStringLiteral("NS"), 0, typed, clerk);
        Database::failStatement(0);
        // The -1 that addPayDown() starts with has become 0, while year and sequence keep the 0
        // they were passed.
        QCOMPARE(call.amount, 0.0);
        QCOMPARE(call.year, qint16(0));
        QCOMPARE(call.sequence, 0);
        QVERIFY(deposits().isEmpty());
        // Cancelling and an amount of 0 pass without a message; the refused deposit shows exactly
        // one.
        QCOMPARE(hook.shown().size(), failing ? 1 : 0);
        if (failing)
            QCOMPARE(hook.shown().first().title, QStringLiteral("Database Error"));
    }

    // Another program holds the court file's write lock: the deposit is told once, writes
    // nothing and gives the new account no key; once the lock is gone it is taken.
    void busyDatabaseTakesNoDeposit_data() { addOtherProgramRows(); }

    void busyDatabaseTakesNoDeposit() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the file-wide write lock is SQLite's");
        QFETCH(bool, ownProcess);
        MessageBox::TestHook hook;
        qint16 year = 0;
        QString type = QStringLiteral("NS");
        qint32 sequence = 0;
        // Calls the recording step directly, without opening the dialog. Year and sequence are
        // captured by reference, so the second try starts from whatever the first one left in
        // them.
        auto deposit = [&] {
            return PayDownReceiptDialog::RecordDeposit(
                nullptr, year, type, sequence, QStringLiteral("P"), 1, QStringLiteral("CLERK7"),
                40.0, QStringLiteral("DOE AND PARTNERS"));
        };
        {
            SqliteWriteLock lock(ownProcess);
            // Without the lock the deposit would go through, so the test makes sure of it first.
            // The lock is released at the end of this block.
            QVERIFY(lock.held());
            QVERIFY(!deposit());
            QCOMPARE(year, qint16(0));
            QCOMPARE(sequence, 0);
            QVERIFY(deposits().isEmpty());
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().first().title, QStringLiteral("Database Error"));
            QVERIFY2(
                hook.shown().first().text.startsWith(QLatin1String("The court database is busy")),
                qPrintable(hook.shown().first().text));
        }
        QVERIFY(deposit());
        QCOMPARE(year, qint16(kYear));
        // The refused try used up no number: the new account still gets sequence 1.
        QCOMPARE(sequence, 1);
        QCOMPARE(deposits().size(), 1);
        // Still the one box from the refused try; the successful one adds none.
        QCOMPARE(hook.shown().size(), 1);
    }

    // The server fails the deposit once. A lost connection: one box in the data layer's words,
    // nothing written, no session left inside a transaction, and the dialog stays with the
    // amount and Record; recording again takes the deposit. A deadlock or a serialisation
    // failure runs the deposit again whole: the first Record takes it without a word.
    void serverFailsTheDepositOnce_data() {
        QTest::addColumn<ServerFailsOnce::Failure>("failure");
        using Failure = ServerFailsOnce::Failure;
        QTest::newRow("the connection is lost") << Failure::SessionEnded;
        QTest::newRow("a deadlock") << Failure::Deadlock;
        QTest::newRow("a serialisation failure") << Failure::SerialisationFailure;
    }

    void serverFailsTheDepositOnce() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(ServerFailsOnce::Failure, failure);
        const bool lost = failure == ServerFailsOnce::Failure::SessionEnded;
        // Set to strike at an INSERT into PAYMNT, so the failure comes when the deposit is written
        // and not while its numbers are looked up.
        ServerFailsOnce server(failure, QStringLiteral("PAYMNT"), QStringLiteral("INSERT"));
        QVERIFY(server.isSet());
        MessageBox::TestHook hook;
        std::unique_ptr<PayDownReceipt> receipt = PayDownReceipt::create(nullptr);
        ModalWindowClerk driver([&](QWidget* window) {
            auto* dialog = qobject_cast<PayDownReceiptDialog*>(window);
            QVERIFY(dialog);
            QTest::keyClicks(dialog->txtAmount(), QStringLiteral("75"));
            QTest::mouseClick(dialog->cmdRecord(), Qt::LeftButton);
            // After a deadlock or a serialisation failure the single click above is enough, as the
            // deposit is repeated inside it. After a lost connection the clerk has to press Record
            // again.
            if (lost) {
                QVERIFY(dialog->isVisible());
                QCOMPARE(dialog->txtAmount()->text(), QStringLiteral("75"));
                QVERIFY(dialog->cmdRecord()->isEnabled());
                QCOMPARE(hook.shown().size(), 1);
                QCOMPARE(hook.shown().first().title, QStringLiteral("Database Error"));
                QVERIFY2(hook.shown().first().text.startsWith(lostSaveText()),
                         qPrintable(hook.shown().first().text));
                QVERIFY(deposits().isEmpty());
                // In PostgreSQL a session idle in a transaction keeps its locks, which could block
                // the second try or other users.
                QCOMPARE(sessionsIdleInTransaction(), 0);
                // The failure strikes once, so the same amount goes through now without being
                // typed again.
                QTest::mouseClick(dialog->cmdRecord(), Qt::LeftButton);
            }
            // Cancel is not pressed in this test, so a closed dialog means that Record took the
            // deposit.
            QVERIFY(!dialog->isVisible());
        });
        qint16 year = 0;
        QString type = QStringLiteral("NS");
        qint32 sequence = 0;
        QString litigantType = QStringLiteral("P");
        qint16 litigantNumber = 1;
        double amount = 0;
        bool flag = false;
        receipt->AddPayDown(year, type, sequence, litigantType, litigantNumber,
                            QStringLiteral("CLERK7"), amount, QStringLiteral("DOE AND PARTNERS"),
                            flag);
        // Makes sure that the failure really happened; otherwise the deadlock and serialisation
        // cases would pass without a repeat.
        QVERIFY(server.sprung());
        QCOMPARE(hook.shown().size(), lost ? 1 : 0);
        QCOMPARE(amount, 75.0);
        QCOMPARE(year, qint16(kYear));
        QCOMPARE(sequence, 1);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // The tables were empty, so sequence, payment number and receipt number are all 1, and the
        // single row shows that the failed attempt left nothing behind.
        QCOMPARE(deposits(), QStringList{QStringLiteral("%1|NS|1|P |1|B|1|%2|1|75|DOE AND "
                                                        "PARTNERS|0|CLERK7")
                                             .arg(kYear)
                                             .arg(today)});
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(PayDownReceiptTest)

#include "tst_paydownreceipt.moc"
