#pragma once

#include <functional>

#include "data/DatabaseFailure.h"

class QObject;

namespace zanto {

class DatabaseTransaction;
class clsAS400Query;

// How one attempt at a writer's transaction ended, and why when it did not get through.
//
// One rule for every writer of the system:
// - Busy: the transaction could not begin, a lock could not be taken, the court database was
//   busy, or the connection to it was lost. Nothing was written; the clerk is told once and
//   keeps the window with the entries, and the next Save begins afresh on a new connection.
// - Transient: the engine gave the work up as a deadlock or a serialisation failure. The whole
//   transaction is run again before the clerk hears of it.
// - Failed: any other failure. The clerk is told once; the window does what it does after a
//   database error.
struct SaveAttempt {
    enum class End {
        Done,  // ran to its end without a failure (committed, or stopped by the writer itself)
        Busy,
        Transient,
        Failed
    };

    End end = End::Done;
    // Why, when not Done: what the clerk is told.
    DatabaseFailure failure;

    static SaveAttempt done() { return {}; }
    // A statement of the service failed; the failure is the object's last error.
    static SaveAttempt statementFailed(const clsAS400Query& query);
    // A failure that arrived as an Error signal's number and text (clsDefaultProsecutors).
    static SaveAttempt failed(const DatabaseFailure& failure);
    // The transaction (or a savepoint) did not begin.
    static SaveAttempt notBegun(const DatabaseTransaction& transaction);
    // Database::serialise refused the lock.
    static SaveAttempt lockRefused();
    // The engine refused the commit (or the release of a savepoint).
    static SaveAttempt notCommitted(const DatabaseTransaction& transaction);
};

// The one way a writer runs its transaction.
class SaveAttempts {
public:
    enum class Outcome { Done, Busy, Failed };

    // How many times a transient failure is run again whole, at most, before the clerk is told.
    static constexpr int kAttempts = 5;

    // Runs attempt, and again while it ends Transient. Only the outermost transaction is run
    // again: inside another writer's transaction a retry could not undo what that one holds, so
    // a writer there hands its SaveAttempt to that writer instead of calling run. When the
    // attempt did not end Done, its failure has been shown once, owned by window.
    static Outcome run(QObject* window, const std::function<SaveAttempt()>& attempt);

    // Shows the failure of an attempt that did not get through (a writer's read before its
    // transaction, say) and tells what follows: Busy or Failed.
    static Outcome tell(QObject* window, const SaveAttempt& attempt);
};

}  // namespace zanto
