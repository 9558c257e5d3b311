/*
 * Decides from an attorney's use count whether an address may be deleted, and carries the deletion
 * out. cmdDelete_Click does the reading and asking, then hands over to DeleteRecord, which
 * confirms or validates and writes in one transaction. The outcome travels back in a Result, and
 * the caller acts on it. Two query objects live as long as the unit and are reused from call to
 * call, so a result is closed once it has been read.
 */
#include "AddressDeletion.h"

#include <QApplication>
#include <optional>

#include "api/clsDefaultProsecutors.h"
#include "core/editor/AddressDeletionStatements.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/save/SaveAttempts.h"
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
    // Failure is learned from the Error signal, as Execute returns just a count. The handler
    // refers to a local variable, so it must be disconnected before this function returns.
    const auto connection = QObject::connect(&query, &clsAS400Query::Error, &query,
                                             [&failed](qint32&, QString&) { failed = true; });
    const qint32 n = query.Execute(statement, params);
    QObject::disconnect(connection);
    // Filled in after a failure too, so callers look at the returned bool before the count.
    if (affected)
        *affected = n;
    return !failed;
}

// What the window does after a failure that has been shown.
AddressDeletion::Outcome outcomeOf(SaveAttempts::Outcome told) {
    // Called for failures alone; whatever is not Busy counts as a database error.
    return told == SaveAttempts::Outcome::Busy ? AddressDeletion::Outcome::Busy
                                               : AddressDeletion::Outcome::DatabaseError;
}

}  // namespace

// The window, button and save unit belong to others and are held by QPointer, which turns null
// when they are destroyed. The queries are children of this object.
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
    // The registration number is passed four times, once for each parameter of the statement. The
    // counts of the rows returned are added up: 2, 0, 1 and 3 give 6.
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
    // A failed count also gives 0, which looks like an attorney without uses. A caller that
    // deletes on 0 must therefore check ok first.
    return ran ? total : 0;
}

AddressDeletion::Result AddressDeletion::cmdDelete_Click(qint32 AttorneyRegis,
                                                         qint16 AttorneyAddressNo) {
    Result result;
    WaitCursor hourglass;
    bool hasNumberOne = false;
    // For address number 1 or lower there is no other number 1 to look for, so the flag stays
    // false and the use count alone decides.
    if (AttorneyAddressNo > 1) {
        if (!run(*adoLAWADR, AddressLoadStatements::Address(), {AttorneyRegis, 1})) {
            // The wait cursor is put back before a message box opens, here and after the count.
            hourglass.restore();
            result.outcome =
                outcomeOf(SaveAttempts::tell(window_, SaveAttempt::statementFailed(*adoLAWADR)));
            return result;
        }
        hasNumberOne = !adoLAWADR->EOF();
        adoLAWADR->CloseQuery();
    }
    bool ok = false;
    const qint32 uses = UseCount(AttorneyRegis, &ok);
    hourglass.restore();
    if (!ok) {
        result.outcome =
            outcomeOf(SaveAttempts::tell(window_, SaveAttempt::statementFailed(*adoMASTER)));
        return result;
    }

    // With 3 uses, address 2 is deleted if a number 1 exists, because the cases keep an address.
    // Without a number 1, address 2 leads to the question below, and address 1 itself is refused.
    if (uses == 0 || hasNumberOne) {
        result = DeleteRecord(AttorneyRegis, AttorneyAddressNo, false);
        // DeleteRecord starts a new Result with a count of 0, so the count is put in afterwards.
        result.useCount = uses;
        return result;
    }
    // Disabled before the user is asked, so it stays off after a refusal or a No.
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
    // A plain deletion is confirmed here. For the change to number 1 the user has already agreed
    // in cmdDelete_Click, so what remains is to check the screen that will be saved.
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

    // Stands in when no save unit was given or it no longer exists. It lives until the method
    // ends, so the pointer below stays valid through finish.
    AttorneySave ownSave(window_);
    AttorneySave* save = save_ ? save_.data() : &ownSave;
    // Declared outside the block because finish needs them after the commit.
    AttorneyAddress record;
    AttorneySave::Result saved;
    bool notDeleted = false;
    // The deletion with what goes with it, run again whole after a deadlock.
    const SaveAttempts::Outcome outcome = SaveAttempts::run(window_, [&]() -> SaveAttempt {
        notDeleted = false;
        DatabaseTransaction transaction;
        if (!transaction.isActive())
            return SaveAttempt::notBegun(transaction);
        qint32 affected = 0;
        if (!run(*adoLAWADR, AddressDeletionStatements::DeleteAddress(),
                 {AttorneyRegis, AttorneyAddressNo}, &affected))
            return SaveAttempt::statementFailed(*adoLAWADR);
        // 0 means the row was not there, 2 or more that the key matched several; neither may be
        // committed. The attempt still ends as done, since no statement failed, and notDeleted
        // tells the two endings apart.
        if (affected != 1) {
            // Rolled back on leaving; the clerk is told below.
            notDeleted = true;
            return SaveAttempt::done();
        }

        clsDefaultProsecutors prosecutors;
        std::optional<DatabaseFailure> prosecutorsFailed;
        // The calls on prosecutors below have their errors collected through this signal. The
        // first is kept, as later ones may merely follow from it.
        connect(&prosecutors, &clsDefaultProsecutors::Error, this,
                [&](qint32& number, QString& text) {
                    if (!prosecutorsFailed)
                        prosecutorsFailed = DatabaseFailure{number, text};
                });
        if (MakeNumberOne) {
            record = screenRecord_ ? screenRecord_() : AttorneyAddress();
            // The key is set over whatever the screen holds: same attorney, number 1.
            record.AttorneyRegis = AttorneyRegis;
            record.AttorneyAddressNo = 1;
            // Writes inside the transaction opened above and leaves the commit to this method, so
            // the old address and the new number 1 change together or not at all.
            const SaveAttempt resaved = save->writeWithin(record, &saved);
            if (resaved.end != SaveAttempt::End::Done)
                return resaved;
            // The default prosecutor entries move from the old number to 1 once that address has
            // been written.
            prosecutors.ReNumber(AttorneyRegis, AttorneyAddressNo, AttorneyRegis, 1);
        } else {
            prosecutors.Delete(AttorneyRegis, AttorneyAddressNo);
        }
        if (prosecutorsFailed)
            return SaveAttempt::failed(*prosecutorsFailed);
        if (!transaction.commit())
            return SaveAttempt::notCommitted(transaction);
        return SaveAttempt::done();
    });
    if (outcome != SaveAttempts::Outcome::Done) {
        result.outcome = outcomeOf(outcome);
        return result;
    }
    if (notDeleted) {
        MessageBox::show(window_, QStringLiteral("Error on delete--operation cancelled."),
                         QStringLiteral("Error"));
        result.outcome = Outcome::NotDeleted;
        return result;
    }

    if (MakeNumberOne) {
        // Called after the commit, so the closing steps of a save do not happen for one that was
        // rolled back.
        save->finish(record, saved);
        result.outcome = Outcome::Renumbered;
        result.AttorneyRegis = saved.AttorneyRegis;
        result.AttorneyName = saved.AttorneyName;
        result.AttorneyAddressNo = saved.AttorneyAddressNo;
    } else {
        // The name stays empty here; only a renumbering fills it.
        result.outcome = Outcome::Deleted;
        result.AttorneyRegis = AttorneyRegis;
        result.AttorneyAddressNo = AttorneyAddressNo;
    }
    return result;
}

}  // namespace zanto
