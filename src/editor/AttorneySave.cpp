/*
 * Writes an attorney address in one transaction and, after the commit, does what follows from it.
 * SaveRecord calls write, which asks about a changed name and hands writeWithin to SaveAttempts as
 * a repeatable attempt; finish runs only when the result says saved. Each outcome travels in
 * Result, which is reset at the start of every attempt. Statement failures are learned from the
 * query's Error signal, so run and NextAddressNumber listen to it around each Execute.
 */
#include "AttorneySave.h"

#include <QApplication>
#include <QDate>

#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/format/Formatting.h"
#include "core/save/SaveAttempts.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "editor/PayDownFrame.h"
#include "ui/controls/MailSlot.h"
#include "ui/forms/MessageBox.h"
#include "ui/forms/WaitCursor.h"

namespace zanto {

namespace {

// A second clerk's save taking the new number first: the retries are bounded so that a key
// refused for another reason cannot loop.
constexpr int kNumberAttempts = 20;

// One function object for the whole process, built on first use, so that the TestHook class and
// writeWithin reach the same one.
std::function<void(qint32, qint16)>& afterNumberingHook() {
    static std::function<void(qint32, qint16)> hook;
    return hook;
}

}  // namespace

AttorneySave::TestHook::TestHook(std::function<void(qint32, qint16)> afterNumbering) {
    afterNumberingHook() = std::move(afterNumbering);
}

// Leaves no hook at all: when two TestHook objects overlap, the second replaces the first, and the
// end of either clears it.
AttorneySave::TestHook::~TestHook() {
    afterNumberingHook() = {};
}

// The three queries are children of this object and are deleted with it. One works on the address
// rows, one on the case renames and one on the bond balance.
AttorneySave::AttorneySave(QWidget* window, QObject* parent)
    : QObject(parent),
      window_(window),
      adoLAWADR(new clsAS400Query(this)),
      adoMASTER(new clsAS400Query(this)),
      adoPAYMNT(new clsAS400Query(this)) {
    adoLAWADR->setPrepared(true);
}

AttorneySave::~AttorneySave() = default;

qint16 AttorneySave::NextAddressNumber(clsAS400Query& query, qint32 regis, bool* ok) {
    bool failed = false;
    // The handler writes to a local variable by reference, so it must be disconnected before the
    // method returns; a later error of the same query would otherwise write to a variable that is
    // gone.
    const auto connection = connect(&query, &clsAS400Query::Error, &query,
                                    [&failed](qint32&, QString&) { failed = true; });
    query.Execute(AttorneySaveStatements::HighestAddressNumber(), {regis});
    disconnect(connection);
    qint16 next = 0;
    // With 4 as the highest number the result is 5. No addresses give an empty maximum, which
    // converts to 0 and so yields 1. After a failure the result stays 0, which is no usable
    // number.
    if (!failed)
        next = static_cast<qint16>(query.FieldValue(QStringLiteral("MAXLAWNUM")).toInt() + 1);
    query.CloseQuery();
    if (ok)
        *ok = !failed;
    return next;
}

// Returns whether the Execute raised no Error. The insert and update calls pass an empty statement
// because they have put theirs in with setSQL just before.
bool AttorneySave::run(clsAS400Query* query, const QString& statement, const QVariantList& params) {
    bool failed = false;
    const auto connection = connect(query, &clsAS400Query::Error, this,
                                    [&failed](qint32&, QString&) { failed = true; });
    query->Execute(statement, params);
    disconnect(connection);
    return !failed;
}

void AttorneySave::showStatus(const QString& text) {
    if (status_)
        status_(text);
}

AttorneySave::Result AttorneySave::SaveRecord(const AttorneyAddress& record) {
    const Result result = write(record);
    // Only a committed row gets this far, so other windows are not told of a save that was rolled
    // back.
    if (result.saved)
        finish(record, result);
    return result;
}

AttorneySave::Result AttorneySave::write(const AttorneyAddress& record) {
    WaitCursor hourglass;
    Result result;
    // The question comes before the transaction, so that no lock is held while the box waits:
    // the stored name is read again inside it, and a save of another clerk in between stops
    // this one (writeWithin), so that what is written follows the answer given.
    StoredName seen;
    // Only address 1 is read ahead, because only its name is carried into the cases; for other
    // numbers writeWithin gets no stored name to compare with.
    if (record.AttorneyAddressNo == 1) {
        if (!run(adoLAWADR, AddressLoadStatements::Address(), {record.AttorneyRegis, 1})) {
            const SaveAttempts::Outcome told =
                SaveAttempts::tell(window_, SaveAttempt::statementFailed(*adoLAWADR));
            // Exactly one of the two flags is set, so the caller can tell a save worth pressing
            // again from a failed statement.
            result.busy = told == SaveAttempts::Outcome::Busy;
            result.databaseError = !result.busy;
            return result;
        }
        seen.found = !adoLAWADR->EOF();
        seen.name = adoLAWADR->FieldValue(QStringLiteral("LAWNAM")).toString();
        adoLAWADR->CloseQuery();
        if (seen.found && seen.name != record.LAWNAM) {
            MessageBox::show(window_,
                             QStringLiteral("You have changed an existing attorney name.") +
                                 QStringLiteral("\r\n") +
                                 QStringLiteral("Please wait while we convert the existing cases "
                                                "for this attorney."),
                             QStringLiteral("Change Attorney Name"));
        }
    }
    // The lambda may run several times. It takes the same record and the same answer each time,
    // and writeWithin clears the result first, so only the last attempt's outcome remains.
    const SaveAttempts::Outcome outcome = SaveAttempts::run(window_, [&] {
        return writeWithin(record, &result, record.AttorneyAddressNo == 1 ? &seen : nullptr);
    });
    // A moved name arrives as Done, since running the attempt again would meet the same
    // difference. Here it becomes busy, and the reset also clears nameMovedOn and storedName: the
    // caller of write sees only busy.
    if (outcome == SaveAttempts::Outcome::Done && result.nameMovedOn) {
        MessageBox::show(
            window_,
            QStringLiteral("Another user saved this attorney's name while you were saving (it is "
                           "now \"%1\"). Nothing was saved; press Save again to save your "
                           "changes.")
                .arg(result.storedName),
            QStringLiteral("Warning"), MessageBox::Buttons::OkOnly, MessageBox::Icon::Exclamation);
        result = Result();
        result.busy = true;
        return result;
    }
    if (outcome == SaveAttempts::Outcome::Done)
        return result;
    // Nothing is handed back as saved.
    result = Result();
    result.busy = outcome == SaveAttempts::Outcome::Busy;
    result.databaseError = outcome == SaveAttempts::Outcome::Failed;
    return result;
}

// Works on its own copy of the screen record, so that a repeated attempt starts from the unchanged
// input. Every early return leaves the transaction uncommitted.
SaveAttempt AttorneySave::writeWithin(const AttorneyAddress& screen, Result* written,
                                      const StoredName* seen) {
    *written = Result();
    AttorneyAddress record = screen;
    record.LAWRGS = record.AttorneyRegis;
    record.LAWUSR = record.UserID;
    // Month, day and four-digit year without separators: the fifth of March gives 0305 followed by
    // the year.
    record.LAWUDT = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    qint16 number = record.AttorneyAddressNo;

    DatabaseTransaction transaction;
    if (!transaction.isActive())
        return SaveAttempt::notBegun(transaction);
    bool nameChanged = false;
    if (number == 0) {
        // A new address: the next number, and never an update of a row found there, which
        // would be another clerk's address of the same moment. Clerks adding addresses to one
        // attorney take their numbers one after the other.
        if (!Database::serialise(Database::SerialLock::AddressNumber, record.LAWRGS))
            return SaveAttempt::lockRefused();
        bool ok = false;
        // Read after the lock is granted: a number read before it could already be taken by the
        // save this one waited for.
        number = NextAddressNumber(*adoLAWADR, record.LAWRGS, &ok);
        if (!ok)
            return SaveAttempt::statementFailed(*adoLAWADR);
        if (afterNumberingHook())
            afterNumberingHook()(record.LAWRGS, number);
        // Each insert has a savepoint of its own, so a refused one is undone alone while the outer
        // transaction and its lock go on. The first insert counts as try 1, which makes
        // kNumberAttempts the total number of inserts.
        for (int tries = 1;; ++tries) {
            record.LAWNUM = number;
            DatabaseTransaction savepoint;
            adoLAWADR->setSQL(AttorneySaveStatements::InsertAddress());
            if (run(adoLAWADR, QString(), record.values())) {
                if (!savepoint.commit())
                    return SaveAttempt::notCommitted(savepoint);
                break;
            }
            // Only a duplicate key is worth another number; any other error, or the last allowed
            // try, ends the attempt.
            if (!adoLAWADR->lastErrorIsKeyViolation() || tries >= kNumberAttempts)
                return SaveAttempt::statementFailed(*adoLAWADR);
            // The refused insert is undone first, so that the highest number is read in the outer
            // transaction.
            savepoint.rollback();
            const qint16 next = NextAddressNumber(*adoLAWADR, record.LAWRGS, &ok);
            if (!ok)
                return SaveAttempt::statementFailed(*adoLAWADR);
            // Moves forward even when the new reading does not show the row in the way: with 5
            // refused and 5 read again, 6 is tried; with 8 read, 8 is tried.
            number = std::max<qint16>(next, static_cast<qint16>(number + 1));
        }
    } else {
        record.LAWNUM = number;
        if (!run(adoLAWADR, AddressLoadStatements::Address(), {record.LAWRGS, number}))
            return SaveAttempt::statementFailed(*adoLAWADR);
        const bool found = !adoLAWADR->EOF();
        const QString storedName = adoLAWADR->FieldValue(QStringLiteral("LAWNAM")).toString();
        adoLAWADR->CloseQuery();
        // A row that has appeared or vanished counts as a difference, and so does another name. A
        // row absent both times is no difference, and the save goes on to insert it.
        if (seen && (found != seen->found || (found && storedName != seen->name))) {
            // The transaction rolls back as it goes out of scope: nothing was written.
            written->nameMovedOn = true;
            written->storedName = storedName;
            return SaveAttempt::done();
        }
        // A row inserted here as number 1 replaces no stored name, so it starts no cascade.
        nameChanged = found && number == 1 && storedName != record.LAWNAM;
        // Renames queue behind each other before the first row is written: two cascades would
        // otherwise lock case rows in crossing orders (an attorney who prosecutes the other's
        // cases), and of two renames of one attorney the later one wins everywhere.
        if (nameChanged && !Database::serialise(Database::SerialLock::CaseNames, 0))
            return SaveAttempt::lockRefused();
        // Both statements are given the same record.values(), so their parameters must keep the
        // same order.
        adoLAWADR->setSQL(found ? AttorneySaveStatements::UpdateAddress()
                                : AttorneySaveStatements::InsertAddress());
        if (!run(adoLAWADR, QString(), record.values()))
            return SaveAttempt::statementFailed(*adoLAWADR);
    }

    if (nameChanged) {
        const struct {
            QString status;
            QString statement;
        } steps[] = {
            {QStringLiteral("Updating civil cases..."),
             AttorneySaveStatements::RenameCivilAttorneyOfRecord()},
            {QStringLiteral("Updating criminal cases..."),
             AttorneySaveStatements::RenameCriminalAttorneyOfRecord()},
            {QStringLiteral("Updating  prosecuting attorneys..."),
             AttorneySaveStatements::RenameProsecutor()},
        };
        // The three statements take the same parameters in the same order. They run before the
        // commit, so a failure in the last one also undoes the address row and the earlier
        // renames.
        for (const auto& step : steps) {
            showStatus(step.status);
            if (!run(adoMASTER, step.statement, {record.LAWRGS, record.LAWNAM, record.LAWRGS}))
                return SaveAttempt::statementFailed(*adoMASTER);
        }
    }

    if (!transaction.commit())
        return SaveAttempt::notCommitted(transaction);
    // Filled only after the commit, so a caller never finds a number or name that was not written.
    written->saved = true;
    written->nameChanged = nameChanged;
    written->AttorneyRegis = record.LAWRGS;
    written->AttorneyName = record.LAWNAM;
    written->AttorneyAddressNo = number;
    return SaveAttempt::done();
}

void AttorneySave::finish(const AttorneyAddress& record, const Result& result) {
    // Tested here as well as in SaveRecord, because callers of writeWithin call this method
    // directly.
    if (!result.saved)
        return;
    WaitCursor hourglass;
    // The save is already committed at this point, so the reminder cannot hold it back. It appears
    // only when the bond still has money on it.
    if (record.IsChangingFirms()) {
        bool found = false;
        const double balance = PayDownFrame::GetBondBalance(
            *adoPAYMNT, record.LAWBNDYER, record.LAWBNDTYP, record.LAWBNDSEQ, &found);
        adoPAYMNT->CloseQuery();
        if (balance > 0) {
            const QString bond = FormatCaseNumber(record.LAWBNDYER, record.LAWBNDTYP,
                                                  record.LAWBNDSEQ, QString(), 0, true);
            MessageBox::show(window_,
                             QStringLiteral("This attorney appears to have changed firms. The "
                                            "pay-down bond ") +
                                 bond +
                                 QStringLiteral(" should be refunded to the previous law-firm."),
                             QStringLiteral("Reminder"), MessageBox::Buttons::OkOnly,
                             MessageBox::Icon::Information);
        }
    }
    // Button and mail slot are guarded pointers: they read as null when never set or already
    // destroyed, and the step is then skipped.
    if (cmdSave_)
        cmdSave_->setEnabled(false);
    if (mailslot_)
        mailslot_->Send(QStringLiteral("SAVE"));
}

}  // namespace zanto
