#pragma once

#include <QString>
#include <vector>

struct sqlite3;

namespace zanto {

// db backup: an online copy of the embedded SQLite file through SQLite's backup API, while the
// clerks' programs go on writing.
//
// The pages are copied a step at a time, with a short pause between steps, so that a writer on
// a file in rollback-journal mode waits at most one step; in WAL mode (the program's own) writers
// are never held up. A write by another program between two steps makes SQLite start the copy
// again from the first page, so that what is written is always one consistent state of the
// file; when that keeps happening, the steps grow, and in the end the rest is copied in one step.
// A step that finds the file locked is tried again until the busy timeout has passed.
//
// The copy is written beside FILE under a temporary name, checked (quick_check) and only then
// renamed to FILE: an existing FILE is never left half-written, and without `replace` it is kept.
class SqliteBackup {
public:
    enum class Outcome {
        Copied,
        Exists,  // FILE is there and `replace` was not given; nothing was written
        Failed   // *error says why
    };

    // Copies the main database of the open connection `source` to `file`.
    static Outcome copy(sqlite3* source, const QString& file, bool replace, int busyTimeout,
                        QString* error);

    // db restore: puts the copy `file` in the place of the court database of the open connection
    // `court`, through the backup API, in one write transaction of the court file: the clerks'
    // programs that have it open read the copy from their next statement on, and a failure
    // leaves the court as it was.
    //
    // The copy must be a court file (an SQLite file that passes SQLite's quick check and holds
    // every court table). Before a page is written the court file's write lock is taken, and
    // only then are its rows counted, so no clerk's save can come between the count and the
    // copy: when any table of the court holds more rows than the copy's, nothing is changed
    // unless `replace` is given.
    enum class RestoreOutcome {
        Restored,
        WouldLoseRows,  // the court holds more rows somewhere and `replace` was not given
        NotACourt,      // the copy is missing, empty, damaged or lacks a court table: *error
        Failed          // *error says why; the court is as it was
    };
    struct TableRows {
        QString table;  // LEXLIB.NAME
        qint64 court = 0;
        qint64 copy = 0;
    };
    static RestoreOutcome restore(sqlite3* court, const QString& file, bool replace,
                                  int busyTimeout, std::vector<TableRows>* rows, QString* error);
};

}  // namespace zanto
