#include "AttorneyValidation.h"

#include <QDate>
#include <QLineEdit>

#include "core/format/Formatting.h"
#include "data/clsAS400Query.h"
#include "editor/PayDownFrame.h"
#include "editor/frmEdit.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/Combo.h"
#include "ui/controls/DataLabel.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/Year.h"
#include "ui/controls/ZipCode.h"
#include "ui/forms/FormSupport.h"
#include "ui/forms/MessageBox.h"

namespace zanto {

namespace {

const QString kError = QStringLiteral("Error");
const QString kWarning = QStringLiteral("Warning");
const QString kFeinMessage =
    QStringLiteral("FEIN numbers must contain a two-digit prefix, followed by seven digits.");

// Blanks are spaces, as the registry's texts are padded.
QString trimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString trimBoth(const QString& text) {
    QString t = trimLeft(text);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

}  // namespace

AttorneyValidation::AttorneyValidation(frmEdit& form) : form_(form) {}

bool AttorneyValidation::IsChangingFirms() const {
    return AttorneyAddress::IsChangingFirms(form_.LoadedFirm(), form_.LoadedEmail(),
                                            form_.txtLAWFRM()->Text(), form_.txtLAWEML()->text());
}

bool AttorneyValidation::RecordIsInvalid() {
    QWidget* window = &form_;

    // 1, 2: the registration number, and for a new attorney one not on file.
    if (IsRequiredValueMissing(form_.txtLAWRGS()))
        return true;
    const qint32 regis = static_cast<qint32>(form_.txtLAWRGS()->Value());
    if (form_.EditMode() == QLatin1String(frmEdit::kAdd)) {
        qint16 number = 0;
        bool found = false;
        form_.FindAddress(regis, number, found);
        if (found) {
            ShowFieldError(
                form_.txtLAWRGS(),
                QStringLiteral(
                    "There is already an attorney on file for this registration number."));
            return true;
        }
    }

    // 3 to 6: the name.
    if (IsRequiredTextMissing(form_.txtLAWNAM()))
        return true;
    const QString name = form_.txtLAWNAM()->Text();
    if (!nameFormatOverridden_ && !name.contains(QLatin1String(", "))) {
        const MessageBox::Answer answer = MessageBox::show(
            window,
            QStringLiteral("Attorney names should be entered last name first, followed by a "
                           "comma and a single space, then first name.  Override?"),
            kError, MessageBox::Buttons::YesNo, MessageBox::Icon::None, MessageBox::Answer::Yes);
        if (answer != MessageBox::Answer::Yes)
            return true;
        nameFormatOverridden_ = true;
    }
    if (name.contains(QLatin1String(",  "))) {
        MessageBox::show(
            window,
            QStringLiteral("A comma in the name field may not be followed by more than one space"),
            kError);
        return true;
    }
    if (name.startsWith(QLatin1Char(' '))) {
        MessageBox::show(window,
                         QStringLiteral("Attorney names may not begin with a space.  The leading "
                                        "space will be removed for you."),
                         kWarning);
        form_.txtLAWNAM()->setText(trimLeft(name));
    }

    // 7 to 12: the address.
    const QString streetsNoCommas = QStringLiteral("Street names may not contain commas.");
    if (IsRequiredTextMissing(form_.txtLAWST1()))
        return true;
    if (form_.txtLAWST1()->Text().contains(QLatin1Char(','))) {
        ShowFieldError(form_.txtLAWST1(), streetsNoCommas);
        return true;
    }
    if (form_.txtLAWST2()->Text().contains(QLatin1Char(','))) {
        ShowFieldError(form_.txtLAWST2(), streetsNoCommas);
        return true;
    }
    if (IsRequiredValueMissing(form_.cboLAWCTY()) || IsRequiredValueMissing(form_.cboLAWSTA()) ||
        IsRequiredValueMissing(form_.zipLAWZIP()))
        return true;

    // 13: the e-mail address, when there is one.
    const QString email = form_.txtLAWEML()->text();
    if (!trimBoth(email).isEmpty()) {
        if (email.indexOf(QLatin1Char('@')) < 1) {
            ShowFieldError(form_.txtLAWEML(), QStringLiteral("Invalid e-mail address."));
            return true;
        }
        if (trimBoth(email).contains(QLatin1Char(' '))) {
            ShowFieldError(form_.txtLAWEML(),
                           QStringLiteral("E-mail address may not contain internal spaces."));
            return true;
        }
    }

    // 14, 15: the FEIN and the group id.
    const qint64 prefix = static_cast<qint64>(form_.txtLAWFEN1()->Value());
    const qint64 suffix = static_cast<qint64>(form_.txtLAWFEN2()->Value());
    if (suffix > 0 && prefix == 0) {
        ShowFieldError(form_.txtLAWFEN1(), kFeinMessage);
        return true;
    }
    if (!trimBoth(form_.txtLAWFID()->Text()).isEmpty() &&
        (trimBoth(form_.txtLAWFRM()->Text()).isEmpty() || prefix == 0 || suffix == 0)) {
        ShowFieldError(
            form_.txtLAWFID(),
            QStringLiteral(
                "The group ID is only allowed when both firm name and FEIN are present."));
        return true;
    }

    // 16: the pay-down account.
    if (BondIsInvalid())
        return true;

    // 17: the appointment date.
    const QDate appointed = form_.dtpLAWADT()->Value();
    if (appointed.isValid() && appointed > QDate::currentDate()) {
        ShowFieldError(form_.dtpLAWADT(),
                       QStringLiteral("The appointment date may not exceed the current date."));
        return true;
    }
    return false;
}

bool AttorneyValidation::BondIsInvalid() {
    PayDownFrame* frame = form_.framPayDown();
    const qint16 year = frame->BondYear();
    const QString type = frame->BondType();
    const qint32 sequence = frame->BondSequence();
    if (sequence <= 0 && year <= 0)
        return false;

    const QString bondNumber = FormatCaseNumber(year, type, sequence, QStringLiteral("P"), 1, true);
    bool found = false;
    double balance = 0;
    if (clsAS400Query* payments = form_.adoPAYMNT())
        balance = PayDownFrame::GetBondBalance(*payments, year, type, sequence, &found);
    frame->lblBNDBAL()->setCaption(PayDownFrame::FormatCurrency(balance));

    if (IsChangingFirms() && form_.adoLAWADR()) {
        const qint32 holders =
            PayDownFrame::CountBondHolders(*form_.adoLAWADR(), year, type, sequence);
        if (holders > 1) {
            frame->setBond(0, QString(), 0);
            MessageBox::show(&form_,
                             QStringLiteral("This attorney appears to be changing firms, and the "
                                            "pay-down bond ") +
                                 bondNumber + QStringLiteral(" is shared by ") +
                                 QString::number(holders) +
                                 QStringLiteral(" other attorney(s). \r\nThe paydown bond number "
                                                "has been removed from this attorney."),
                             kWarning);
        }
    }

    if (!found) {
        ShowFieldError(frame->cboLAWBNDYER(), QStringLiteral("No bond found for ") + bondNumber);
        return true;
    }
    if ((frame->BondSequence() != form_.LoadedBondSeq() ||
         frame->BondYear() != form_.LoadedBondYear()) &&
        !(balance > 0)) {
        ShowFieldError(frame->cboLAWBNDYER(), QStringLiteral("No pending bond for ") + bondNumber);
        return true;
    }
    return false;
}

}  // namespace zanto
