#pragma once

#include <QString>

#include "data/Dialect.h"
#include "data/Schema.h"

namespace zanto::test {

// Today's SQLite CREATE TABLE of `table` without its checks, as versions before the checks made
// it; empty when there is no such table.
inline QString sqliteTableWithoutChecks(const QString& table) {
    QString older;
    for (const QString& statement : Schema::createStatements(Dialect::Sqlite))
        if (statement.startsWith(
                QStringLiteral("CREATE TABLE IF NOT EXISTS LEXLIB.%1 ").arg(table)))
            older = statement;
    for (qsizetype at; (at = older.indexOf(QLatin1String(" CHECK ("))) >= 0;) {
        qsizetype end = at + 8;
        for (int depth = 1; depth > 0; ++end)
            depth += older.at(end) == QLatin1Char('(')   ? 1
                     : older.at(end) == QLatin1Char(')') ? -1
                                                         : 0;
        older.remove(at, end - at);
    }
    return older;
}

}  // namespace zanto::test
