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

}  // namespace zanto
