/*
 * Shows one pay-down bond account and takes deposits on it. Leaving the year or sequence entry, or
 * choosing a payor, leads to RefreshBondAccount, which clears the display, looks up the latest
 * deposit and, when it finds one, fills in date, payor and balance and locks the entries. That
 * lock doubles as state: cmdPayDown_Click reads it to choose between a deposit on the account
 * shown and one that starts without an account. The lookups share one service object, so a row
 * must be read before the next statement runs.
 */
#include "PayDownFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/editor/PayDownStatements.h"
#include "core/format/Formatting.h"
#include "data/clsAS400Query.h"
#include "suite/PayDownReceipt.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/Year.h"
#include "ui/forms/WaitCursor.h"

namespace zanto {

namespace {

// Builds the five key values in the order the statements bind them: 2015, "NS", 12 becomes 2015,
// NS, 12, P, 1. Balance, latest deposit and holder count share this list, so their parameter order
// must stay the same.
QVariantList accountParams(qint16 year, const QString& type, qint32 sequence) {
    return {year, type, sequence, QStringLiteral("P"), 1};
}

// Guards the balance and deposit lookups against a half-typed account. With 2015, "NS" and
// sequence 0 the test fails on the sequence, and no statement is run.
bool accountIsComplete(qint16 year, const QString& type, qint32 sequence) {
    return !type.isEmpty() && year >= 1 && sequence >= 1;
}

}  // namespace

PayDownFrame::PayDownFrame(QWidget* parent)
    : QGroupBox(QStringLiteral("EFiling Pay-Down Account"), parent),
      cboLAWBNDYER_(new Year(this)),
      txtLAWBNDTYP_(new QLineEdit(this)),
      txtLAWBNDSEQ_(new AlphaMericBox(this)),
      cboBNDNAM_(new ComboBox(this)),
      lblBNDDAT_(new DataLabel(this)),
      lblBNDBAL_(new DataLabel(this)),
      cmdPayDown_(new QPushButton(QStringLiteral("Add Pay-Down"), this)) {
    setObjectName(QStringLiteral("framPayDown"));
    cboLAWBNDYER_->setObjectName(QStringLiteral("cboLAWBNDYER"));
    // This limit is also the threshold cboLAWBNDYER_Change uses to decide whether the account type
    // is filled in.
    cboLAWBNDYER_->setMinYear(2013);
    txtLAWBNDTYP_->setObjectName(QStringLiteral("txtLAWBNDTYP"));
    txtLAWBNDTYP_->setMaxLength(2);
    txtLAWBNDTYP_->setMaximumWidth(
        txtLAWBNDTYP_->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 12);
    txtLAWBNDSEQ_->setObjectName(QStringLiteral("txtLAWBNDSEQ"));
    txtLAWBNDSEQ_->setDatatype(AlphaMericBox::Digits);
    // Six digits keep a typed sequence at 999999 or below, well inside the qint32 that
    // BondSequence casts to.
    txtLAWBNDSEQ_->setMaxlength(6);
    cboBNDNAM_->setObjectName(QStringLiteral("cboBNDNAM"));
    cboBNDNAM_->setMaxLength(35);
    lblBNDDAT_->setObjectName(QStringLiteral("lblBNDDAT"));
    lblBNDBAL_->setObjectName(QStringLiteral("lblBNDBAL"));
    lblBNDBAL_->setAlignment(1);
    cmdPayDown_->setObjectName(QStringLiteral("cmdPayDown"));

    auto* grid = new QGridLayout(this);
    auto* accountLabel = new QLabel(QStringLiteral("Account &no.:"), this);
    accountLabel->setBuddy(cboLAWBNDYER_);
    auto* account = new QHBoxLayout;
    account->addWidget(cboLAWBNDYER_);
    account->addWidget(txtLAWBNDTYP_);
    account->addWidget(txtLAWBNDSEQ_);
    account->addStretch();
    grid->addWidget(accountLabel, 0, 0);
    grid->addLayout(account, 0, 1, 1, 3);
    auto* payorLabel = new QLabel(QStringLiteral("Payor:"), this);
    payorLabel->setBuddy(cboBNDNAM_);
    grid->addWidget(payorLabel, 1, 0);
    grid->addWidget(cboBNDNAM_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Date:"), this), 2, 0);
    grid->addWidget(lblBNDDAT_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Balance:"), this), 2, 2);
    grid->addWidget(lblBNDBAL_, 2, 3);
    grid->addWidget(cmdPayDown_, 3, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setTabOrder(cboLAWBNDYER_, txtLAWBNDTYP_);
    setTabOrder(txtLAWBNDTYP_, txtLAWBNDSEQ_);
    setTabOrder(txtLAWBNDSEQ_, cboBNDNAM_);
    setTabOrder(cboBNDNAM_, cmdPayDown_);

    // The handlers are connected after the entries have been set up, so nothing raised by the
    // settings above reaches them.
    connect(cboLAWBNDYER_, &Year::Change, this, &PayDownFrame::cboLAWBNDYER_Change);
    connect(cboLAWBNDYER_, &Year::Validate, this, &PayDownFrame::cboLAWBNDYER_Validate);
    connect(txtLAWBNDSEQ_, &AlphaMericBox::Change, this, &PayDownFrame::txtLAWBNDSEQ_Change);
    connect(txtLAWBNDSEQ_, &AlphaMericBox::Validate, this, &PayDownFrame::txtLAWBNDSEQ_Validate);
    connect(cboBNDNAM_, &ComboBox::ItemSelected, this, &PayDownFrame::cboBNDNAM_ItemSelected);
    connect(cmdPayDown_, &QPushButton::clicked, this, &PayDownFrame::cmdPayDown_Click);
    lblBNDBAL_->setCaption(FormatCurrency(0));
}

PayDownFrame::~PayDownFrame() = default;

void PayDownFrame::setPaymentService(clsAS400Query* adoPAYMNT) {
    adoPAYMNT_ = adoPAYMNT;
}

// The window's service wins whenever there is one. Otherwise a private one is created on first use
// and kept; as a child of the frame it is deleted with it. The window's pointer is a QPointer, so
// a destroyed service reads as null here and the private one takes over.
clsAS400Query& PayDownFrame::payments() {
    if (adoPAYMNT_)
        return *adoPAYMNT_;
    if (!ownPAYMNT_)
        ownPAYMNT_ = new clsAS400Query(this);
    return *ownPAYMNT_;
}

qint16 PayDownFrame::BondYear() const {
    return cboLAWBNDYER_->Value();
}

QString PayDownFrame::BondType() const {
    return txtLAWBNDTYP_->text();
}

qint32 PayDownFrame::BondSequence() const {
    return static_cast<qint32>(txtLAWBNDSEQ_->Value());
}

void PayDownFrame::setBond(qint16 year, const QString& type, qint32 sequence) {
    // The year has to go first, because its Change handler overwrites the type. For 2015, "AB", 12
    // the handler puts "NS" in the type entry and the next line replaces it with "AB"; in the
    // reverse order "AB" would be lost.
    cboLAWBNDYER_->setValue(year);
    txtLAWBNDTYP_->setText(type);
    txtLAWBNDSEQ_->setValue(sequence);
}

QString PayDownFrame::FormatCurrency(double amount) {
    // The system's currency form; a system without a locale (C) has none, and the court's
    // figures are dollars (the payor list writes them with "$").
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(amount);
    return locale.toCurrencyString(amount);
}

void PayDownFrame::SetStatementText(clsAS400Query& service, const QString& text) {
    if (service.SQL() != text)
        service.setSQL(text);
}

double PayDownFrame::GetBondBalance(clsAS400Query& service, qint16 year, const QString& type,
                                    qint32 sequence, bool* found) {
    if (found)
        *found = false;
    if (!accountIsComplete(year, type, sequence))
        return 0;
    SetStatementText(service, PayDownStatements::Balance());
    // The statement text is left empty here because SetStatementText has just given it to the
    // service; only the parameters change from account to account.
    service.Execute(QString(), accountParams(year, type, sequence));
    if (service.EOF())
        return 0;
    const QVariant total = service.FieldValue(QStringLiteral("PAYTOT"));
    // A row with a null total counts as no pending deposit, so found stays false. A real total of
    // 0 sets found to true, which is how a caller tells the two zeros apart.
    if (total.isNull() || !total.isValid())
        return 0;
    if (found)
        *found = true;
    // Currency: to the cent.
    return qRound64(total.toDouble() * 100.0) / 100.0;
}

bool PayDownFrame::FindLatestDeposit(clsAS400Query& service, qint16 year, const QString& type,
                                     qint32 sequence) {
    if (!accountIsComplete(year, type, sequence))
        return false;
    SetStatementText(service, PayDownStatements::LatestDeposit());
    service.Execute(QString(), accountParams(year, type, sequence));
    // The query is left open on purpose so that the caller can read the row. Whoever gets true
    // should copy the fields before running anything else on this service.
    return !service.EOF();
}

qint32 PayDownFrame::CountBondHolders(clsAS400Query& service, qint16 year, const QString& type,
                                      qint32 sequence) {
    // Unlike the two lookups above, this one does not test the account for completeness: the
    // values are bound as they are given.
    service.Execute(PayDownStatements::BondAccountHolders(), accountParams(year, type, sequence));
    return service.FieldValue(QStringLiteral("RCDCNT")).toInt();
}

void PayDownFrame::PrepareLookups() {
    cboBNDNAM_->setSetting(QStringLiteral("recordsource"), PayDownStatements::PayorLookupSource());
    // The lists below are parallel, eleven tab-separated entries each, counted from 0. Adding or
    // moving a column means changing all of them, and also the index 10 (PAYNAM) used for the data
    // and display fields. cboBNDNAM_ItemSelected reads PAYYER, PAYTYP and PAYSEQ by name, so those
    // must stay in the list.
    cboBNDNAM_->setSetting(QStringLiteral("keyitems"),
                           QStringLiteral("PAYYER\tPAYTYP\tPAYSEQ\tPAYLTP\tPAYLIT\tPAYTRN\tPAYNUM\t"
                                          "PAYPDT\tPAYRNO\tPAYTOT\tPAYNAM"));
    cboBNDNAM_->setSetting(QStringLiteral("headercaptions"),
                           QStringLiteral("Year\t\t\t\t\t\t\tDate\tReceipt\tTotal\tName"));
    cboBNDNAM_->setSetting(QStringLiteral("alignmentitems"),
                           QStringLiteral("0\t0\t0\t0\t0\t0\t0\t2\t2\t2\t0"));
    cboBNDNAM_->setSetting(QStringLiteral("widthitems"),
                           QStringLiteral("0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"));
    cboBNDNAM_->setSetting(QStringLiteral("datafield"), 10);
    cboBNDNAM_->setSetting(QStringLiteral("datafieldtodisplay"), 10);
    // The list shows the payor's name, and one payor can have several deposits, so equal names
    // must be kept.
    cboBNDNAM_->setSetting(QStringLiteral("allowduplicates"), QStringLiteral("True"));
}

void PayDownFrame::RefreshBondAccount() {
    // Clearing comes first, so an account that is incomplete or has no pending deposit does not
    // keep the figures of the one shown before.
    lblBNDBAL_->setCaption(FormatCurrency(0));
    lblBNDDAT_->setCaption(QString());
    cboBNDNAM_->setText(QString());
    clsAS400Query& service = payments();
    const qint16 year = BondYear();
    const QString type = BondType();
    const qint32 sequence = BondSequence();
    if (!FindLatestDeposit(service, year, type, sequence))
        return;
    // Date and payor are copied before the query is closed, because GetBondBalance runs its own
    // statement on the same service.
    const qint32 paid = service.FieldValue(QStringLiteral("PAYPDT")).toInt();
    const QString payor = service.FieldValue(QStringLiteral("PAYNAM")).toString();
    service.CloseQuery();
    // PAYPDT holds the date as a number in year, month, day order: 20240315 is read as 2024/03/15
    // and shown as 03/15/2024.
    lblBNDDAT_->setCaption(
        NumberToDate(paid, QStringLiteral("####/##/##"), QStringLiteral("MM/dd/yyyy")).toString());
    cboBNDNAM_->setText(payor);
    lblBNDBAL_->setCaption(FormatCurrency(GetBondBalance(service, year, type, sequence)));
    service.CloseQuery();
    DisableBondFields();
}

// Nothing in this class enables these entries again, so the lock lasts as long as the frame unless
// its owner lifts it.
void PayDownFrame::DisableBondFields() {
    cboLAWBNDYER_->setEnabled(false);
    txtLAWBNDSEQ_->setEnabled(false);
    cboBNDNAM_->setEnabled(false);
}

void PayDownFrame::cboLAWBNDYER_Change() {
    emit Changed();
    // With the lower limit of 2013, a year of 2013 or later sets the type to "NS", while 2012 or 0
    // empties it. This also runs when code sets the year.
    txtLAWBNDTYP_->setText(cboLAWBNDYER_->Value() >= cboLAWBNDYER_->MinYear() ? QStringLiteral("NS")
                                                                              : QString());
}

void PayDownFrame::cboLAWBNDYER_Validate(bool& Cancel) {
    Q_UNUSED(Cancel);
    RefreshBondAccount();
}

void PayDownFrame::txtLAWBNDSEQ_Change() {
    emit Changed();
}

void PayDownFrame::txtLAWBNDSEQ_Validate(bool& Cancel) {
    Q_UNUSED(Cancel);
    RefreshBondAccount();
}

void PayDownFrame::cboBNDNAM_ItemSelected() {
    const LookupItem row = cboBNDNAM_->SelectedItem();
    if (row.isEmpty())
        return;
    // Year before type again, since the year's handler rewrites the type. The row was copied at
    // the start, so RefreshBondAccount may clear the payor text without losing it.
    cboLAWBNDYER_->setValue(static_cast<qint16>(row.value(QStringLiteral("PAYYER")).toInt()));
    txtLAWBNDTYP_->setText(row.text(QStringLiteral("PAYTYP")));
    txtLAWBNDSEQ_->setValue(row.value(QStringLiteral("PAYSEQ")).toInt());
    RefreshBondAccount();
}

void PayDownFrame::cmdPayDown_Click() {
    // The window's own pointer is the hourglass while the deposit is taken; the receipt dialog is
    // a window of its own and keeps the normal one.
    const WindowHourglass hourglass(window());
    std::unique_ptr<PayDownReceipt> receipt = PayDownReceipt::create(window());
    // Both sources are optional, and calling an empty std::function would throw, hence the tests.
    // An empty firm falls through to the attorney's name.
    QString payor = firmText_ ? firmText_() : QString();
    if (payor.isEmpty() && nameText_)
        payor = nameText_();
    double amount = 0;
    bool flag = false;
    QString litigantType = QStringLiteral("P");
    qint16 litigantNumber = 1;
    // A disabled year entry is the mark that RefreshBondAccount found a deposit and locked the
    // account.
    if (!cboLAWBNDYER_->isEnabled()) {
        // The account shown has a pending deposit: a further deposit on it, nothing written back.
        qint16 year = BondYear();
        QString type = BondType();
        qint32 sequence = BondSequence();
        receipt->AddPayDown(year, type, sequence, litigantType, litigantNumber, userID_, amount,
                            payor, flag);
    } else {
        qint16 year = 0;
        QString type = QStringLiteral("NS");
        qint32 sequence = 0;
        receipt->AddPayDown(year, type, sequence, litigantType, litigantNumber, userID_, amount,
                            payor, flag);
        // The amount starts at 0 and stays there when no deposit is taken, in which case the
        // entries keep what the user had typed. Otherwise the account that came back is shown,
        // year first.
        if (amount > 0) {
            cboLAWBNDYER_->setValue(year);
            txtLAWBNDTYP_->setText(type);
            txtLAWBNDSEQ_->setValue(sequence);
        }
    }
    receipt.reset();
    // Reads the account again from the database, so a new deposit shows up in the balance and
    // locks the entries.
    RefreshBondAccount();
}

}  // namespace zanto
