#include "AddressDeletion.h"

#include <QApplication>

#include "api/clsDefaultProsecutors.h"
#include "core/editor/AddressDeletionStatements.h"
#include "core/editor/AddressLoadStatements.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "editor/AttorneySave.h"
#include "ui/forms/MessageBox.h"
#include "ui/forms/WaitCursor.h"

namespace zanto {

namespace {

// The component's own title, shown on a box that has none of its own.
const QString kApplicationTitle = QStringLiteral("ZANTOAttorney");

// Runs a statement; false (the error kept on the object) when it failed.
bool run(clsAS400Query& query, const QString& statement, const QVariantList& params,
         qint32* affected = nullptr) {
    bool failed = false;
    const auto connection = QObject::connect(&query, &clsAS400Query::Error, &query,
                                             [&failed](qint32&, QString&) { failed = true; });
    const qint32 n = query.Execute(statement, params);
    QObject::disconnect(connection);
    if (affected)
        *affected = n;
    return !failed;
}

}  // namespace

AddressDeletion::AddressDeletion(QWidget* window, QWidget* cmdDelete, AttorneySave* save,
                                 QObject* parent)
    : QObject(parent),
      window_(window),
      cmdDelete_(cmdDelete),
      save_(save),
      adoLAWADR(new clsAS400Query(this)),
      adoMASTER(new clsAS400Query(this)) {}

AddressDeletion::~AddressDeletion() = default;

qint32 AddressDeletion::UseCount(qint32 AttorneyRegis, bool* ok) {
    qint32 total = 0;
    const bool ran = run(*adoMASTER, AddressDeletionStatements::UseCount(),
                         {AttorneyRegis, AttorneyRegis, AttorneyRegis, AttorneyRegis});
    if (ran) {
        while (!adoMASTER->EOF()) {
            total += adoMASTER->FieldValue(QStringLiteral("USECOUNT")).toInt();
            adoMASTER->MoveNext();
        }
    }
    adoMASTER->CloseQuery();
    if (ok)
        *ok = ran;
    return ran ? total : 0;
}

AddressDeletion::Result AddressDeletion::cmdDelete_Click(qint32 AttorneyRegis,
                                                         qint16 AttorneyAddressNo) {
    Result result;
    WaitCursor hourglass;
    bool hasNumberOne = false;
    if (AttorneyAddressNo > 1) {
        if (!run(*adoLAWADR, AddressLoadStatements::Address(), {AttorneyRegis, 1})) {
            hourglass.restore();
            adoLAWADR->ShowError(window_);
            result.outcome = Outcome::DatabaseError;
            return result;
        }
        hasNumberOne = !adoLAWADR->EOF();
        adoLAWADR->CloseQuery();
    }
    bool ok = false;
    const qint32 uses = UseCount(AttorneyRegis, &ok);
    hourglass.restore();
    if (!ok) {
        adoMASTER->ShowError(window_);
        result.outcome = Outcome::DatabaseError;
        return result;
    }

    if (uses == 0 || hasNumberOne) {
        result = DeleteRecord(AttorneyRegis, AttorneyAddressNo, false);
        result.useCount = uses;
        return result;
    }
    if (cmdDelete_)
        cmdDelete_->setEnabled(false);
    result.useCount = uses;
    const QString associated = QStringLiteral("This attorney is associated with ") +
                               QString::number(uses) + QStringLiteral(" existing litigant(s).  ");
    if (AttorneyAddressNo <= 1) {
        MessageBox::show(window_, associated + QStringLiteral("Deletion cancelled."),
                         QStringLiteral("Error"));
        result.outcome = Outcome::Refused;
        return result;
    }
    const MessageBox::Answer answer = MessageBox::show(
        window_,
        associated +
            QStringLiteral("Would you like to make this the #1 address for this attorney?."),
        QStringLiteral("Edit Attorney Address"), MessageBox::Buttons::YesNo);
    if (answer != MessageBox::Answer::Yes) {
        result.outcome = Outcome::Refused;
        return result;
    }
    result = DeleteRecord(AttorneyRegis, AttorneyAddressNo, true);
    result.useCount = uses;
    // The clerk has been asked to try again in a moment: with this button.
    if (result.outcome == Outcome::Busy && cmdDelete_)
        cmdDelete_->setEnabled(true);
    return result;
}

AddressDeletion::Result AddressDeletion::DeleteRecord(qint32 AttorneyRegis,
                                                      qint16 AttorneyAddressNo,
                                                      bool MakeNumberOne) {
    Result result;
    if (!MakeNumberOne) {
        if (MessageBox::show(
                window_, QStringLiteral("You are about to delete this record.  Continue?"),
                kApplicationTitle, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes) {
            result.outcome = Outcome::Declined;
            return result;
        }
    } else if (recordIsInvalid_ && recordIsInvalid_()) {
        result.outcome = Outcome::Declined;
        return result;
    }

    DatabaseTransaction transaction;
    if (!transaction.began(window_)) {
        result.outcome = Outcome::Busy;
        return result;
    }
    qint32 affected = 0;
    if (!run(*adoLAWADR, AddressDeletionStatements::DeleteAddress(),
             {AttorneyRegis, AttorneyAddressNo}, &affected)) {
        transaction.rollback();
        adoLAWADR->ShowError(window_);
        result.outcome = Outcome::DatabaseError;
        return result;
    }
    if (affected != 1) {
        transaction.rollback();
        MessageBox::show(window_, QStringLiteral("Error on delete--operation cancelled."),
                         QStringLiteral("Error"));
        result.outcome = Outcome::NotDeleted;
        return result;
    }

    clsDefaultProsecutors prosecutors;
    bool prosecutorsFailed = false;
    qint32 errorNumber = 0;
    QString errorText;
    connect(&prosecutors, &clsDefaultProsecutors::Error, this, [&](qint32& number, QString& text) {
        prosecutorsFailed = true;
        errorNumber = number;
        errorText = text;
    });
    auto prosecutorFailure = [&]() {
        transaction.rollback();
        MessageBox::showDatabaseError(window_, errorNumber, errorText);
        result = Result();
        result.outcome = Outcome::DatabaseError;
        return result;
    };

    AttorneySave ownSave(window_);
    AttorneySave* save = save_ ? save_.data() : &ownSave;
    AttorneyAddress record;
    AttorneySave::Result saved;
    if (MakeNumberOne) {
        record = screenRecord_ ? screenRecord_() : AttorneyAddress();
        record.AttorneyRegis = AttorneyRegis;
        record.AttorneyAddressNo = 1;
        saved = save->write(record);
        if (!saved.saved) {
            // Shown by the save.
            transaction.rollback();
            result.outcome = Outcome::DatabaseError;
            return result;
        }
        prosecutors.ReNumber(AttorneyRegis, AttorneyAddressNo, AttorneyRegis, 1);
        if (prosecutorsFailed)
            return prosecutorFailure();
    } else {
        prosecutors.Delete(AttorneyRegis, AttorneyAddressNo);
        if (prosecutorsFailed)
            return prosecutorFailure();
    }
    if (!transaction.committed(window_)) {
        result.outcome = Outcome::DatabaseError;
        return result;
    }

    if (MakeNumberOne) {
        save->finish(record, saved);
        result.outcome = Outcome::Renumbered;
        result.AttorneyRegis = saved.AttorneyRegis;
        result.AttorneyName = saved.AttorneyName;
        result.AttorneyAddressNo = saved.AttorneyAddressNo;
    } else {
        result.outcome = Outcome::Deleted;
        result.AttorneyRegis = AttorneyRegis;
        result.AttorneyAddressNo = AttorneyAddressNo;
    }
    return result;
}

}  // namespace zanto
