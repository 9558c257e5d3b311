#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace zanto {

// Makes a freshly opened SQLite connection behave as the statements expect: the main database
// answers to the library name LEXLIB, LIKE is case-sensitive as on DB2, and the DB2 functions
// that SQLite lacks (DIGITS, DECIMAL, CHAR of a decimal) exist.
class SqliteEngine {
public:
    static bool configure(QSqlDatabase db, QString* error);
    // The connection's own handle, or nullptr when db is not an open SQLite connection.
    static sqlite3* handle(const QSqlDatabase& db);
};

// While it lives, the connection runs a user's statement under limits that SQLite itself
// enforces: it may only read (query_only), it is stopped once the time limit has passed (a
// progress handler), no value may grow past kValueLimit bytes, and SQLite may not take more than
// kMemoryLimit bytes of memory. Everything is set back afterwards.
class SqliteLimitedRun {
public:
    static constexpr int kValueLimit = 1000000;
    static constexpr qint64 kMemoryLimit = 256LL * 1024 * 1024;

    SqliteLimitedRun(sqlite3* handle, int milliseconds);
    ~SqliteLimitedRun();
    SqliteLimitedRun(const SqliteLimitedRun&) = delete;
    SqliteLimitedRun& operator=(const SqliteLimitedRun&) = delete;

    // True when the progress handler stopped the statement.
    bool stopped() const { return stopped_; }

private:
    static int progress(void* run);

    sqlite3* handle_;
    qint64 deadline_ = 0;
    bool stopped_ = false;
    int valueLimit_ = 0;
    qint64 memoryLimit_ = 0;
};

}  // namespace zanto
