#pragma once

#include <QObject>

#include "DatabaseFailure.h"

namespace zanto {

// A transaction on the shared connection that rolls back unless committed. Nested ones are
// savepoints of the outer one.
//
// A writer asks began() before its first statement: when the engine refused the begin (on
// SQLite another program holding the write lock past the busy timeout), it shows ShowError once
// and writes nothing, and the clerk can try again. A writer that forgot to ask writes nothing
// either: while this object is in scope every statement of the service is refused with the
// begin's failure.
class DatabaseTransaction {
public:
    DatabaseTransaction();
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;

    bool isActive() const { return active_; }
    // False when the engine refused the commit (everything is rolled back then).
    bool commit();
    void rollback();

    // Why the begin or the commit was refused.
    const DatabaseFailure& failure() const { return failure_; }
    // Shows that failure to the clerk, owned by the given window.
    void ShowError(QObject* parentForm) const;

    // The one way a writer starts and ends: began() is true when the transaction is active, and
    // otherwise has shown the refusal (owned by the window) once; nothing may be written then.
    // committed() commits, and when the engine refuses has shown why (everything is rolled back).
    bool began(QObject* parentForm) const;
    bool committed(QObject* parentForm);

private:
    bool active_ = false;
    bool refusing_ = false;
    DatabaseFailure failure_;
};

}  // namespace zanto
