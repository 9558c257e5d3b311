/*
 * Registers attorneys from a roll in the registry, one transaction each, so one failure does not
 * undo the others. For each entry, registerOne looks the number up, inserts the name, adds the
 * address when it is complete, and commits; registerEntries repeats attempts that end as transient
 * and collects one result per entry handled. The clerk's right is read separately by mayRegister,
 * which registerEntries does not call, so a caller has to ask first.
 */
#include "RollImport.h"

#include <QDate>

#include "core/editor/AttorneyAddress.h"
#include "core/editor/AttorneyImportStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/save/SaveAttempts.h"
#include "core/security/SecurityStatements.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"

namespace zanto {

namespace {

using Outcome = RollImport::Result::Outcome;

// The editor's record of the new attorney's address 1: the roll's address, firm, phone and
// e-mail on the row the import wrote, which keeps its empty LAWACT and unset service type.
AttorneyAddress addressOf(const RollEntry& e, const QString& userId) {
    AttorneyAddress a;
    a.LAWST1 = e.street1;
    a.LAWST2 = e.street2;
    a.LAWCTY = e.city;
    a.LAWSTA = e.state;
    a.LAWZIP = e.zip;
    a.LAWNAM = e.name;
    a.LAWPHN = double(e.phone);
    a.LAWEML = e.email;
    a.LAWFRM = e.firm;
    a.LAWUDT = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    a.LAWUSR = userId;
    a.LAWRGS = e.regis;
    // Number and address 1 together name the row that InsertAttorney has just written.
    a.LAWNUM = 1;
    return a;
}

// One attempt at registering one attorney, in a transaction of its own.
SaveAttempt registerOne(const RollEntry& e, const QString& userId, Outcome* outcome) {
    // Once a row has been written, done() is reached only through commit(); the earlier done()
    // returns have written nothing.
    DatabaseTransaction transaction;
    if (!transaction.isActive())
        return SaveAttempt::notBegun(transaction);
    clsAS400Query query;
    bool failed = false;
    // The flag stays set once an error arrives, so the query must not be used further in this
    // attempt; a retry starts with a new query and flag.
    QObject::connect(&query, &clsAS400Query::Error,
                     [&failed](qint32&, QString&) { failed = true; });
    query.Execute(AttorneyImportStatements::AttorneyExists(), {e.regis});
    if (failed)
        return SaveAttempt::statementFailed(query);
    if (!query.EOF()) {
        *outcome = Outcome::AlreadyRegistered;
        return SaveAttempt::done();
    }
    query.CloseQuery();
    const qint32 rows =
        query.Execute(AttorneyImportStatements::InsertAttorney(),
                      AttorneyImportStatements::InsertAttorneyValues(userId, e.regis, e.name));
    if (failed) {
        // Another clerk registered the attorney since the look-up.
        if (query.lastErrorIsKeyViolation()) {
            *outcome = Outcome::AlreadyRegistered;
            return SaveAttempt::done();
        }
        return SaveAttempt::statementFailed(query);
    }
    // An insert can end without an error and still write nothing; that must not be reported as a
    // registration.
    if (rows < 1)
        return SaveAttempt::failed({0, QStringLiteral("No row was written.")});
    *outcome = Outcome::RegisteredNameOnly;
    // Without a complete address the update is skipped as a whole, so the roll's firm, phone and
    // e-mail are not written either.
    if (e.hasAddress()) {
        query.setSQL(AttorneySaveStatements::UpdateAddress());
        query.Execute(QString(), addressOf(e, userId).values());
        if (failed)
            return SaveAttempt::statementFailed(query);
        *outcome = Outcome::Registered;
    }
    if (!transaction.commit())
        return SaveAttempt::notCommitted(transaction);
    return SaveAttempt::done();
}

}  // namespace

// False has two meanings: when the rights cannot be read, *error holds the reason; when the clerk
// is unknown or lacks the right, *error is left untouched.
bool RollImport::mayRegister(const QString& userId, QString* error) {
    clsAS400Query query;
    QString failure;
    QObject::connect(&query, &clsAS400Query::Error, [&failure](qint32& number, QString& text) {
        failure = QStringLiteral("The clerk's rights cannot be read (error %1): %2")
                      .arg(number)
                      .arg(text);
    });
    query.Execute(SecurityStatements::UserRights(), {userId});
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    return !query.EOF() &&
           query.FieldValue(QStringLiteral("SECF50")).toString().trimmed() == QLatin1String("Y");
}

QList<RollImport::Result> RollImport::registerEntries(const QList<RollEntry>& entries,
                                                      const QString& userId,
                                                      const RollProgress& progress) {
    QList<Result> results;
    const qint64 total = entries.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Stopping takes effect between attorneys: those already registered stay so, and the
        // entries not reached have no result, which makes the list shorter than entries.
        if (progress && !progress(RollStage::Registering, i, total))
            break;
        const RollEntry& e = entries.at(i);
        Result r;
        r.regis = e.regis;
        r.line = e.line;
        r.name = e.name;
        SaveAttempt attempt;
        // Tries start at 1, so kAttempts includes the first attempt. Only a transient end is
        // repeated; success or another failure leaves the loop at once.
        for (int tries = 1;; ++tries) {
            r.outcome = Outcome::Failed;
            attempt = registerOne(e, userId, &r.outcome);
            if (attempt.end != SaveAttempt::End::Transient || tries >= SaveAttempts::kAttempts)
                break;
        }
        if (attempt.end != SaveAttempt::End::Done) {
            // registerOne may already have set Registered or RegisteredNameOnly when the update or
            // the commit failed, so the outcome is put back.
            r.outcome = Outcome::Failed;
            r.reason = attempt.failure.text;
        }
        results.append(r);
    }
    // The answer is ignored because nothing is left to stop. After a stop, done remains below
    // total.
    if (progress)
        progress(RollStage::Registering, results.size(), total);
    return results;
}

// Failed with the reason "No row was written." reads "Not registered: No row was written."
QString RollImport::Result::text() const {
    const QString outcomeWords = outcomeText(outcome);
    return reason.isEmpty() ? outcomeWords : outcomeWords + QStringLiteral(": ") + reason;
}

QString RollImport::outcomeText(Result::Outcome outcome) {
    switch (outcome) {
        case Outcome::Registered:
            return QStringLiteral("Registered with the roll's address");
        case Outcome::RegisteredNameOnly:
            return QStringLiteral("Registered with the name only (the roll gives no address)");
        case Outcome::AlreadyRegistered:
            return QStringLiteral("Already registered; nothing changed");
        case Outcome::Failed:
            return QStringLiteral("Not registered");
    }
    // Reached only by a value outside the four outcomes.
    return {};
}

}  // namespace zanto
