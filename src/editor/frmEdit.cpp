/*
 * Runs the editor window for one address of an attorney: builds the screen, loads or presets the
 * entries, and saves or deletes. The constructor creates the controls and hands them to helpers
 * for validation, field input, saving and deletion. Mode, registration, name and address number
 * must be in place before Form_Load, which creates the database services and branches on the mode.
 * Saving validates the entries, which may correct them, then copies them into a record for
 * AttorneySave. The loaded values are kept beside the entries so that later checks can see what
 * changed.
 */
#include "frmEdit.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "core/editor/AddressLoadStatements.h"
#include "core/lookup/ZipStatements.h"
#include "core/security/SecurityStatements.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/clsAS400Query.h"
#include "editor/AddressDeletion.h"
#include "editor/AttorneyFieldInput.h"
#include "editor/AttorneySave.h"
#include "editor/AttorneyValidation.h"
#include "editor/PayDownFrame.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/PhoneNumber.h"
#include "ui/controls/SSN.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/FormSupport.h"

namespace zanto {

// Modes are compared by their text. Form_Load treats any text other than *UPDATE and *VIEW as
// adding, whereas the adding function in entries() answers true only for *ADD, so a mode should be
// one of these three.
const char* const frmEdit::kAdd = "*ADD";
const char* const frmEdit::kUpdate = "*UPDATE";
const char* const frmEdit::kView = "*VIEW";

namespace {

// Fixed-width codes come back blank-padded from some engines.
QString trimRight(QString text) {
    // Only blanks at the end go, so "Y   " compares equal to "Y"; leading blanks are kept, which
    // trimmed() would not do.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Every entry holds as much as its column does.
int columnLength(const char* column) {
    // The length is asked for while the window is being built, so the dialect in force at that
    // moment decides it for the life of the window.
    return Schema::maximumLength(QLatin1String(column), Database::dialect());
}

// A width that shows chars characters of upper-case text as names and addresses are written
// (the average of capitals, digits, blanks and commas), plus the entry's frame.
int widthFor(const QWidget* w, int chars) {
    // The sample has 39 characters. If it measures 312 pixels, the average is 8, and an entry for
    // 35 characters becomes 280 + 14 = 294 pixels wide. The result is rounded up so the last
    // character is not cut.
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789, ");
    const double average =
        double(w->fontMetrics().horizontalAdvance(sample)) / double(sample.size());
    return qCeil(average * chars) + 14;
}

AlphaMericBox* textEntry(QWidget* parent, const char* name, int maxLength, bool upperCase) {
    auto* box = new AlphaMericBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxlength(maxLength);
    if (upperCase)
        box->setCasetype(AlphaMericBox::UpperCase);
    return box;
}

// Takes digits only and has a fixed width with room for one more character than can be typed, so a
// nine-digit number is laid out as ten.
AlphaMericBox* numberEntry(QWidget* parent, const char* name, int maxLength) {
    auto* box = new AlphaMericBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxlength(maxLength);
    box->setDatatype(AlphaMericBox::Digits);
    box->setFixedWidth(widthFor(box, maxLength + 1));
    return box;
}

// The buddy makes the letter marked with & in the text a shortcut that moves the focus to the
// entry, as labels cannot take it themselves.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A stored change date (MMddyyyy as a number) laid into "00/00/0000".
QString changeDateText(qint64 number) {
    // Padding to eight digits restores the leading zero a number loses: 1052024 becomes 01052024
    // and then 01/05/2024. A record without a change date (0) shows 00/00/0000.
    const QString d = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    return d.left(d.size() - 6) + QLatin1Char('/') + d.mid(d.size() - 6, 2) + QLatin1Char('/') +
           d.right(4);
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Qt makes push buttons in a dialog auto-default, so Enter in an entry could press one; this
    // keeps it from pressing this button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmEdit::frmEdit(QWidget* parent) : SuiteForm(parent) {
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Edit Attorney"));
    // Has to run before entries() and the helper set-up below, which copy the control pointers it
    // creates.
    buildScreen();
    const AttorneyEntries units = entries();
    validation_ = std::make_unique<AttorneyValidation>(units);
    fieldInput_ = std::make_unique<AttorneyFieldInput>(units);

    save_ = new AttorneySave(this, this);
    save_->setMailSlot(mailslot_);
    save_->setSaveButton(cmdSave_);
    save_->setStatusFunction([this](const QString& text) { ShowStatus(text); });
    deletion_ = new AddressDeletion(this, cmdDelete_, save_, this);
    // Deletion gets functions rather than values, so the rules and the record are evaluated when
    // the user deletes, against what the screen holds then.
    deletion_->setRecordIsInvalid([this] { return validation_->RecordIsInvalid(); });
    deletion_->setScreenRecord([this] { return ScreenRecord(); });

    connect(cmdSave_, &QPushButton::clicked, this, &frmEdit::cmdSave_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmEdit::cmdCancel_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmEdit::cmdDelete_Click);
    // Changed is raised when code sets the year as well as when the user does, so loading an
    // account can enable Save; Form_Load settles the button's state at its end.
    connect(framPayDown_, &PayDownFrame::Changed, this, &frmEdit::MarkChanged);
    framPayDown_->setPayorSources([this] { return txtLAWFRM_->Text(); },
                                  [this] { return txtLAWNAM_->Text(); });
    setDiscardButton(cmdSave_);
    rememberPosition(true);
}

frmEdit::~frmEdit() {
    // The entries are destroyed after the window's own parts: nothing they raise on the way out
    // may reach the window's handlers.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Released explicitly, while the entries it works on still exist; as child widgets they are
    // deleted later, by the base class.
    fieldInput_.reset();
}

// ---------------------------------------------------------------------------------------------
// The screen

void frmEdit::buildScreen() {
    // Registration
    auto* fraRegis = new QGroupBox(QStringLiteral("ARDC Registration No."), this);
    fraRegis->setObjectName(QStringLiteral("fraRegis"));
    // Nine digits at most, so a typed number always fits the qint32 that ScreenRecord casts it to.
    txtLAWRGS_ = numberEntry(fraRegis, "txtLAWRGS", 9);
    txtNEWLAWRGS_ = numberEntry(fraRegis, "txtNEWLAWRGS", 9);
    txtNEWLAWRGS_->setEnabled(false);
    {
        auto* row = new QHBoxLayout(fraRegis);
        row->addWidget(caption(QStringLiteral("Registration:"), txtLAWRGS_, fraRegis));
        row->addWidget(txtLAWRGS_);
        row->addSpacing(24);
        row->addWidget(caption(QStringLiteral("New regis. no.:"), txtNEWLAWRGS_, fraRegis));
        row->addWidget(txtNEWLAWRGS_);
        row->addStretch();
    }

    // Name and address
    auto* fraAddress = new QGroupBox(QStringLiteral("Name and Address"), this);
    fraAddress->setObjectName(QStringLiteral("fraAddress"));
    txtLAWNAM_ = textEntry(fraAddress, "txtLAWNAM", columnLength("LAWNAM"), true);
    txtLAWFRM_ = textEntry(fraAddress, "txtLAWFRM", columnLength("LAWFRM"), true);
    txtLAWST1_ = textEntry(fraAddress, "txtLAWST1", columnLength("LAWST1"), true);
    txtLAWST2_ = textEntry(fraAddress, "txtLAWST2", columnLength("LAWST2"), true);
    for (AlphaMericBox* box : {txtLAWNAM_, txtLAWFRM_})
        box->setMinimumWidth(widthFor(box, 35));
    for (AlphaMericBox* box : {txtLAWST1_, txtLAWST2_})
        box->setMinimumWidth(widthFor(box, 30));

    cboLAWCTY_ = new Combo(fraAddress);
    cboLAWCTY_->setObjectName(QStringLiteral("cboLAWCTY"));
    cboLAWCTY_->setMaxLength(columnLength("LAWCTY"));
    // The same city can be listed with several zips, so rows with equal names must be kept.
    cboLAWCTY_->setAllowDuplicates(true);
    cboLAWCTY_->setKeyItems(QStringLiteral("Col1|Col2|Col3"));
    cboLAWCTY_->setHeaderCaptions(QStringLiteral("City\tState\tZip"));
    // Only the third column has a format: a zip held as a number gets its leading zeros back, 1001
    // being listed as 01001.
    cboLAWCTY_->setFormatItems(QStringLiteral("\t\t00000"));
    // Only the source is set here. PrepareLookups loads the state and service lists, not this one.
    cboLAWCTY_->setRecordSource(ZipStatements::CityLookupSource());
    cboLAWCTY_->setMinimumWidth(widthFor(cboLAWCTY_, 20) + 20);

    cboLAWSTA_ = new Combo(fraAddress);
    cboLAWSTA_->setObjectName(QStringLiteral("cboLAWSTA"));
    cboLAWSTA_->setMaxLength(columnLength("LAWSTA"));
    cboLAWSTA_->setDataType(1);
    cboLAWSTA_->setHeaderCaptions(QStringLiteral("Code\tState"));
    cboLAWSTA_->setRecordSource(AddressLoadStatements::StateListSource());
    cboLAWSTA_->setFixedWidth(widthFor(cboLAWSTA_, 3) + 24);

    zipLAWZIP_ = new ZipCode(fraAddress);
    zipLAWZIP_->setObjectName(QStringLiteral("zipLAWZIP"));
    zipLAWZIP_->setFixedWidth(widthFor(zipLAWZIP_, 11));

    // The number is split 2 + 7, and the same split is applied in LoadRecord and put together
    // again by setFein in ScreenRecord; the lengths must agree in all three places.
    txtLAWFEN1_ = numberEntry(fraAddress, "txtLAWFEN1", 2);
    txtLAWFEN2_ = numberEntry(fraAddress, "txtLAWFEN2", 7);
    ssnLAWSSN_ = new SSN(fraAddress);
    ssnLAWSSN_->setObjectName(QStringLiteral("ssnLAWSSN"));
    ssnLAWSSN_->setFixedWidth(widthFor(ssnLAWSSN_, 12));
    txtLAWFID_ = textEntry(fraAddress, "txtLAWFID", columnLength("LAWFID"), true);
    txtLAWFID_->setToolTip(
        QStringLiteral("For efiling, the ID assigned to an attonrey by his or her firm."));
    txtLAWFID_->setMinimumWidth(widthFor(txtLAWFID_, 24));
    {
        auto* grid = new QGridLayout(fraAddress);
        int r = 0;
        // The label's buddy is w even when a whole layout is placed in the row, so the shortcut of
        // "Cit&y:" reaches the city although state and zip share its line. The row counter is
        // captured by reference, so calls must be made in screen order.
        auto addRow = [&](const QString& text, QWidget* w, QLayout* l = nullptr) {
            grid->addWidget(caption(text, w, fraAddress), r, 0);
            if (l)
                grid->addLayout(l, r, 1);
            else
                grid->addWidget(w, r, 1);
            ++r;
        };
        addRow(QStringLiteral("&Attorney name:"), txtLAWNAM_);
        addRow(QStringLiteral("&Firm name:"), txtLAWFRM_);
        addRow(QStringLiteral("Street &1:"), txtLAWST1_);
        addRow(QStringLiteral("Street &2:"), txtLAWST2_);
        auto* city = new QHBoxLayout;
        city->addWidget(cboLAWCTY_, 1);
        city->addWidget(caption(QStringLiteral("S&tate:"), cboLAWSTA_, fraAddress));
        city->addWidget(cboLAWSTA_);
        city->addWidget(caption(QStringLiteral("&Zip:"), zipLAWZIP_, fraAddress));
        city->addWidget(zipLAWZIP_);
        addRow(QStringLiteral("Cit&y:"), cboLAWCTY_, city);
        auto* fein = new QHBoxLayout;
        fein->addWidget(txtLAWFEN1_);
        fein->addWidget(new QLabel(QStringLiteral("-"), fraAddress));
        fein->addWidget(txtLAWFEN2_);
        fein->addSpacing(24);
        fein->addWidget(caption(QStringLiteral("SSN:"), ssnLAWSSN_, fraAddress));
        fein->addWidget(ssnLAWSSN_);
        fein->addStretch();
        addRow(QStringLiteral("FEIN:"), txtLAWFEN1_, fein);
        auto* fid = new QHBoxLayout;
        fid->addWidget(txtLAWFID_);
        fid->addStretch();
        addRow(QStringLiteral("Group ID:"), txtLAWFID_, fid);
        grid->setColumnStretch(1, 1);
    }

    // Contact
    auto* fraContact = new QGroupBox(QStringLiteral("Contact"), this);
    fraContact->setObjectName(QStringLiteral("fraContact"));
    txtLAWPHN_ = new PhoneNumber(fraContact);
    txtLAWPHN_->setObjectName(QStringLiteral("txtLAWPHN"));
    txtLAWFAX_ = new PhoneNumber(fraContact);
    txtLAWFAX_->setObjectName(QStringLiteral("txtLAWFAX"));
    txtLAWCEL_ = new PhoneNumber(fraContact);
    txtLAWCEL_->setObjectName(QStringLiteral("txtLAWCEL"));
    for (PhoneNumber* phone : {txtLAWPHN_, txtLAWFAX_, txtLAWCEL_})
        phone->setFixedWidth(widthFor(phone, 14));
    // A plain line edit, unlike the entries above, so an address keeps the case in which it was
    // typed; its text is read with text() and not Text().
    txtLAWEML_ = new QLineEdit(fraContact);
    txtLAWEML_->setObjectName(QStringLiteral("txtLAWEML"));
    txtLAWEML_->setMaxLength(columnLength("LAWEML"));
    txtLAWEML_->setMinimumWidth(widthFor(txtLAWEML_, 32));
    cmdSendMail_ = button(QStringLiteral("Send Email"), "cmdSendMail", fraContact);
    cmdSendMail_->setToolTip(QStringLiteral("Send email to client."));
    cboLAWSRV_ = new ComboBox(fraContact);
    cboLAWSRV_->setObjectName(QStringLiteral("cboLAWSRV"));
    // The first column holds the code and stays hidden, the second is what the user sees.
    // DataValue therefore gives the code, which is what the record stores.
    cboLAWSRV_->setKeyItems(QStringLiteral("Col0|Col1"));
    cboLAWSRV_->setDataField(0);
    cboLAWSRV_->setDataFieldToDisplay(1);
    cboLAWSRV_->setHiddenItems(QStringLiteral("0"));
    cboLAWSRV_->setRecordSource(AddressLoadStatements::ServiceTypeListSource());
    // Starts disabled and is not enabled in this code; it is handed on to the helpers through
    // entries().
    cboLAWSRV_->setEnabled(false);
    {
        auto* grid = new QGridLayout(fraContact);
        grid->addWidget(caption(QStringLiteral("&Work phone:"), txtLAWPHN_, fraContact), 0, 0);
        grid->addWidget(txtLAWPHN_, 0, 1, Qt::AlignLeft);
        grid->addWidget(caption(QStringLiteral("&Fax:"), txtLAWFAX_, fraContact), 1, 0);
        grid->addWidget(txtLAWFAX_, 1, 1, Qt::AlignLeft);
        grid->addWidget(caption(QStringLiteral("Cell phone:"), txtLAWCEL_, fraContact), 2, 0);
        grid->addWidget(txtLAWCEL_, 2, 1, Qt::AlignLeft);
        grid->addWidget(caption(QStringLiteral("&Email address:"), txtLAWEML_, fraContact), 3, 0);
        auto* mail = new QHBoxLayout;
        mail->addWidget(txtLAWEML_, 1);
        mail->addWidget(cmdSendMail_);
        grid->addLayout(mail, 3, 1);
        grid->addWidget(caption(QStringLiteral("Electronic service:"), cboLAWSRV_, fraContact), 4,
                        0);
        grid->addWidget(cboLAWSRV_, 4, 1);
        grid->setColumnStretch(1, 1);
    }

    // Miscellaneous
    auto* fraMisc = new QGroupBox(QStringLiteral("Miscellaneous"), this);
    fraMisc->setObjectName(QStringLiteral("fraMisc"));
    chkLAWACT_ = new CheckBox(fraMisc);
    chkLAWACT_->setObjectName(QStringLiteral("chkLAWACT"));
    chkLAWACT_->setToolTip(
        QStringLiteral("Check this box if this attorney is currently practicing."));
    dtpLAWADT_ = new DatePicker(fraMisc);
    dtpLAWADT_->setObjectName(QStringLiteral("dtpLAWADT"));
    dtpLAWADT_->setToolTip(
        QStringLiteral("Enter a date here to place a private attorney in the "
                       "rotation to serve as Public Defender."));
    dtpLAWADT_->setFixedWidth(widthFor(dtpLAWADT_, 10) + 28);
    lblLAWUSR_ = new DataLabel(fraMisc);
    lblLAWUSR_->setObjectName(QStringLiteral("lblLAWUSR"));
    lblLAWUDT_ = new DataLabel(fraMisc);
    lblLAWUDT_->setObjectName(QStringLiteral("lblLAWUDT"));
    lblLAWUSR_->setFixedWidth(widthFor(lblLAWUSR_, 10));
    lblLAWUDT_->setFixedWidth(widthFor(lblLAWUDT_, 10));
    {
        auto* grid = new QGridLayout(fraMisc);
        grid->addWidget(caption(QStringLiteral("Active:"), chkLAWACT_, fraMisc), 0, 0);
        grid->addWidget(chkLAWACT_, 0, 1, Qt::AlignLeft);
        grid->addWidget(caption(QStringLiteral("Last &PD appt.:"), dtpLAWADT_, fraMisc), 1, 0);
        grid->addWidget(dtpLAWADT_, 1, 1, Qt::AlignLeft);
        grid->addWidget(caption(QStringLiteral("Change user:"), lblLAWUSR_, fraMisc), 2, 0);
        auto* change = new QHBoxLayout;
        change->addWidget(lblLAWUSR_);
        change->addSpacing(12);
        change->addWidget(caption(QStringLiteral("Date:"), lblLAWUDT_, fraMisc));
        change->addWidget(lblLAWUDT_);
        change->addStretch();
        grid->addLayout(change, 2, 1);
        grid->setColumnStretch(1, 1);
    }

    // Pay-down account
    framPayDown_ = new PayDownFrame(this);
    // PayDownFrame names itself in its constructor, so this name applies only if that ever stops.
    if (framPayDown_->objectName().isEmpty())
        framPayDown_->setObjectName(QStringLiteral("framPayDown"));

    // Buttons
    cmdSave_ = button(QStringLiteral("&Save"), "cmdSave", this);
    cmdDelete_ = button(QStringLiteral("&Delete"), "cmdDelete", this);
    cmdCancel_ = button(QStringLiteral("&Cancel"), "cmdCancel", this);
    cmdCancel_->setProperty("CausesValidation", false);
    {
        // Save keeps its place while the progress text stands over it.
        QSizePolicy policy = cmdSave_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        cmdSave_->setSizePolicy(policy);
    }
    // The label belongs to no layout. ShowStatus places it over the Save button by hand.
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setAlignment(Qt::AlignCenter);
    lblStatus_->hide();

    mailslot_ = new MailSlot(this);
    mailslot_->setObjectName(QStringLiteral("mailslot"));

    // Two columns: who and where, with the court's own data, on the left; how to reach the
    // attorney and the pay-down account on the right; the buttons below.
    auto* left = new QVBoxLayout;
    left->addWidget(fraRegis);
    left->addWidget(fraAddress);
    left->addWidget(fraMisc);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fraContact);
    right->addWidget(framPayDown_);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    // With stretch 0 against 1, extra width goes to the right column and the left one keeps its
    // natural size.
    columns->addLayout(left, 0);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdDelete_);
    buttons->addWidget(cmdCancel_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);

    // Tab order: down the left column, then down the right one, then the buttons.
    QList<QWidget*> order{txtLAWRGS_,
                          txtNEWLAWRGS_,
                          txtLAWNAM_,
                          txtLAWFRM_,
                          txtLAWST1_,
                          txtLAWST2_,
                          cboLAWCTY_,
                          cboLAWSTA_,
                          zipLAWZIP_,
                          txtLAWFEN1_,
                          txtLAWFEN2_,
                          ssnLAWSSN_,
                          txtLAWFID_,
                          chkLAWACT_,
                          dtpLAWADT_,
                          txtLAWPHN_,
                          txtLAWFAX_,
                          txtLAWCEL_,
                          txtLAWEML_,
                          cmdSendMail_,
                          cboLAWSRV_,
                          framPayDown_->cboLAWBNDYER(),
                          framPayDown_->txtLAWBNDTYP(),
                          framPayDown_->txtLAWBNDSEQ(),
                          framPayDown_->cboBNDNAM(),
                          framPayDown_->cmdPayDown(),
                          cmdSave_,
                          cmdDelete_,
                          cmdCancel_};
    // Links each entry to the one before it, first to last, because setTabOrder only relates two
    // widgets at a time. The frame's entries are in the list too, so this settles their place
    // between the contact entries and the buttons.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// ---------------------------------------------------------------------------------------------
// Inputs

void frmEdit::setUserID(const QString& userID) {
    // Must be called before Form_Load, which looks up the user's rights with this value. The frame
    // gets its own copy to stamp on deposits, and ScreenRecord puts it on the saved record.
    userID_ = userID;
    framPayDown_->setUserID(userID);
}

void frmEdit::parentHandleChanged(qint32 handle) {
    mailslot_->setParentHandle(handle);
}

AttorneyEntries frmEdit::entries() {
    // Controls go in as pointers, but everything that can change later goes in as a function: the
    // mode may turn from adding to updating, and the services and loaded values do not exist until
    // Form_Load has run. The functions capture this window, so the helpers must not outlive it.
    AttorneyEntries e;
    e.window = this;
    e.txtLAWRGS = txtLAWRGS_;
    e.txtLAWNAM = txtLAWNAM_;
    e.txtLAWFRM = txtLAWFRM_;
    e.txtLAWST1 = txtLAWST1_;
    e.txtLAWST2 = txtLAWST2_;
    e.cboLAWCTY = cboLAWCTY_;
    e.cboLAWSTA = cboLAWSTA_;
    e.zipLAWZIP = zipLAWZIP_;
    e.txtLAWFEN1 = txtLAWFEN1_;
    e.txtLAWFEN2 = txtLAWFEN2_;
    e.ssnLAWSSN = ssnLAWSSN_;
    e.txtLAWFID = txtLAWFID_;
    e.txtLAWPHN = txtLAWPHN_;
    e.txtLAWFAX = txtLAWFAX_;
    e.txtLAWCEL = txtLAWCEL_;
    e.txtLAWEML = txtLAWEML_;
    e.cmdSendMail = cmdSendMail_;
    e.cboLAWSRV = cboLAWSRV_;
    e.chkLAWACT = chkLAWACT_;
    e.dtpLAWADT = dtpLAWADT_;
    e.framPayDown = framPayDown_;
    e.adding = [this] { return editMode_ == QLatin1String(kAdd); };
    e.markChanged = [this] { MarkChanged(); };
    e.findAddress = [this](qint32 regis, qint16& number, bool& found) {
        FindAddress(regis, number, found);
    };
    // Null until Form_Load has created the services, so a caller has to allow for that.
    e.addressService = [this] { return adoLAWADR_.data(); };
    e.paymentService = [this] { return adoPAYMNT_.data(); };
    e.loadedFirm = [this] { return loadedFirm_; };
    e.loadedEmail = [this] { return loadedEmail_; };
    e.loadedBondYear = [this] { return loadedBondYear_; };
    e.loadedBondSeq = [this] { return loadedBondSeq_; };
    return e;
}

bool frmEdit::NameFormatOverridden() const {
    return validation_->NameFormatOverridden();
}

// ---------------------------------------------------------------------------------------------
// Load and display

void frmEdit::Form_Load() {
    setWindowTitle(QStringLiteral("PC/TELO") + QStringLiteral(" - ") + windowTitle());
    adoLAWADR_ = createService("adoLAWADR");
    adoMASTER_ = createService("adoMASTER");
    adoPAYMNT_ = createService("adoPAYMNT");
    adoARYSEC_ = createService("adoARYSEC");
    // Has to come before LoadRecord, whose refresh of the account would otherwise run on a service
    // of the frame's own, outside the window's error handling.
    framPayDown_->setPaymentService(adoPAYMNT_);

    // The row stays open on its own service while the address and payment statements run on
    // theirs, and is read further down to decide about Delete.
    adoARYSEC_->Execute(SecurityStatements::UserRights(), {userID_});
    adoLAWADR_->setPrepared(true);
    PrepareLookups();

    // Adding an address for an attorney who already has one turns into updating it. The number 0
    // tells FindAddress to take the first address it finds: *ADD for an attorney with address 1 on
    // file continues as *UPDATE on address 1.
    if (editMode_ == QLatin1String(kAdd) && attorneyRegis_ > 0) {
        qint16 number = 0;
        bool found = false;
        FindAddress(attorneyRegis_, number, found);
        if (found) {
            editMode_ = QLatin1String(kUpdate);
            attorneyAddressNo_ = number;
        }
    }

    if (editMode_ == QLatin1String(kUpdate)) {
        LoadRecord();
        // Deleting needs a rights row with "Y" in SECF04. A user without a row, or with any other
        // value, gets the button disabled.
        const bool mayDelete =
            adoARYSEC_ && !adoARYSEC_->EOF() &&
            trimRight(adoARYSEC_->FieldValue(QStringLiteral("SECF04")).toString()) ==
                QLatin1String("Y");
        if (!mayDelete)
            cmdDelete_->setEnabled(false);
    } else if (editMode_ == QLatin1String(kView)) {
        LoadRecord();
        // Runs after LoadRecord and before the exceptions below; in the other order it would
        // disable the e-mail entry again.
        DisableEditControls(this);
        cmdDelete_->setEnabled(false);
        // Nothing that writes is offered: a deposit would open an account that this window
        // could never store on the attorney.
        framPayDown_->cmdPayDown()->setEnabled(false);
        framPayDown_->cboLAWBNDYER()->setEnabled(false);
        // The address stays selectable for copying, read only and grey.
        txtLAWEML_->setEnabled(true);
        txtLAWEML_->setFocusPolicy(Qt::ClickFocus);
        QPalette palette = txtLAWEML_->palette();
        palette.setColor(QPalette::Text, QColor(0xA0, 0xA0, 0xA0));
        txtLAWEML_->setPalette(palette);
        txtLAWEML_->setReadOnly(true);
    } else {
        // Registration and name come from the caller and may be 0 or empty. The attorney starts as
        // active, with service type 1, the same type LoadRecord falls back on.
        txtLAWRGS_->setValue(attorneyRegis_);
        txtLAWNAM_->setText(attorneyName_);
        chkLAWACT_->setValue(QStringLiteral("Y"));
        cboLAWSRV_->setDataValue(1);
        cmdDelete_->setEnabled(false);
    }

    // Filling the entries may have enabled Save through MarkChanged, so it is reset once
    // everything is shown. The one exception is an addition that arrives with both registration
    // and name, which can be saved without further typing. An addition turned into an update is
    // not in that case, as its mode has changed by now.
    cmdSave_->setEnabled(false);
    if (editMode_ == QLatin1String(kAdd) && attorneyRegis_ > 0 && !attorneyName_.isEmpty())
        cmdSave_->setEnabled(true);
    dtpLAWADT_->setMaxDate(QDate::currentDate());
}

void frmEdit::PrepareLookups() {
    // The lists are filled before any record is shown, because LoadRecord and the adding branch
    // then select a service type by its code.
    cboLAWSTA_->LoadList();
    framPayDown_->PrepareLookups();
    cboLAWSRV_->LoadList();
}

// AddressNo works both ways: a number asks for that address, and 0 asks for the attorney's
// addresses and receives the number of the first. When nothing is found it stays as passed in. The
// search runs on the shared address service and replaces whatever row was current there.
void frmEdit::FindAddress(qint32 Regis, qint16& AddressNo, bool& Found) {
    Found = false;
    if (!adoLAWADR_)
        return;
    if (AddressNo != 0) {
        adoLAWADR_->Execute(AddressLoadStatements::Address(), {Regis, AddressNo});
    } else {
        adoLAWADR_->Execute(AddressLoadStatements::AttorneyAddresses(), {Regis});
        if (!adoLAWADR_->EOF())
            AddressNo =
                static_cast<qint16>(adoLAWADR_->FieldValue(QStringLiteral("LAWNUM")).toInt());
    }
    Found = !adoLAWADR_->EOF();
}

void frmEdit::LoadRecord() {
    if (!adoLAWADR_)
        return;
    adoLAWADR_->Execute(AddressLoadStatements::Address(), {attorneyRegis_, attorneyAddressNo_});
    if (adoLAWADR_->EOF()) {
        // The address is no longer on file. Closing is scheduled and not done at once, since
        // Form_Load is still running and continues after this return.
        scheduleUnload();
        return;
    }
    // Reads from the row current on the address service, so no other statement may run on that
    // service until the last field has been taken.
    auto field = [this](const char* name) { return adoLAWADR_->FieldValue(QLatin1String(name)); };
    txtLAWRGS_->setText(QString::number(field("LAWRGS").toLongLong()));
    txtLAWNAM_->setText(field("LAWNAM").toString());
    txtLAWFRM_->setText(field("LAWFRM").toString());
    txtLAWST1_->setText(field("LAWST1").toString());
    txtLAWST2_->setText(field("LAWST2").toString());
    cboLAWCTY_->setText(field("LAWCTY").toString());
    // A blank-padded code is trimmed so that it matches the codes of the state list.
    cboLAWSTA_->setText(trimRight(field("LAWSTA").toString()));
    zipLAWZIP_->setNumber(field("LAWZIP").toInt());
    txtLAWPHN_->setValue(field("LAWPHN").toDouble());
    txtLAWCEL_->setValue(field("LAWCEL").toDouble());
    txtLAWFAX_->setValue(field("LAWFAX").toDouble());
    txtLAWEML_->setText(field("LAWEML").toString());
    const int service = field("LAWSRV").toInt();
    // A record with no service type stored (0) is shown as type 1, and a later save writes that 1.
    cboLAWSRV_->setDataValue(service == 0 ? 1 : service);
    txtLAWFID_->setText(field("LAWFID").toString());
    ssnLAWSSN_->setValue(field("LAWSSN").toInt());
    // Nine digits with leading zeros, 2 + 7; a FEIN of 0 (none on file) shows as zeros too.
    const QString nine =
        QStringLiteral("%1").arg(field("LAWFEN").toLongLong(), 9, 10, QLatin1Char('0'));
    // A stored 12345678 is padded to 012345678 and split into 01 and 2345678.
    txtLAWFEN1_->setText(nine.left(2));
    txtLAWFEN2_->setText(nine.right(7));
    dtpLAWADT_->setDateNumber(field("LAWADT").toInt());
    // The registration identifies the stored record, so it cannot be edited once loaded;
    // ScreenRecord still reads it from the disabled entry.
    txtLAWRGS_->setEnabled(false);
    lblLAWUDT_->setCaption(changeDateText(field("LAWUDT").toLongLong()));
    lblLAWUSR_->setCaption(field("LAWUSR").toString());
    const QString active = field("LAWACT").toString();
    // An empty or blank flag counts as active: "" and " " both show as Y, while "N" stays N.
    chkLAWACT_->setValue(active <= QLatin1String(" ") ? QStringLiteral("Y") : active);
    const qint16 bondYear = static_cast<qint16>(field("LAWBNDYER").toInt());
    const QString bondType = trimRight(field("LAWBNDTYP").toString());
    const qint32 bondSeq = field("LAWBNDSEQ").toInt();
    framPayDown_->setBond(bondYear, bondType, bondSeq);

    // These are taken from the row, not from the entries, so they still hold the stored values
    // after the user has typed. The validation compares firm and e-mail with them to recognise a
    // change of firm.
    loadedBondYear_ = bondYear;
    loadedBondType_ = bondType;
    loadedBondSeq_ = bondSeq;
    loadedFirm_ = field("LAWFRM").toString();
    loadedEmail_ = field("LAWEML").toString();
    const qint16 number = static_cast<qint16>(field("LAWNUM").toInt());

    // Looks up the account that setBond has just put on the screen, so it must follow it.
    framPayDown_->RefreshBondAccount();
    attorneyAddressNo_ = number;
}

void frmEdit::DisableBondFields() {
    framPayDown_->DisableBondFields();
}

void frmEdit::ShowStatus(const QString& Text) {
    // Only the first text of a run swaps the Save button for the label; later texts find the label
    // shown and just replace its wording. ClearStatus hides it again, which makes the next run
    // start over.
    if (lblStatus_->isHidden()) {
        cmdSave_->hide();
        lblStatus_->setGeometry(cmdSave_->geometry());
        lblStatus_->setMinimumWidth(0);
        lblStatus_->show();
        lblStatus_->raise();
    }
    lblStatus_->setText(Text);
    // A long progress text grows to the left over the other buttons' row.
    const int needed = lblStatus_->sizeHint().width();
    if (needed > lblStatus_->width()) {
        QRect r = lblStatus_->geometry();
        // The right edge stays and the left one moves: with the right edge at 500 and 180 pixels
        // needed, the label starts at 320. The limit of 0 keeps it inside the window.
        r.setLeft(std::max(0, r.right() - needed));
        lblStatus_->setGeometry(r);
    }
    // Painted at once, because a save works in the same thread and the event loop may not get to
    // it before the next text.
    lblStatus_->repaint();
}

void frmEdit::ClearStatus() {
    lblStatus_->hide();
    lblStatus_->clear();
    cmdSave_->show();
}

// ---------------------------------------------------------------------------------------------
// Save, delete, closing

void frmEdit::MarkChanged() {
    // Nothing may enable Save in view mode, whichever handler reports a change.
    if (editMode_ == QLatin1String(kView))
        return;
    cmdSave_->setEnabled(true);
}

AttorneyAddress frmEdit::ScreenRecord() const {
    // Copies the screen into a record of its own, so saving does not depend on the controls. The
    // address number is not on the screen and comes from the window's state, and the loaded firm
    // and e-mail go along for comparison.
    AttorneyAddress r;
    r.LAWST1 = txtLAWST1_->Text();
    r.LAWST2 = txtLAWST2_->Text();
    r.LAWCTY = cboLAWCTY_->Text();
    r.LAWSTA = cboLAWSTA_->Text();
    r.LAWZIP = zipLAWZIP_->Value();
    r.LAWNAM = txtLAWNAM_->Text();
    r.LAWPHN = txtLAWPHN_->Value();
    r.LAWFAX = txtLAWFAX_->Value();
    r.LAWCEL = txtLAWCEL_->Value();
    r.LAWEML = txtLAWEML_->text();
    r.LAWADT = dtpLAWADT_->DateNumber();
    r.LAWFRM = txtLAWFRM_->Text();
    r.setFein(static_cast<qint32>(txtLAWFEN1_->Value()), static_cast<qint32>(txtLAWFEN2_->Value()));
    r.LAWSSN = ssnLAWSSN_->Value();
    r.LAWFID = txtLAWFID_->Text();
    r.LAWACT = chkLAWACT_->Value().toString();
    r.LAWSRV = static_cast<qint16>(cboLAWSRV_->DataValue().toInt());
    r.setBond(framPayDown_->BondYear(), framPayDown_->BondType(), framPayDown_->BondSequence());
    r.AttorneyRegis = static_cast<qint32>(txtLAWRGS_->Value());
    r.AttorneyAddressNo = attorneyAddressNo_;
    r.UserID = userID_;
    r.LoadedFirm = loadedFirm_;
    r.LoadedEmail = loadedEmail_;
    return r;
}

// Keeps the window's idea of the record in step with the database after a save or a renumbering
// deletion, so that whoever reads it after closing gets the stored key.
void frmEdit::takeSaved(qint32 regis, const QString& name, qint16 number) {
    attorneyRegis_ = regis;
    attorneyName_ = name;
    attorneyAddressNo_ = number;
}

bool frmEdit::SaveRecord() {
    // Refuses in view mode and after the window has been unloaded, when there is nothing left to
    // save from.
    if (editMode_ == QLatin1String(kView) || isUnloaded())
        return false;
    bool checksFailed = false;
    {
        // The inner block limits the saving phase to the checks. The failure flag is read before
        // the block ends, since the checks can report the record as valid although one of their
        // lookups failed.
        const PhaseScope checking(this, Phase::Saving);
        if (validation_->RecordIsInvalid())
            return false;
        checksFailed = lastSaveFailed();
    }
    // A database error during the checks has been shown (and the window is closing, unless the
    // connection was lost): what the checks looked up cannot be trusted, so nothing is written.
    if (checksFailed)
        return false;
    // The record is taken only now, after the checks, so it carries their corrections, such as a
    // name without its leading blanks.
    const AttorneySave::Result result = save_->SaveRecord(ScreenRecord());
    if (result.saved) {
        takeSaved(result.AttorneyRegis, result.AttorneyName, result.AttorneyAddressNo);
        return true;
    }
    // Nothing was written: the clerk who keeps the window may press Save again. A busy database
    // or a lost connection keeps it at once.
    ClearStatus();
    if (result.databaseError)
        scheduleUnload();
    return false;
}

void frmEdit::cmdSave_Click() {
    // The window closes only after a successful save; a refused record leaves it open with the
    // entries as they are.
    if (SaveRecord())
        Unload();
}

void frmEdit::cmdCancel_Click() {
    Unload();
}

void frmEdit::cmdDelete_Click() {
    const AddressDeletion::Result result =
        deletion_->cmdDelete_Click(attorneyRegis_, attorneyAddressNo_);
    switch (result.outcome) {
        case AddressDeletion::Outcome::Renumbered:
            // The new key must be taken over before closing, as the old number no longer
            // identifies the address.
            takeSaved(result.AttorneyRegis, result.AttorneyName, result.AttorneyAddressNo);
            Unload();
            break;
        case AddressDeletion::Outcome::Deleted:
            Unload();
            break;
        case AddressDeletion::Outcome::DatabaseError:
            ClearStatus();
            scheduleUnload();
            break;
        // Any other outcome leaves the window open and its state unchanged.
        default:
            break;
    }
}

void frmEdit::Unload() {
    // This is used after a successful save as well as for Cancel, so a rejected dialog does not
    // mean that nothing was written.
    reject();
}

}  // namespace zanto
