/*
 * Wires the attorney editor's entries to their handlers once, in the constructor; from then on
 * everything runs from control signals. Most entries share one small lambda that reports a change
 * to the window, while the e-mail, FEIN, city, zip and mail-button entries also have a handler of
 * their own. The handlers keep no state beyond their copy of the entries: they read the controls
 * at the moment of the signal and write the dependent ones. City and zip work in opposite
 * directions, each filling in what the other leaves open.
 */
#include "AttorneyFieldInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/PhoneNumber.h"
#include "ui/controls/SSN.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/FormSupport.h"
#include "ui/mail/EMailLinks.h"

namespace zanto {

namespace {

const QString kFeinMessage =
    QStringLiteral("FEIN numbers must contain a two-digit prefix, followed by seven digits.");

// Takes off trailing blanks only: leading blanks, tabs and line ends stay, and a text of nothing
// but blanks becomes empty.
QString trimRight(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}  // namespace

AttorneyFieldInput::AttorneyFieldInput(const AttorneyEntries& entries) : e_(entries) {
    const AttorneyEntries& f = e_;
    QWidget* window = e_.window;
    const auto mark = [this] { e_.markChanged(); };
    for (AlphaMericBox* box : {f.txtLAWNAM, f.txtLAWFRM, f.txtLAWST1, f.txtLAWST2, f.txtLAWFID,
                               f.txtLAWFEN1, f.txtLAWFEN2})
        connect(box, &AlphaMericBox::Change, window, mark);
    for (Combo* combo : {f.cboLAWCTY, f.cboLAWSTA})
        connect(combo, &Combo::Change, window, mark);
    connect(f.zipLAWZIP, &ZipCode::Change, window, mark);
    for (PhoneNumber* phone : {f.txtLAWPHN, f.txtLAWCEL, f.txtLAWFAX})
        connect(phone, &PhoneNumber::Change, window, mark);
    connect(f.ssnLAWSSN, &SSN::Change, window, mark);
    connect(f.dtpLAWADT, &DatePicker::Change, window, mark);
    connect(f.chkLAWACT, &CheckBox::Change, window, mark);
    connect(f.cboLAWSRV, &ComboBox::ItemSelected, window, mark);

    // The e-mail entry is missing from the groups above because its handler calls markChanged
    // itself. textChanged also fires when code sets a different text, so filling the entry runs
    // the handler just as typing does.
    connect(f.txtLAWEML, &QLineEdit::textChanged, this, &AttorneyFieldInput::txtLAWEML_Change);
    connect(f.txtLAWFEN1, &AlphaMericBox::KeyUp, this, &AttorneyFieldInput::txtLAWFEN1_KeyUp);
    connect(f.txtLAWFEN1, &AlphaMericBox::Validate, this, &AttorneyFieldInput::txtLAWFEN1_Validate);
    connect(f.txtLAWFEN2, &AlphaMericBox::Validate, this, &AttorneyFieldInput::txtLAWFEN2_Validate);
    connect(f.cboLAWCTY, &Combo::ItemSelected, this, &AttorneyFieldInput::cboLAWCTY_ItemSelected);
    connect(f.zipLAWZIP, &ZipCode::ZipFound, this, &AttorneyFieldInput::zipLAWZIP_ZipFound);
    connect(f.cmdSendMail, &QPushButton::clicked, this, &AttorneyFieldInput::cmdSendMail_Click);
}

AttorneyFieldInput::~AttorneyFieldInput() = default;

void AttorneyFieldInput::txtLAWEML_Change() {
    e_.markChanged();
    QString message;
    const bool valid = IsValidEMailAddress(e_.txtLAWEML->text(), message);
    e_.cmdSendMail->setEnabled(valid);
    e_.cboLAWSRV->setEnabled(valid);
    // An address that stops being valid also puts the service choice back to 1, so a choice made
    // for the earlier address does not stay behind in a disabled box.
    if (!valid)
        e_.cboLAWSRV->setDataValue(1);
}

void AttorneyFieldInput::txtLAWFEN1_KeyUp(int, int) {
    AlphaMericBox* box = e_.txtLAWFEN1;
    // The box is tested, not the key: "1" stays, "12" moves on. Selected text holds the focus,
    // since the next key stroke would replace it.
    if (!box->SelText().isEmpty() || box->Text().size() != 2)
        return;
    // A Tab key stroke to the window once the key release has been handled: pressed where the
    // focus is, released where it went, as a keyboard does. The focus moves to the next entry
    // (the suffix) through the usual leaving checks.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Looked up anew for each event, because the press may move the focus and the release
            // must follow it. When the focus is nowhere or in another window, the event goes to
            // the editor window itself, so no other window receives the Tab.
            auto focused = [this]() -> QWidget* {
                QWidget* w = QApplication::focusWidget();
                return w && w->window() == e_.window ? w : e_.window;
            };
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(focused(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(focused(), &release);
        },
        Qt::QueuedConnection);
}

// A value of zero passes whatever its length, so the FEIN can be left out. "7" has one character
// and a value above zero and is refused.
void AttorneyFieldInput::txtLAWFEN1_Validate(bool& Cancel) {
    AlphaMericBox* box = e_.txtLAWFEN1;
    if (box->Text().size() != 2 && box->Value() > 0)
        ShowInputError(kFeinMessage, Cancel);
}

// The same test for the suffix: "123456" is refused for its six characters, "1234567" passes.
void AttorneyFieldInput::txtLAWFEN2_Validate(bool& Cancel) {
    AlphaMericBox* box = e_.txtLAWFEN2;
    if (box->Text().size() != 7 && box->Value() > 0)
        ShowInputError(kFeinMessage, Cancel);
}

void AttorneyFieldInput::cboLAWCTY_ItemSelected() {
    const LookupItem item = e_.cboLAWCTY->SelectedItem();
    // Without a picked item, state and zip keep what they hold.
    if (item.isEmpty())
        return;
    e_.cboLAWSTA->setText(item.text(QStringLiteral("ZIPSTA")));
    // A ZIPKEY that is absent or not a number converts to 0, and that is what the zip entry then
    // gets.
    e_.zipLAWZIP->setNumber(item.value(QStringLiteral("ZIPKEY")).toInt());
}

void AttorneyFieldInput::zipLAWZIP_ZipFound() {
    const QVariantMap record = e_.zipLAWZIP->ZipRecord();
    if (record.isEmpty())
        return;
    // Finds a column whatever the case of its key, which a plain map lookup would not do. A column
    // the record lacks gives an empty text, and that text replaces the entry's content below.
    auto field = [&record](const char* name) {
        for (auto it = record.cbegin(); it != record.cend(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return trimRight(it.value().toString());
        return QString();
    };
    e_.cboLAWCTY->setText(field("ZIPCTY"));
    e_.cboLAWSTA->setText(field("ZIPSTA"));
}

void AttorneyFieldInput::cmdSendMail_Click() {
    OpenMailTo(e_.window, e_.txtLAWEML->text().trimmed());
}

}  // namespace zanto
