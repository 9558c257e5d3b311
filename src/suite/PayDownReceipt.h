#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "core/save/SaveAttempts.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zanto {

// The suite's receipting component for pay-down bonds: takes a deposit from a payor and records
// it in PAYMNT. Created new for each use (create()); tests install a stand-in (TestHook).
class PayDownReceipt {
public:
    virtual ~PayDownReceipt();

    // Takes a deposit on the account (Year, CaseType, Sequence, LitigantType, LitigantNumber).
    // Amount is above 0 when a deposit was taken, else 0. Called with year and sequence 0, the
    // deposit opens a new account: Year, CaseType and Sequence then hold its key. Flag is kept
    // as given.
    virtual void AddPayDown(qint16& Year, QString& CaseType, qint32& Sequence,
                            QString& LitigantType, qint16& LitigantNumber, QString UserID,
                            double& Amount, QString PayorName, bool& Flag) = 0;

    using Factory = std::function<std::unique_ptr<PayDownReceipt>(QWidget* parent)>;
    // The component: the receipt dialog, or the installed stand-in.
    static std::unique_ptr<PayDownReceipt> create(QWidget* parent);

    // While alive, create() hands out what the factory makes.
    class TestHook {
    public:
        explicit TestHook(Factory factory);
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;
    };
};

// The receipt dialog "Add Pay-Down": shows the account and the payor, takes the amount, and on
// "&Record" writes the deposit: transaction "B", litigant "P " 1, pending (no refund date), the
// account's next payment number, the next receipt number, today's date, the user. A new account
// gets the current year, "NS" and the year's next sequence. Everything in one transaction, run
// again whole after a deadlock; a failure is shown and closes the dialog with Amount 0, except
// that a busy database or a lost connection keeps it open with the amount, to record again.
class PayDownReceiptDialog : public QDialog, public PayDownReceipt {
    Q_OBJECT

public:
    explicit PayDownReceiptDialog(QWidget* parent = nullptr);
    ~PayDownReceiptDialog() override;

    void AddPayDown(qint16& Year, QString& CaseType, qint32& Sequence, QString& LitigantType,
                    qint16& LitigantNumber, QString UserID, double& Amount, QString PayorName,
                    bool& Flag) override;

    // The deposit itself, without the dialog. True when written; the key is filled in for a new
    // account; receiptNumber gets PAYRNO.
    static bool RecordDeposit(QWidget* parent, qint16& year, QString& caseType, qint32& sequence,
                              const QString& litigantType, qint16 litigantNumber,
                              const QString& userID, double amount, const QString& payorName,
                              qint32* receiptNumber = nullptr);
    // The same, with what follows a deposit that was not written (its failure shown, owned by
    // parent): Busy when the clerk may record it again (SaveAttempts), Failed otherwise (also
    // for an amount of 0, which shows nothing).
    static SaveAttempts::Outcome Deposit(QWidget* parent, qint16& year, QString& caseType,
                                         qint32& sequence, const QString& litigantType,
                                         qint16 litigantNumber, const QString& userID,
                                         double amount, const QString& payorName,
                                         qint32* receiptNumber = nullptr);

    QLabel* lblAccount() const { return lblAccount_; }
    QLabel* lblPayor() const { return lblPayor_; }
    QLineEdit* txtAmount() const { return txtAmount_; }
    QPushButton* cmdRecord() const { return cmdRecord_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    // The amount typed, 0 when none or not a number.
    double amount() const;

private:
    void updateRecordButton();
    // "&Record": the deposit is written before the dialog closes.
    void cmdRecord_Click();

    // The deposit of the running AddPayDown: the account and payor handed in, and once it is
    // written its key and amount.
    struct PendingDeposit {
        qint16 year = 0;
        QString caseType;
        qint32 sequence = 0;
        QString litigantType;
        qint16 litigantNumber = 0;
        QString userID;
        QString payorName;
        double amount = 0;
    };
    PendingDeposit deposit_;

    QLabel* lblAccount_;
    QLabel* lblPayor_;
    QLineEdit* txtAmount_;
    QPushButton* cmdRecord_;
    QPushButton* cmdCancel_;
};

}  // namespace zanto
