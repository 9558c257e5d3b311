#pragma once

#include <QString>

namespace zanto {

// The SQL dialect spoken by the engine behind the connection. Statements are written for DB2 for
// i; the translator rewrites them for the others.
enum class Dialect { Db2ForI, Sqlite, PostgreSql };

QString dialectName(Dialect dialect);

}  // namespace zanto
