/*
 * Sorts a database failure into Busy, Transient or Failed, which decides whether a writer's work
 * is run again. The factories build a SaveAttempt from wherever the failure is held; run repeats
 * its callback on that verdict, and tell shows the last failure and reduces it to an Outcome.
 */
#include "SaveAttempts.h"

#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/ErrorPresenter.h"
#include "data/clsAS400Query.h"

namespace zanto {

namespace {

SaveAttempt::End endOf(const DatabaseFailure& failure) {
    // Tested before the transient case, so a failure that counts as both ends Busy and is not
    // repeated by run.
    if (Database::isConnectionLost(failure) || Database::isBusy(failure))
        return SaveAttempt::End::Busy;
    if (Database::isTransient(failure))
        return SaveAttempt::End::Transient;
    return SaveAttempt::End::Failed;
}

}  // namespace

SaveAttempt SaveAttempt::statementFailed(const clsAS400Query& query) {
    const DatabaseFailure failure{query.lastErrorNumber(), query.lastErrorText()};
    return {endOf(failure), failure};
}

SaveAttempt SaveAttempt::failed(const DatabaseFailure& failure) {
    return {endOf(failure), failure};
}

SaveAttempt SaveAttempt::notBegun(const DatabaseTransaction& transaction) {
    return {End::Busy, transaction.failure()};
}

SaveAttempt SaveAttempt::lockRefused() {
    DatabaseFailure failure = Database::lastFailure();
    // A lock that found the connection lost is told in the words every later step of the lost
    // transaction is refused with.
    DatabaseFailure over;
    if (Database::isConnectionLost(failure) && Database::refusesStatements(&over) &&
        Database::isConnectionLost(over))
        failure = over;
    const End end = endOf(failure);
    // A refused lock does not end Failed: that verdict is turned into Busy, while Transient is
    // kept so that run can repeat the work.
    return {end == End::Failed ? End::Busy : end, failure};
}

SaveAttempt SaveAttempt::notCommitted(const DatabaseTransaction& transaction) {
    return failed(transaction.failure());
}

SaveAttempts::Outcome SaveAttempts::run(QObject* window,
                                        const std::function<SaveAttempt()>& attempt) {
    const bool outermost = Database::transactionDepth() == 0;
    SaveAttempt last;
    // With kAttempts at 5, a failure that stays Transient ends the loop after the fifth call, the
    // first included.
    for (int tries = 1;; ++tries) {
        last = attempt();
        if (last.end != SaveAttempt::End::Transient || !outermost || tries >= kAttempts)
            break;
    }
    return tell(window, last);
}

SaveAttempts::Outcome SaveAttempts::tell(QObject* window, const SaveAttempt& attempt) {
    if (attempt.end == SaveAttempt::End::Done)
        return Outcome::Done;
    ErrorPresenter::present(window, attempt.failure);
    // A Transient that outlasted its retries is reported as Failed, since Outcome has no value for
    // it.
    return attempt.end == SaveAttempt::End::Busy ? Outcome::Busy : Outcome::Failed;
}

}  // namespace zanto
