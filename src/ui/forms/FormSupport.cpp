#include "FormSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "ui/forms/MessageBox.h"

namespace zanto {

namespace {

const QString kMissing = QStringLiteral("A required field is missing.");
const QString kError = QStringLiteral("Error");

// Kinds of data entry switched off by DisableEditControls.
const QSet<QString>& editKinds() {
    static const QSet<QString> kinds{
        // the suite's controls
        QStringLiteral("DriverLicense"), QStringLiteral("ZipCode"), QStringLiteral("PhoneNumber"),
        QStringLiteral("SSN"), QStringLiteral("DatePicker"), QStringLiteral("CaseNumber"),
        QStringLiteral("CaseNo"), QStringLiteral("CheckBox"), QStringLiteral("ComboBox"),
        QStringLiteral("Combo"), QStringLiteral("AlphaMericBox"), QStringLiteral("VSFlexGrid"),
        // plain Qt entries: text boxes, option buttons, check boxes, combo boxes, up-downs, dates
        QStringLiteral("QLineEdit"), QStringLiteral("QTextEdit"), QStringLiteral("QPlainTextEdit"),
        QStringLiteral("QRadioButton"), QStringLiteral("QCheckBox"), QStringLiteral("QComboBox"),
        QStringLiteral("QSpinBox"), QStringLiteral("QDoubleSpinBox"),
        QStringLiteral("QAbstractSpinBox"), QStringLiteral("QDateEdit")};
    return kinds;
}

// The suite's controls that stay enabled in a read-only window.
const QSet<QString>& otherSuiteKinds() {
    static const QSet<QString> kinds{QStringLiteral("Year"),     QStringLiteral("DataLabel"),
                                     QStringLiteral("TextSQL"),  QStringLiteral("ProgressBar"),
                                     QStringLiteral("MailSlot"), QStringLiteral("Resizer")};
    return kinds;
}

// The control's class name without the system's namespace.
QString kindOf(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    const QLatin1String prefix("zanto::");
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    return name;
}

// An entry whose inner widgets are its own (a suite control, a spin box's or combo box's line
// edit, a text edit's viewport): it is not searched for controls.
bool isControl(const QWidget* w, const QString& kind) {
    return otherSuiteKinds().contains(kind) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

void disableControlsIn(QWidget* parent) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())  // a dialog or menu owned by the window is no control of it
            continue;
        const QString kind = kindOf(w);
        if (editKinds().contains(kind))
            w->setEnabled(false);
        else if (!isControl(w, kind))
            disableControlsIn(w);
    }
}

// The control's own Enabled setting, whatever the frames around it.
bool isEnabledSetting(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

QString textOf(const QWidget* control) {
    const QVariant text = control->property("Text");
    if (text.isValid())
        return text.toString();
    if (auto* e = qobject_cast<const QTextEdit*>(control))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(control))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    // line edits, spin boxes, buttons
    return control->property("text").toString();
}

// A text as a value: a number when it reads as one, the text otherwise.
QVariant valueOfText(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

QVariant valueOf(const QWidget* control) {
    const QVariant value = control->property("Value");
    if (value.isValid())
        return value;
    if (auto* e = qobject_cast<const QDateTimeEdit*>(control))
        return e->date();
    const QVariant own = control->property("value");  // spin boxes, sliders
    if (own.isValid())
        return own;
    if (auto* c = qobject_cast<const QComboBox*>(control)) {
        if (c->currentIndex() < 0)
            return {};
        return c->currentData().isValid() ? c->currentData() : valueOfText(c->currentText());
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(control); b && b->isCheckable())
        return b->isChecked();
    return valueOfText(textOf(control));
}

// Nothing, 0, false, an empty text or an invalid date; any other text is never 0.
bool isZeroOrEmpty(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    if (isNumber(v))
        return v.toDouble() == 0.0;
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString().isEmpty();
        case QMetaType::QDate:
            return !v.toDate().isValid();
        case QMetaType::QDateTime:
            return !v.toDateTime().isValid();
        default:
            return false;
    }
}

bool isBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

}  // namespace

void DisableEditControls(QWidget* window) {
    disableControlsIn(window);
}

bool ConfirmDiscard(QAbstractButton* saveButton, bool& Cancel) {
    if (!isEnabledSetting(saveButton))
        return false;
    return AskDiscardChanges(saveButton->window(), Cancel);
}

bool AskDiscardChanges(QWidget* window, bool& Cancel) {
    const MessageBox::Answer answer = MessageBox::show(
        window, QStringLiteral("Discard changes?"), QStringLiteral("Exit"),
        MessageBox::Buttons::YesNo, MessageBox::Icon::None, MessageBox::Answer::Yes);
    if (answer == MessageBox::Answer::Yes)
        return false;
    Cancel = true;
    return true;
}

void ShowFieldError(QWidget* control, const QString& message) {
    QWidget* parent = control ? control->window() : QApplication::activeWindow();
    if (control && isEnabledSetting(control)) {
        // A suite control focuses its own entry; setFocus passes over a control that cannot
        // take the focus (hidden, or in a disabled frame).
        if (control->metaObject()->indexOfMethod("SetFocus()") >= 0)
            QMetaObject::invokeMethod(control, "SetFocus");
        else
            control->setFocus(Qt::OtherFocusReason);
    }
    if (!message.isEmpty())
        MessageBox::show(parent, message, kError, MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::None);
}

bool IsRequiredTextMissing(QWidget* control) {
    if (!isBlank(textOf(control)))
        return false;
    ShowFieldError(control, kMissing);
    return true;
}

bool IsRequiredValueMissing(QWidget* control) {
    if (!isZeroOrEmpty(valueOf(control)))
        return false;
    ShowFieldError(control, kMissing);
    return true;
}

void ShowInputError(const QString& message, bool& Cancel) {
    MessageBox::show(QApplication::activeWindow(), message, kError, MessageBox::Buttons::OkOnly,
                     MessageBox::Icon::None);
    Cancel = true;
}

void EnableDefaultButton(QPushButton* button, bool state) {
    button->setEnabled(state);
    button->setDefault(state);
}

}  // namespace zanto
