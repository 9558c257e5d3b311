#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "core/editor/AttorneyAddress.h"
#include "data/clsAS400Query.h"
#include "editor/AttorneyEntries.h"
#include "ui/forms/SuiteForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanto {

class AddressDeletion;
class AlphaMericBox;
class AttorneyFieldInput;
class AttorneySave;
class AttorneyValidation;
class CheckBox;
class Combo;
class ComboBox;
class DataLabel;
class DatePicker;
class MailSlot;
class PayDownFrame;
class PhoneNumber;
class SSN;
class ZipCode;

// The attorney editor: one address of one attorney (a LAWADR row, keyed by registration number
// and address number) added ("*ADD"), changed ("*UPDATE") or only looked at ("*VIEW").
//
// The caller sets AttorneyRegis, AttorneyAddressNo or AttorneyName, UserID and EditMode, then
// ParentHandle, whose first setting loads the window: the user's security row, the lookup lists,
// the record. An add for a registration number already on file opens its first address for
// update. After the window has closed, AttorneyRegis and AttorneyName hold the last record saved
// (or what was handed in).
//
// Its life cycle is the suite windows' (SuiteForm). The "changed" flag is the Enabled state of
// Save: every closing path (Save, Cancel, Escape, the close box, the unload timer, a deletion)
// asks "Discard changes?" while it is enabled. A database error is shown and closes the window
// once the box is answered (through that question); so does a record that is no longer there,
// without a message. A save or deletion that finds the court database busy (its transaction or a
// lock refused) or its connection lost writes nothing and keeps the window with its entries and
// Save offered again (SuiteForm). In view mode nothing can be saved: Save stays disabled
// whatever is touched. The window opens where it was last closed.
class frmEdit : public SuiteForm {
    Q_OBJECT
    Q_PROPERTY(qint32 AttorneyRegis READ AttorneyRegis WRITE setAttorneyRegis)
    Q_PROPERTY(qint16 AttorneyAddressNo READ AttorneyAddressNo WRITE setAttorneyAddressNo)
    Q_PROPERTY(QString AttorneyName READ AttorneyName WRITE setAttorneyName)
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
    Q_PROPERTY(QString EditMode READ EditMode WRITE setEditMode)

public:
    static const char* const kAdd;     // "*ADD"
    static const char* const kUpdate;  // "*UPDATE"
    static const char* const kView;    // "*VIEW"

    explicit frmEdit(QWidget* parent = nullptr);
    ~frmEdit() override;

    // Inputs (and, after a save, outputs).
    qint32 AttorneyRegis() const { return attorneyRegis_; }
    void setAttorneyRegis(qint32 regis) { attorneyRegis_ = regis; }
    qint16 AttorneyAddressNo() const { return attorneyAddressNo_; }
    void setAttorneyAddressNo(qint16 number) { attorneyAddressNo_ = number; }
    QString AttorneyName() const { return attorneyName_; }
    void setAttorneyName(const QString& name) { attorneyName_ = name; }
    QString UserID() const { return userID_; }
    void setUserID(const QString& userID);
    QString EditMode() const { return editMode_; }
    void setEditMode(const QString& mode) { editMode_ = mode; }

    // Looks the address up on adoLAWADR, which stays on the row found. AddressNo 0 finds the
    // registration number's first address (as the database returns them) and sets AddressNo to
    // its number.
    void FindAddress(qint32 Regis, qint16& AddressNo, bool& Found);
    // Shows the address (AttorneyRegis, AttorneyAddressNo); one that is not there closes the
    // window at the unload timer's first tick.
    void LoadRecord();
    // A progress text in place of the Save button, painted at once.
    void ShowStatus(const QString& Text);
    // Takes the progress text away and shows Save again (after a save that did not happen).
    void ClearStatus();
    // Locks the pay-down account entries (year, sequence, payor search).
    void DisableBondFields();
    // Readies the state and electronic-service lists and the payor search.
    void PrepareLookups();

    // Validates the screen and writes it; true when it was written.
    bool SaveRecord();
    // The screen as the save writes it (values 1 to 22 and the window values).
    AttorneyAddress ScreenRecord() const;
    // Closes the window through the closing question (Form_QueryUnload may keep it open).
    void Unload();
    // Marks the record changed (enables Save), except in view mode.
    void MarkChanged();

    // Values as loaded (empty or 0 for a new record).
    qint16 LoadedBondYear() const { return loadedBondYear_; }
    QString LoadedBondType() const { return loadedBondType_; }
    qint32 LoadedBondSeq() const { return loadedBondSeq_; }
    QString LoadedFirm() const { return loadedFirm_; }
    QString LoadedEmail() const { return loadedEmail_; }

    bool NameFormatOverridden() const;

    // The controls, named as on the screen.
    AlphaMericBox* txtLAWRGS() const { return txtLAWRGS_; }
    AlphaMericBox* txtNEWLAWRGS() const { return txtNEWLAWRGS_; }
    AlphaMericBox* txtLAWNAM() const { return txtLAWNAM_; }
    AlphaMericBox* txtLAWFRM() const { return txtLAWFRM_; }
    AlphaMericBox* txtLAWST1() const { return txtLAWST1_; }
    AlphaMericBox* txtLAWST2() const { return txtLAWST2_; }
    Combo* cboLAWCTY() const { return cboLAWCTY_; }
    Combo* cboLAWSTA() const { return cboLAWSTA_; }
    ZipCode* zipLAWZIP() const { return zipLAWZIP_; }
    AlphaMericBox* txtLAWFEN1() const { return txtLAWFEN1_; }
    AlphaMericBox* txtLAWFEN2() const { return txtLAWFEN2_; }
    SSN* ssnLAWSSN() const { return ssnLAWSSN_; }
    AlphaMericBox* txtLAWFID() const { return txtLAWFID_; }
    PhoneNumber* txtLAWPHN() const { return txtLAWPHN_; }
    PhoneNumber* txtLAWFAX() const { return txtLAWFAX_; }
    PhoneNumber* txtLAWCEL() const { return txtLAWCEL_; }
    QLineEdit* txtLAWEML() const { return txtLAWEML_; }
    QPushButton* cmdSendMail() const { return cmdSendMail_; }
    ComboBox* cboLAWSRV() const { return cboLAWSRV_; }
    CheckBox* chkLAWACT() const { return chkLAWACT_; }
    DatePicker* dtpLAWADT() const { return dtpLAWADT_; }
    DataLabel* lblLAWUSR() const { return lblLAWUSR_; }
    DataLabel* lblLAWUDT() const { return lblLAWUDT_; }
    PayDownFrame* framPayDown() const { return framPayDown_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdDelete() const { return cmdDelete_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QLabel* lblStatus() const { return lblStatus_; }
    MailSlot* mailslot() const { return mailslot_; }

    // The service objects (null before load and after unload).
    clsAS400Query* adoLAWADR() const { return adoLAWADR_; }
    clsAS400Query* adoMASTER() const { return adoMASTER_; }
    clsAS400Query* adoPAYMNT() const { return adoPAYMNT_; }
    clsAS400Query* adoARYSEC() const { return adoARYSEC_; }

protected:
    void Form_Load() override;
    void parentHandleChanged(qint32 handle) override;

private:
    void buildScreen();
    // The narrow view the editor's units get of the window.
    AttorneyEntries entries();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void takeSaved(qint32 regis, const QString& name, qint16 number);

    AlphaMericBox* txtLAWRGS_;
    AlphaMericBox* txtNEWLAWRGS_;
    AlphaMericBox* txtLAWNAM_;
    AlphaMericBox* txtLAWFRM_;
    AlphaMericBox* txtLAWST1_;
    AlphaMericBox* txtLAWST2_;
    Combo* cboLAWCTY_;
    Combo* cboLAWSTA_;
    ZipCode* zipLAWZIP_;
    AlphaMericBox* txtLAWFEN1_;
    AlphaMericBox* txtLAWFEN2_;
    SSN* ssnLAWSSN_;
    AlphaMericBox* txtLAWFID_;
    PhoneNumber* txtLAWPHN_;
    PhoneNumber* txtLAWFAX_;
    PhoneNumber* txtLAWCEL_;
    QLineEdit* txtLAWEML_;
    QPushButton* cmdSendMail_;
    ComboBox* cboLAWSRV_;
    CheckBox* chkLAWACT_;
    DatePicker* dtpLAWADT_;
    DataLabel* lblLAWUSR_;
    DataLabel* lblLAWUDT_;
    PayDownFrame* framPayDown_;
    QPushButton* cmdSave_;
    QPushButton* cmdDelete_;
    QPushButton* cmdCancel_;
    QLabel* lblStatus_;
    MailSlot* mailslot_;

    // Made at load, released at unload.
    QPointer<clsAS400Query> adoLAWADR_;
    QPointer<clsAS400Query> adoMASTER_;
    QPointer<clsAS400Query> adoPAYMNT_;
    QPointer<clsAS400Query> adoARYSEC_;

    std::unique_ptr<AttorneyValidation> validation_;
    std::unique_ptr<AttorneyFieldInput> fieldInput_;
    AttorneySave* save_ = nullptr;
    AddressDeletion* deletion_ = nullptr;

    qint32 attorneyRegis_ = 0;
    qint16 attorneyAddressNo_ = 0;
    QString attorneyName_;
    QString userID_;
    QString editMode_;

    qint16 loadedBondYear_ = 0;
    QString loadedBondType_;
    qint32 loadedBondSeq_ = 0;
    QString loadedFirm_;
    QString loadedEmail_;
};

}  // namespace zanto
