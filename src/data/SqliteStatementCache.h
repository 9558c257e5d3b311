#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseFailure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zanto {

// One statement compiled on an SQLite connection, shared by every SqliteStatement of its text on
// that connection. A run binds every marker (or clears the bindings first) and resets the
// statement before it returns, so nothing of one run reaches the next: no value, no read
// snapshot.
struct SqliteCompiled {
    SqliteCompiled(sqlite3* connection, const QString& statementText);
    ~SqliteCompiled();
    SqliteCompiled(const SqliteCompiled&) = delete;
    SqliteCompiled& operator=(const SqliteCompiled&) = delete;

    void finalize();

    sqlite3* db;
    // nullptr once finalized (the connection is closing).
    sqlite3_stmt* stmt = nullptr;
    QString text;
    // Empty for a statement that returns no rows.
    QStringList columns;
    int markers = 0;
    // The texts bound to the markers, in UTF-8, for as long as SQLite points at them.
    std::vector<std::string> boundText;
    // Still to be found by its text; a statement evicted or failed is not, and is finalized when
    // the last statement holding it lets go.
    bool cached = true;
    quint64 lastUse = 0;
    int holders = 0;
};

// The statements compiled on the SQLite connections, by text: an object or a window that runs a
// text compiles it once for the life of the connection. Bounded: the least recently used leaves
// first, and is finalized at once, or when the last statement still holding it lets go.
class SqliteStatementCache {
public:
    // The compiled statement for text on db, compiled now when there is none; nullptr with
    // *failure when it cannot be compiled (text holding a second statement, or none, is refused).
    static std::shared_ptr<SqliteCompiled> take(sqlite3* db, const QString& text,
                                                DatabaseFailure* failure);
    // A statement holding compiled goes; the last one out clears its bindings.
    static void release(SqliteCompiled* compiled);
    // A statement whose run failed is not handed out again.
    static void drop(SqliteCompiled* compiled);
    // Finalizes every compiled statement, held or not, so that the connections can close; the
    // statements holding them fail from then on.
    static void finalizeAll();

    // At least 1; lowering it evicts at once.
    static void setLimit(int limit);
    static int limit();
    static int cachedCount();
    // How many statements were compiled since the program started.
    static qint64 compiles();
    // Compiled statements not yet finalized, cached or held.
    static int unfinalizedCount();
};

}  // namespace zanto
