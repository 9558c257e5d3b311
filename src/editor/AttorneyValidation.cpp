/*
 * Checks the attorney editor's entries before a save and stops at the first one that is refused.
 * RecordIsInvalid goes through the numbered checks in order and hands the pay-down bond to
 * BondIsInvalid, which in turn uses IsChangingFirms; true means the record may not be saved. The
 * run is not read-only: it can correct the name, remember an override, refresh the balance shown
 * and take a shared bond off the attorney. The loaded values come through the window's functions,
 * so these must be set before a check runs.
 */
#include "AttorneyValidation.h"

#include <QDate>
#include <QLineEdit>

#include "core/editor/AttorneyAddress.h"
#include "core/editor/AttorneyRules.h"
#include "core/format/Formatting.h"
#include "data/clsAS400Query.h"
#include "editor/PayDownFrame.h"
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

using AttorneyRules::trimBoth;
using AttorneyRules::trimLeft;

}  // namespace

AttorneyValidation::AttorneyValidation(const AttorneyEntries& entries) : e_(entries) {}

// Compares firm and e-mail as loaded with what the entries hold now, so the answer can change
// while the user types.
bool AttorneyValidation::IsChangingFirms() const {
    return AttorneyAddress::IsChangingFirms(e_.loadedFirm(), e_.loadedEmail(), e_.txtLAWFRM->Text(),
                                            e_.txtLAWEML->text());
}

bool AttorneyValidation::RecordIsInvalid() {
    QWidget* window = e_.window;

    // 1, 2: the registration number, and for a new attorney one not on file.
    if (IsRequiredValueMissing(e_.txtLAWRGS))
        return true;
    const qint32 regis = static_cast<qint32>(e_.txtLAWRGS->Value());
    // Asked only when adding: an existing attorney's number is on file already and would be
    // refused as its own duplicate.
    if (e_.adding()) {
        qint16 number = 0;
        bool found = false;
        e_.findAddress(regis, number, found);
        if (found) {
            ShowFieldError(
                e_.txtLAWRGS,
                QStringLiteral(
                    "There is already an attorney on file for this registration number."));
            return true;
        }
    }

    // 3 to 6: the name.
    if (IsRequiredTextMissing(e_.txtLAWNAM))
        return true;
    const QString name = e_.txtLAWNAM->Text();
    // The flag is tested first, so once the user has answered Yes the question is not put again by
    // later runs. Any other answer stops the save.
    if (!nameFormatOverridden_ && !AttorneyRules::nameHasForm(name)) {
        const MessageBox::Answer answer = MessageBox::show(
            window, AttorneyRules::nameFormat() + QStringLiteral("  Override?"), kError,
            MessageBox::Buttons::YesNo, MessageBox::Icon::None, MessageBox::Answer::Yes);
        if (answer != MessageBox::Answer::Yes)
            return true;
        nameFormatOverridden_ = true;
    }
    // The override above covers the form only; a double blank is refused even after a Yes.
    if (AttorneyRules::nameHasDoubleBlank(name)) {
        MessageBox::show(window, AttorneyRules::nameDoubleBlank(), kError);
        return true;
    }
    // Corrected rather than refused: the entry gets the trimmed text and the checks go on.
    if (name.startsWith(QLatin1Char(' '))) {
        MessageBox::show(window,
                         QStringLiteral("Attorney names may not begin with a space.  The leading "
                                        "space will be removed for you."),
                         kWarning);
        e_.txtLAWNAM->setText(trimLeft(name));
    }

    // 7 to 12: the address.
    const QString streetsNoCommas = AttorneyRules::streetComma();
    if (IsRequiredTextMissing(e_.txtLAWST1))
        return true;
    if (AttorneyRules::streetHasComma(e_.txtLAWST1->Text())) {
        ShowFieldError(e_.txtLAWST1, streetsNoCommas);
        return true;
    }
    // The second street line may be empty; only a comma in it is refused.
    if (AttorneyRules::streetHasComma(e_.txtLAWST2->Text())) {
        ShowFieldError(e_.txtLAWST2, streetsNoCommas);
        return true;
    }
    // The chain ends at the first missing entry, so the user is told of one at a time.
    if (IsRequiredValueMissing(e_.cboLAWCTY) || IsRequiredValueMissing(e_.cboLAWSTA) ||
        IsRequiredValueMissing(e_.zipLAWZIP))
        return true;

    // 13: the e-mail address, when there is one.
    if (const QString fault = AttorneyRules::emailFault(e_.txtLAWEML->text()); !fault.isEmpty()) {
        ShowFieldError(e_.txtLAWEML, fault);
        return true;
    }

    // 14, 15: the FEIN and the group id.
    const qint64 prefix = static_cast<qint64>(e_.txtLAWFEN1->Value());
    const qint64 suffix = static_cast<qint64>(e_.txtLAWFEN2->Value());
    // A suffix needs its prefix: 0 and 1234567 is refused. A prefix without a suffix passes here
    // and matters only to the group ID below. The number of digits is checked when the FEIN boxes
    // are left, not here.
    if (suffix > 0 && prefix == 0) {
        ShowFieldError(e_.txtLAWFEN1, kFeinMessage);
        return true;
    }
    // A group ID with a firm name and prefix 12 but suffix 0 is refused; without a group ID, firm
    // and FEIN may both be missing.
    if (!trimBoth(e_.txtLAWFID->Text()).isEmpty() &&
        (trimBoth(e_.txtLAWFRM->Text()).isEmpty() || prefix == 0 || suffix == 0)) {
        ShowFieldError(
            e_.txtLAWFID,
            QStringLiteral(
                "The group ID is only allowed when both firm name and FEIN are present."));
        return true;
    }

    // 16: the pay-down account.
    if (BondIsInvalid())
        return true;

    // 17: the appointment date.
    const QDate appointed = e_.dtpLAWADT->Value();
    // Today is accepted and tomorrow is not. An empty date is not valid and passes, so the entry
    // is optional.
    if (appointed.isValid() && appointed > QDate::currentDate()) {
        ShowFieldError(e_.dtpLAWADT,
                       QStringLiteral("The appointment date may not exceed the current date."));
        return true;
    }
    return false;
}

// Returns true when the bond entered may not be saved. Besides checking, it shows the balance it
// found and may clear the bond.
bool AttorneyValidation::BondIsInvalid() {
    PayDownFrame* frame = e_.framPayDown;
    const qint16 year = frame->BondYear();
    const QString type = frame->BondType();
    const qint32 sequence = frame->BondSequence();
    // No bond is entered when neither number is above zero. One of them alone, such as sequence 15
    // without a year, goes on to the lookup.
    if (sequence <= 0 && year <= 0)
        return false;

    // Formatted before anything below can clear the frame, so that the messages still name the
    // bond the user entered.
    const QString bondNumber = FormatCaseNumber(year, type, sequence, QStringLiteral("P"), 1, true);
    bool found = false;
    double balance = 0;
    // Without a payment service found stays false and the balance 0, so a bond that was entered
    // ends as not found.
    if (clsAS400Query* payments = e_.paymentService())
        balance = PayDownFrame::GetBondBalance(*payments, year, type, sequence, &found);
    frame->lblBNDBAL()->setCaption(PayDownFrame::FormatCurrency(balance));

    // The holders are counted only on a change of firms and while the address service exists. With
    // a single holder the bond stays on the attorney, and the refund reminder is left to
    // AttorneySave::finish.
    if (IsChangingFirms() && e_.addressService()) {
        const qint32 holders =
            PayDownFrame::CountBondHolders(*e_.addressService(), year, type, sequence);
        if (holders > 1) {
            frame->setBond(0, QString(), 0);
            MessageBox::show(e_.window,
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
    // A bond kept as loaded passes even with nothing left on it, so an old attorney record can
    // still be edited. Going from sequence 15 to 16 makes it a new choice, and that needs a
    // balance above zero.
    if ((frame->BondSequence() != e_.loadedBondSeq() || frame->BondYear() != e_.loadedBondYear()) &&
        !(balance > 0)) {
        ShowFieldError(frame->cboLAWBNDYER(), QStringLiteral("No pending bond for ") + bondNumber);
        return true;
    }
    return false;
}

}  // namespace zanto
