#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "Dialect.h"

namespace zanto {

class AdminSession;
class UpgradeCheck;

// The court tables of library LEXLIB as this system stores them on the engines it creates.
// Codes are fixed width and compare blank-padded as on DB2 for i; names and other text are
// stored and read back exactly as written.
enum class ColumnKind {
    Code,         // fixed-width code, blank-padded comparison
    Text,         // variable text, exact
    UserId,       // a user id (text): wide enough for operating-system account names
    Number,       // whole number of `digits` digits
    Decimal,      // decimal number of `digits` digits with `scale` decimals
    RecordNumber  // relative record number (stable identity)
};

struct ColumnDef {
    const char* name;
    ColumnKind kind;
    int digits;  // characters for Code and Text, precision for numbers (UserId: 0)
    int scale = 0;
};

struct IndexDef {
    const char* name;
    const char* columns;  // comma-separated column list
    bool unique = false;
    const char* where = nullptr;  // a partial index: the rows it covers
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    const char* primaryKey;  // comma-separated, or nullptr
    std::vector<IndexDef> indexes;
};

// A view over one table: the columns it shows of it.
struct ViewDef {
    const char* name;
    const char* table;
    const char* columns;  // comma-separated column list
};

class Schema {
public:
    static const std::vector<TableDef>& tables();
    static const std::vector<ViewDef>& views();
    static const TableDef* table(const QString& name);
    static const ColumnDef* column(const QString& name);

    // The value limits, one table for every engine: the longest text a column holds (0 for
    // numbers), the whole numbers it holds. SQLite is held to them by checks, PostgreSQL by
    // the column types, so both store and refuse the same values.
    static int maximumLength(const ColumnDef& column, Dialect dialect);
    static int maximumLength(const QString& column, Dialect dialect);
    static std::pair<qint64, qint64> numberRange(const ColumnDef& column);
    // The condition (SQL text over the expression `value`) that a value meets when it is within
    // the column's limits: SQLite's tables check it, and an upgrade asks it of older values.
    // Empty for a record number.
    static QString valueFits(const ColumnDef& column, Dialect dialect, const QString& value);
    // The column's type on PostgreSQL ("VARCHAR(35)", "SMALLINT", "NUMERIC(9,2)").
    static QString postgresType(const ColumnDef& column);
    // The longest user id the database holds: 32 characters on the engines whose tables this
    // system creates, 10 in the court's DB2 for i library.
    static int userIdLength(Dialect dialect);

    // The number of digits DB2's DIGITS() gives for a column, 0 when the column is unknown.
    static int digitsOf(const QString& column);
    // The column that carries a table's relative record number, empty when it has none.
    static QString recordNumberColumn(const QString& table);

    static QStringList createStatements(Dialect dialect);
    // Creates every table, index and view that is missing and brings tables made by an earlier
    // version up to today's, in one transaction; returns false with the engine's error in
    // *error. The values stored are looked at first (by `check`, else by a check that refuses
    // any value today's tables would not hold), and nothing is changed when they do not pass.
    static bool create(AdminSession& session, Dialect dialect, QString* error,
                       UpgradeCheck* check = nullptr);
    // True when any court table holds a row.
    static bool hasData(AdminSession& session, QString* error);
    // Empties every court table (for a demo database that is to be replaced).
    static bool clear(AdminSession& session, Dialect dialect, QString* error);
};

}  // namespace zanto
