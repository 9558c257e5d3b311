/*
 * Holds one begun transaction for its scope: active_ turns false on the first commit or rollback,
 * so the destructor's rollback then does nothing, and a refused begin blocks statements until
 * destruction.
 */
#include "DatabaseTransaction.h"

#include "Database.h"
#include "ErrorPresenter.h"

namespace zanto {

DatabaseTransaction::DatabaseTransaction() : active_(Database::begin()) {
    if (!active_) {
        failure_ = Database::lastFailure();
        Database::refuseStatements(failure_);
        refusing_ = true;
    }
}

DatabaseTransaction::~DatabaseTransaction() {
    rollback();
    // Lifts only the refusal that this object set.
    if (refusing_)
        Database::allowStatements();
}

bool DatabaseTransaction::commit() {
    if (!active_)
        return false;
    // Cleared before the engine is asked, so a refused commit is not followed by a rollback from
    // the destructor.
    active_ = false;
    if (Database::commit())
        return true;
    failure_ = Database::lastFailure();
    return false;
}

void DatabaseTransaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    Database::rollback();
}

void DatabaseTransaction::ShowError(QObject* parentForm) const {
    ErrorPresenter::present(parentForm, failure_);
}

bool DatabaseTransaction::began(QObject* parentForm) const {
    if (!active_)
        ShowError(parentForm);
    return active_;
}

bool DatabaseTransaction::committed(QObject* parentForm) {
    if (commit())
        return true;
    ShowError(parentForm);
    return false;
}

}  // namespace zanto
