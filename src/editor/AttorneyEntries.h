#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace zanto {

class AlphaMericBox;
class CheckBox;
class Combo;
class ComboBox;
class DatePicker;
class PayDownFrame;
class PhoneNumber;
class SSN;
class ZipCode;
class clsAS400Query;

// What the attorney editor's units (its rules, its field input) see of the window: the entries
// they read, correct and watch, and the few answers of the window itself they need. The window
// fills it in once; a unit names what it uses instead of reaching into the whole window.
struct AttorneyEntries {
    QWidget* window = nullptr;  // owns the units' boxes

    AlphaMericBox* txtLAWRGS = nullptr;
    AlphaMericBox* txtLAWNAM = nullptr;
    AlphaMericBox* txtLAWFRM = nullptr;
    AlphaMericBox* txtLAWST1 = nullptr;
    AlphaMericBox* txtLAWST2 = nullptr;
    Combo* cboLAWCTY = nullptr;
    Combo* cboLAWSTA = nullptr;
    ZipCode* zipLAWZIP = nullptr;
    AlphaMericBox* txtLAWFEN1 = nullptr;
    AlphaMericBox* txtLAWFEN2 = nullptr;
    SSN* ssnLAWSSN = nullptr;
    AlphaMericBox* txtLAWFID = nullptr;
    PhoneNumber* txtLAWPHN = nullptr;
    PhoneNumber* txtLAWFAX = nullptr;
    PhoneNumber* txtLAWCEL = nullptr;
    QLineEdit* txtLAWEML = nullptr;
    QPushButton* cmdSendMail = nullptr;
    ComboBox* cboLAWSRV = nullptr;
    CheckBox* chkLAWACT = nullptr;
    DatePicker* dtpLAWADT = nullptr;
    PayDownFrame* framPayDown = nullptr;

    // The window's answers.
    std::function<bool()> adding;       // the window adds an attorney ("*ADD")
    std::function<void()> markChanged;  // an entry changed: Save is offered
    std::function<void(qint32 regis, qint16& number, bool& found)> findAddress;
    std::function<clsAS400Query*()> addressService;  // null once the window has unloaded
    std::function<clsAS400Query*()> paymentService;  // null once the window has unloaded
    // The record as loaded (empty or 0 for a new one).
    std::function<QString()> loadedFirm;
    std::function<QString()> loadedEmail;
    std::function<qint16()> loadedBondYear;
    std::function<qint32()> loadedBondSeq;
};

}  // namespace zanto
