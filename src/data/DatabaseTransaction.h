#pragma once

namespace zanto {

// A transaction on the shared connection that rolls back unless committed. Nested ones are
// savepoints of the outer one.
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

private:
    bool active_ = false;
};

}  // namespace zanto
