/*
 * Takes a deposit on an account and stores it under newly assigned numbers. AddPayDown fills the
 * modal dialog and waits; cmdRecord_Click passes the typed amount to Deposit and keeps the result
 * in deposit_, from which AddPayDown hands it back to its caller once the dialog closes. Deposit
 * does the numbering and the insert in one transaction run by SaveAttempts, and RecordDeposit
 * reaches it without the dialog. create() gives this dialog unless a test hook has installed a
 * factory.
 */
#include "PayDownReceipt.h"

#include <QDate>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/format/Formatting.h"
#include "core/suite/DepositStatements.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "ui/forms/MessageBox.h"

namespace zanto {

namespace {

// Empty until a TestHook fills it; create() tests for that and falls back to the real dialog.
PayDownReceipt::Factory& installedFactory() {
    static PayDownReceipt::Factory factory;
    return factory;
}

// Two clerks taking a deposit at the same moment may read the same numbers; the second one then
// numbers again. Bounded, so that a key refused for another reason cannot loop.
constexpr int kAttempts = 20;

// A fixed-width code as PAYMNT holds it ("P" is stored "P ").
QString code2(const QString& text) {
    // Pads and also cuts to exactly two characters: "P" becomes "P ", "ABC" becomes "AB".
    return text.leftJustified(2, QLatin1Char(' '), true);
}

}  // namespace

PayDownReceipt::~PayDownReceipt() = default;

std::unique_ptr<PayDownReceipt> PayDownReceipt::create(QWidget* parent) {
    if (installedFactory())
        return installedFactory()(parent);
    return std::make_unique<PayDownReceiptDialog>(parent);
}

PayDownReceipt::TestHook::TestHook(Factory factory) {
    installedFactory() = std::move(factory);
}

// Leaves no factory installed, even if another hook had set one before; hooks are not stacked.
PayDownReceipt::TestHook::~TestHook() {
    installedFactory() = {};
}

PayDownReceiptDialog::PayDownReceiptDialog(QWidget* parent)
    : QDialog(parent),
      lblAccount_(new QLabel(this)),
      lblPayor_(new QLabel(this)),
      txtAmount_(new QLineEdit(this)),
      cmdRecord_(new QPushButton(QStringLiteral("&Record"), this)),
      cmdCancel_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmPayDownReceipt"));
    setWindowTitle(QStringLiteral("PC/TELO - Add Pay-Down"));
    setModal(true);
    lblAccount_->setObjectName(QStringLiteral("lblAccount"));
    lblPayor_->setObjectName(QStringLiteral("lblPayor"));
    txtAmount_->setObjectName(QStringLiteral("txtAmount"));
    cmdRecord_->setObjectName(QStringLiteral("cmdRecord"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* validator = new QDoubleValidator(0.0, 9999999.99, 2, txtAmount_);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The same locale as in amount(), so that what the validator lets through is read with the
    // same decimal point on every system.
    validator->setLocale(QLocale::c());
    txtAmount_->setValidator(validator);
    txtAmount_->setAlignment(Qt::AlignRight);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Account:"), lblAccount_);
    form->addRow(QStringLiteral("Payor:"), lblPayor_);
    auto* amountLabel = new QLabel(QStringLiteral("&Amount:"), this);
    amountLabel->setBuddy(txtAmount_);
    form->addRow(amountLabel, txtAmount_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRecord_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    cmdRecord_->setDefault(true);
    // No text change has happened yet, so the button's first state is set by hand; from then on
    // updateRecordButton follows the text.
    cmdRecord_->setEnabled(false);
    connect(txtAmount_, &QLineEdit::textChanged, this, &PayDownReceiptDialog::updateRecordButton);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdRecord_, &QPushButton::clicked, this, &PayDownReceiptDialog::cmdRecord_Click);
}

PayDownReceiptDialog::~PayDownReceiptDialog() = default;

// Empty or unreadable text counts as 0, which the callers treat as no amount. Rounding goes
// through whole cents: 19.99 times 100 falls just short of 1999 in floating point, and qRound64
// brings it back.
double PayDownReceiptDialog::amount() const {
    bool ok = false;
    const double value = QLocale::c().toDouble(txtAmount_->text().trimmed(), &ok);
    return ok ? qRound64(value * 100.0) / 100.0 : 0.0;
}

void PayDownReceiptDialog::updateRecordButton() {
    cmdRecord_->setEnabled(amount() > 0);
}

// Amount tells the caller whether a deposit was recorded: it is 0 from the start and set only
// after success. Year, CaseType and Sequence change at the same point, so a cancelled dialog
// leaves them as they came; the litigant's type and number are read but not written.
void PayDownReceiptDialog::AddPayDown(qint16& Year, QString& CaseType, qint32& Sequence,
                                      QString& LitigantType, qint16& LitigantNumber, QString UserID,
                                      double& Amount, QString PayorName, bool& Flag) {
    Q_UNUSED(Flag);
    Amount = 0;
    const bool newAccount = Year == 0 && Sequence == 0;
    lblAccount_->setText(newAccount ? QStringLiteral("New account")
                                    : FormatCaseNumber(Year, CaseType, Sequence, LitigantType,
                                                       LitigantNumber, true));
    lblPayor_->setText(PayorName);
    txtAmount_->clear();
    txtAmount_->setFocus();
    // Starts with amount 0, so nothing from an earlier use of the dialog can pass for a recorded
    // deposit. This must come before exec(), as cmdRecord_Click works from these values.
    deposit_ = {Year, CaseType, Sequence, LitigantType, LitigantNumber, UserID, PayorName, 0};
    if (exec() != QDialog::Accepted || deposit_.amount <= 0)
        return;
    Year = deposit_.year;
    CaseType = deposit_.caseType;
    Sequence = deposit_.sequence;
    Amount = deposit_.amount;
}

void PayDownReceiptDialog::cmdRecord_Click() {
    const double taken = amount();
    if (taken <= 0)
        return;
    // Deposit writes the assigned account to these copies. deposit_ keeps the requested one until
    // success, so a later click on a new account asks for new numbers again.
    qint16 year = deposit_.year;
    QString type = deposit_.caseType;
    qint32 sequence = deposit_.sequence;
    switch (Deposit(this, year, type, sequence, deposit_.litigantType, deposit_.litigantNumber,
                    deposit_.userID, taken, deposit_.payorName)) {
        // deposit_ is filled before accept(), because AddPayDown reads it as soon as exec()
        // returns.
        case SaveAttempts::Outcome::Done:
            deposit_.year = year;
            deposit_.caseType = type;
            deposit_.sequence = sequence;
            deposit_.amount = taken;
            accept();
            break;
        case SaveAttempts::Outcome::Busy:
            // Told already: the dialog stays with the amount, to be recorded again.
            break;
        case SaveAttempts::Outcome::Failed:
            reject();
            break;
    }
}

// Reports Busy and Failed alike as false; a caller that has to tell them apart needs Deposit.
bool PayDownReceiptDialog::RecordDeposit(QWidget* parent, qint16& year, QString& caseType,
                                         qint32& sequence, const QString& litigantType,
                                         qint16 litigantNumber, const QString& userID,
                                         double amount, const QString& payorName,
                                         qint32* receiptNumber) {
    return Deposit(parent, year, caseType, sequence, litigantType, litigantNumber, userID, amount,
                   payorName, receiptNumber) == SaveAttempts::Outcome::Done;
}

// Year and sequence both 0 ask for a new account, anything else names an existing one. The
// caller's year, type, sequence and receipt number are written only when the outcome is Done.
SaveAttempts::Outcome PayDownReceiptDialog::Deposit(QWidget* parent, qint16& year,
                                                    QString& caseType, qint32& sequence,
                                                    const QString& litigantType,
                                                    qint16 litigantNumber, const QString& userID,
                                                    double amount, const QString& payorName,
                                                    qint32* receiptNumber) {
    if (amount <= 0)
        return SaveAttempts::Outcome::Failed;
    clsAS400Query query;
    // The first statement that failed in an attempt: on PostgreSQL the ones after it fail only
    // because it did.
    std::optional<SaveAttempt> failed;
    QObject::connect(&query, &clsAS400Query::Error, &query, [&](qint32&, QString&) {
        if (!failed)
            failed = SaveAttempt::statementFailed(query);
    });
    // Gives 0 when a statement has failed or the maximum does not convert to a number, so the "+
    // 1" at the callers starts numbering at 1. Once an error is noted, later calls also give 0,
    // which lets the callers check once after several lookups.
    auto maxOf = [&](const QString& statement, const QVariantList& params,
                     const QString& column) -> qint32 {
        query.Execute(statement, params);
        const qint32 value = failed ? 0 : query.FieldValue(column).toInt();
        query.CloseQuery();
        return value;
    };

    const bool newAccount = year == 0 && sequence == 0;
    const QString litigant = code2(litigantType);
    // The date as one number, 15 March 2024 being 20240315.
    const qint32 today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
    // Working copies outside the lambda: they carry the numbers out after the commit, while the
    // caller's variables stay untouched by an attempt that fails.
    qint16 accountYear = year;
    const QString accountType = caseType.isEmpty() ? QStringLiteral("NS") : caseType;
    qint32 accountSequence = sequence;
    qint32 receipt = 0;
    const SaveAttempts::Outcome outcome = SaveAttempts::run(parent, [&]() -> SaveAttempt {
        // A failure left from an earlier run of this body would make maxOf return 0 and end this
        // one at the first check.
        failed.reset();
        DatabaseTransaction transaction;
        if (!transaction.isActive())
            return SaveAttempt::notBegun(transaction);
        // Clerks' deposits take their payment, account and receipt numbers one after the other.
        if (!Database::serialise(Database::SerialLock::PaymentNumber, 0))
            return SaveAttempt::lockRefused();
        // Has no end condition of its own: it leaves by the break after a stored deposit or by a
        // return. All numbers are read again in each round, since a refused key means that they
        // were out of date.
        for (int attempt = 1;; ++attempt) {
            if (newAccount) {
                accountYear = static_cast<qint16>(QDate::currentDate().year());
                const qint32 paid = maxOf(DepositStatements::HighestPaymentSequence(),
                                          {accountYear, accountType}, QStringLiteral("MAXSEQ"));
                const qint32 held = maxOf(DepositStatements::HighestAccountSequence(),
                                          {accountYear, accountType}, QStringLiteral("MAXSEQ"));
                // A sequence found in either place is taken, so the higher one counts: 41 among
                // the payments and 57 among the accounts give 58.
                accountSequence = std::max(paid, held) + 1;
            }
            // Counted within one litigant of one account, with the type in its padded form as it
            // is also inserted; the receipt number below has no such parameters and runs across
            // all accounts.
            const qint32 payment =
                maxOf(DepositStatements::HighestPaymentNumber(),
                      {accountYear, accountType, accountSequence, litigant, litigantNumber},
                      QStringLiteral("MAXNUM")) +
                1;
            receipt =
                maxOf(DepositStatements::HighestReceiptNumber(), {}, QStringLiteral("MAXRNO")) + 1;
            // Must stand before the insert: after a failed lookup the numbers above are built on 0
            // and mean nothing.
            if (failed)
                return *failed;
            // Wraps the insert alone, so a refused key can be undone without giving up the outer
            // transaction. PostgreSQL would otherwise reject every further statement in it,
            // including the new lookups.
            DatabaseTransaction savepoint;
            query.Execute(DepositStatements::InsertDeposit(),
                          {accountYear, accountType, accountSequence, litigant, litigantNumber,
                           payment, today, receipt, amount, payorName.left(35), userID});
            if (!failed) {
                if (!savepoint.commit())
                    return SaveAttempt::notCommitted(savepoint);
                break;
            }
            // Only a duplicate key is worth new numbers. Another error, or the twentieth refusal,
            // is returned as it was first noted.
            if (!query.lastErrorIsKeyViolation() || attempt >= kAttempts)
                return *failed;
            savepoint.rollback();
            // Cleared after the rollback, so that the next round's lookups count again.
            failed.reset();
        }
        // The deposit becomes final here; committing the inner step was not enough, and a failure
        // at this point is reported as not committed although the insert went through.
        if (!transaction.commit())
            return SaveAttempt::notCommitted(transaction);
        return SaveAttempt::done();
    });
    if (outcome != SaveAttempts::Outcome::Done)
        return outcome;
    // For an existing account this changes at most an empty case type, which comes back as "NS"; a
    // new account gets its year and sequence here.
    year = accountYear;
    caseType = accountType;
    sequence = accountSequence;
    if (receiptNumber)
        *receiptNumber = receipt;
    return outcome;
}

}  // namespace zanto
