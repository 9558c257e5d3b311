#include "AttorneySave.h"

#include <QApplication>
#include <QDate>

#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/format/Formatting.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/ErrorPresenter.h"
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
// A save that the engine gave up as a deadlock or a serialisation failure is run again whole,
// this many times at most, before the clerk is told.
constexpr int kTransientAttempts = 5;

std::function<void(qint32, qint16)>& afterNumberingHook() {
    static std::function<void(qint32, qint16)> hook;
    return hook;
}

}  // namespace

AttorneySave::TestHook::TestHook(std::function<void(qint32, qint16)> afterNumbering) {
    afterNumberingHook() = std::move(afterNumbering);
}

AttorneySave::TestHook::~TestHook() {
    afterNumberingHook() = {};
}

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
    const auto connection = connect(&query, &clsAS400Query::Error, &query,
                                    [&failed](qint32&, QString&) { failed = true; });
    query.Execute(AttorneySaveStatements::HighestAddressNumber(), {regis});
    disconnect(connection);
    qint16 next = 0;
    if (!failed)
        next = static_cast<qint16>(query.FieldValue(QStringLiteral("MAXLAWNUM")).toInt() + 1);
    query.CloseQuery();
    if (ok)
        *ok = !failed;
    return next;
}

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
    if (result.saved)
        finish(record, result);
    return result;
}

AttorneySave::Result AttorneySave::write(const AttorneyAddress& screen) {
    WaitCursor hourglass;
    Result result;
    AttorneyAddress record = screen;
    record.LAWRGS = record.AttorneyRegis;
    record.LAWUSR = record.UserID;
    record.LAWUDT = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    const qint16 requested = record.AttorneyAddressNo;
    qint16 number = requested;

    clsAS400Query* failedOn = nullptr;
    bool transient = false;
    auto failure = [&](clsAS400Query* query) {
        failedOn = query;
        transient = query->lastErrorIsTransient();
        return result;
    };
    // A lock that could not be taken is shown at once, unless it was a deadlock, which is run
    // again.
    auto lockFailure = [&]() {
        const DatabaseFailure refused = Database::lastFailure();
        transient = refused.text.contains(QLatin1String("40P01"));
        if (!transient)
            ErrorPresenter::present(window_, refused);
        return result;
    };

    // The question comes before the transaction, so that no lock is held while the box waits:
    // the stored name is read again inside it, and what is written follows that reading.
    if (number == 1) {
        if (!run(adoLAWADR, AddressLoadStatements::Address(), {record.LAWRGS, number})) {
            adoLAWADR->ShowError(window_);
            result.databaseError = true;
            return result;
        }
        const bool found = !adoLAWADR->EOF();
        const QString stored = adoLAWADR->FieldValue(QStringLiteral("LAWNAM")).toString();
        adoLAWADR->CloseQuery();
        if (found && stored != record.LAWNAM) {
            MessageBox::show(window_,
                             QStringLiteral("You have changed an existing attorney name.") +
                                 QStringLiteral("\r\n") +
                                 QStringLiteral("Please wait while we convert the existing cases "
                                                "for this attorney."),
                             QStringLiteral("Change Attorney Name"));
        }
    }
    auto attempt = [&]() -> Result {
        number = requested;
        failedOn = nullptr;
        transient = false;
        DatabaseTransaction transaction;
        if (!transaction.began(window_)) {
            Result refused;
            refused.busy = true;
            return refused;
        }
        bool nameChanged = false;
        QString storedName;
        if (number == 0) {
            // A new address: the next number, and never an update of a row found there, which
            // would be another clerk's address of the same moment. Clerks adding addresses to
            // one attorney take their numbers one after the other.
            if (!Database::serialise(Database::SerialLock::AddressNumber, record.LAWRGS))
                return lockFailure();
            bool ok = false;
            number = NextAddressNumber(*adoLAWADR, record.LAWRGS, &ok);
            if (!ok)
                return failure(adoLAWADR);
            if (afterNumberingHook())
                afterNumberingHook()(record.LAWRGS, number);
            for (int tries = 1;; ++tries) {
                record.LAWNUM = number;
                DatabaseTransaction savepoint;
                adoLAWADR->setSQL(AttorneySaveStatements::InsertAddress());
                if (run(adoLAWADR, QString(), record.values())) {
                    if (!savepoint.commit())
                        return failure(adoLAWADR);
                    break;
                }
                if (!adoLAWADR->lastErrorIsKeyViolation() || tries >= kNumberAttempts)
                    return failure(adoLAWADR);
                savepoint.rollback();
                const qint16 next = NextAddressNumber(*adoLAWADR, record.LAWRGS, &ok);
                if (!ok)
                    return failure(adoLAWADR);
                number = std::max<qint16>(next, static_cast<qint16>(number + 1));
            }
        } else {
            record.LAWNUM = number;
            if (!run(adoLAWADR, AddressLoadStatements::Address(), {record.LAWRGS, number}))
                return failure(adoLAWADR);
            const bool found = !adoLAWADR->EOF();
            storedName = adoLAWADR->FieldValue(QStringLiteral("LAWNAM")).toString();
            adoLAWADR->CloseQuery();
            nameChanged = found && number == 1 && storedName != record.LAWNAM;
            // Renames queue behind each other before the first row is written: two cascades
            // would otherwise lock case rows in crossing orders (an attorney who prosecutes the
            // other's cases), and of two renames of one attorney the later one wins everywhere.
            if (nameChanged && !Database::serialise(Database::SerialLock::CaseNames, 0))
                return lockFailure();
            adoLAWADR->setSQL(found ? AttorneySaveStatements::UpdateAddress()
                                    : AttorneySaveStatements::InsertAddress());
            if (!run(adoLAWADR, QString(), record.values()))
                return failure(adoLAWADR);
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
            for (const auto& step : steps) {
                showStatus(step.status);
                if (!run(adoMASTER, step.statement, {record.LAWRGS, record.LAWNAM, record.LAWRGS}))
                    return failure(adoMASTER);
            }
        }

        if (!transaction.committed(window_)) {
            return result;
        }
        Result written;
        written.saved = true;
        written.nameChanged = nameChanged;
        written.AttorneyRegis = record.LAWRGS;
        written.AttorneyName = record.LAWNAM;
        written.AttorneyAddressNo = number;
        return written;
    };

    // Inside another writer's transaction (the deletion's re-save as number 1) a retry could not
    // undo what that transaction holds: the error goes to that writer instead.
    const bool outermost = Database::transactionDepth() == 0;
    for (int tries = 1;; ++tries) {
        result = attempt();
        if (result.saved || result.busy)
            return result;
        if (!transient || !outermost || tries >= kTransientAttempts)
            break;
    }
    if (transient && !failedOn)
        ErrorPresenter::present(window_, Database::lastFailure());
    result = Result();
    result.databaseError = true;
    // A failed statement is shown here; a refused begin or commit was shown where it happened.
    if (failedOn)
        failedOn->ShowError(window_);
    return result;
}

void AttorneySave::finish(const AttorneyAddress& record, const Result& result) {
    if (!result.saved)
        return;
    WaitCursor hourglass;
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
    if (cmdSave_)
        cmdSave_->setEnabled(false);
    if (mailslot_)
        mailslot_->Send(QStringLiteral("SAVE"));
}

}  // namespace zanto
