#pragma once

#include <QString>
#include <QStringList>

#include "Dialect.h"

namespace zanto {

class AdminSession;

// db check: whether the database holds every table, view, column, primary key and index of
// Schema that the program's statements need, and on SQLite whether the file is intact.
//
// SQLite and PostgreSQL (directly or behind an ODBC driver) are read from their catalogs. On the
// court's DB2 for i the library's tables are the court system's own, and so are its access paths
// (logical files under names of its own), so there each table is probed with
// "Select COLUMNS From LEXLIB.TABLE Fetch First 1 Rows Only", and a column by itself when the
// table's probe fails: a table or column that the connection cannot read counts as missing, and
// indexes are not checked.
class SchemaCheck {
public:
    enum class Depth {
        Full,  // SQLite: PRAGMA integrity_check (every page, and every index against its table)
        Quick  // SQLite: PRAGMA quick_check (every page, not the indexes' contents)
    };

    struct Result {
        // What is missing or wrong, one line each, naming the table, column or index.
        QStringList findings;
        // Set when the check itself could not be made (a catalog query failed).
        QString error;
        // False on DB2 for i, where the indexes are not checked.
        bool indexesChecked = true;

        bool passed() const { return findings.isEmpty() && error.isEmpty(); }
    };

    static Result run(AdminSession& session, Dialect dialect, Depth depth = Depth::Full);
};

}  // namespace zanto
