#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

namespace zanto {

class AlphaMericBox;
class ComboBox;
class DataLabel;
class Year;
class clsAS400Query;

// The editor's frame "EFiling Pay-Down Account": the attorney's pay-down bond account (a case
// key year, "NS", sequence, "P", 1 in PAYMNT), its payor, the date of its latest pending deposit
// and its balance; a payor search that fills the account; "Add Pay-Down", which takes a deposit
// through the suite's receipting component (PayDownReceipt).
//
// The frame runs its PAYMNT statements on the window's adoPAYMNT (setPaymentService), so a
// database error reaches the window's handler as every other does. Every entry the user changes
// raises Changed (the window enables Save).
class PayDownFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit PayDownFrame(QWidget* parent = nullptr);
    ~PayDownFrame() override;

    // The window's service object for PAYMNT. Without one the frame uses one of its own.
    void setPaymentService(clsAS400Query* adoPAYMNT);
    // Stamped on a deposit.
    void setUserID(const QString& userID) { userID_ = userID; }
    QString UserID() const { return userID_; }
    // Where the payor name of a deposit comes from: the firm, else the attorney's name.
    void setPayorSources(std::function<QString()> firm, std::function<QString()> name) {
        firmText_ = std::move(firm);
        nameText_ = std::move(name);
    }

    // The controls, named as on the screen.
    Year* cboLAWBNDYER() const { return cboLAWBNDYER_; }
    QLineEdit* txtLAWBNDTYP() const { return txtLAWBNDTYP_; }
    AlphaMericBox* txtLAWBNDSEQ() const { return txtLAWBNDSEQ_; }
    ComboBox* cboBNDNAM() const { return cboBNDNAM_; }
    DataLabel* lblBNDDAT() const { return lblBNDDAT_; }
    DataLabel* lblBNDBAL() const { return lblBNDBAL_; }
    QPushButton* cmdPayDown() const { return cmdPayDown_; }
    clsAS400Query* adoPAYMNT() const { return adoPAYMNT_; }

    // The account on the screen, as the save and the validation read it.
    qint16 BondYear() const;
    QString BondType() const;
    qint32 BondSequence() const;
    // Shows an account (a loaded row; 0, "", 0 clears it, as the firm-change rule does). The
    // entries' Change handlers run as for typing.
    void setBond(qint16 year, const QString& type, qint32 sequence);

    // Readies the payor lookup (its record source and columns). The window's state and service
    // lookups are the window's.
    void PrepareLookups();
    // Shows balance 0, no date and no payor; then, when the account's latest deposit is
    // pending, its date, payor and the balance, and locks the account entries.
    void RefreshBondAccount();
    // Locks the year, the sequence and the payor search.
    void DisableBondFields();

    // "Add Pay-Down".
    void cmdPayDown_Click();

    // Routines of the bond account, each on the service given; the litigant type "P" and number
    // 1 are fixed.
    //
    // The sum of the pending deposits; found is false when there is none (or the account is
    // incomplete: no type, year or sequence below 1).
    static double GetBondBalance(clsAS400Query& service, qint16 year, const QString& type,
                                 qint32 sequence, bool* found = nullptr);
    // Whether the account's latest deposit is pending; the row (PAYNAM, PAYPDT, PAYTOT, PAYRNO)
    // stays current on the service.
    static bool FindLatestDeposit(clsAS400Query& service, qint16 year, const QString& type,
                                  qint32 sequence);
    // How many registration numbers have an address carrying the account.
    static qint32 CountBondHolders(clsAS400Query& service, qint16 year, const QString& type,
                                   qint32 sequence);
    // Gives the service the statement only when it holds another one.
    static void SetStatementText(clsAS400Query& service, const QString& text);
    // An amount as the balance label shows it (the system's currency form).
    static QString FormatCurrency(double amount);

signals:
    // The user (or code) changed the year or the sequence: the window enables Save.
    void Changed();

private:
    void cboLAWBNDYER_Change();
    void cboLAWBNDYER_Validate(bool& Cancel);
    void txtLAWBNDSEQ_Change();
    void txtLAWBNDSEQ_Validate(bool& Cancel);
    void cboBNDNAM_ItemSelected();
    clsAS400Query& payments();

    Year* cboLAWBNDYER_;
    QLineEdit* txtLAWBNDTYP_;
    AlphaMericBox* txtLAWBNDSEQ_;
    ComboBox* cboBNDNAM_;
    DataLabel* lblBNDDAT_;
    DataLabel* lblBNDBAL_;
    QPushButton* cmdPayDown_;
    QPointer<clsAS400Query> adoPAYMNT_;
    clsAS400Query* ownPAYMNT_ = nullptr;
    QString userID_;
    std::function<QString()> firmText_;
    std::function<QString()> nameText_;
};

}  // namespace zanto
