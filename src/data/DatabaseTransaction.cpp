#include "DatabaseTransaction.h"

#include "Database.h"

namespace zanto {

DatabaseTransaction::DatabaseTransaction() : active_(Database::begin()) {}

DatabaseTransaction::~DatabaseTransaction() {
    rollback();
}

bool DatabaseTransaction::commit() {
    if (!active_)
        return false;
    active_ = false;
    return Database::commit();
}

void DatabaseTransaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    Database::rollback();
}

}  // namespace zanto
