#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "Schema.h"

namespace zanto {

class AdminSession;

// The types of the court tables' columns on a PostgreSQL server, in the server's own words
// (pg_catalog.format_type: "character varying(32)", "smallint", "numeric(9,2)"), beside the
// types today's schema gives them. A server set up by an earlier version may have narrower user
// ids, for one; db check names such a column and db init brings it to today's type.
namespace PostgresColumnTypes {

// The type the schema gives the column, as format_type writes it.
QString wanted(const ColumnDef& column);

// "TABLE.COLUMN" (upper case) to its type, for every column of LEXLIB's tables. Read from
// pg_catalog, which shows a table's columns to a role without rights on it as well.
std::optional<QHash<QString, QString>> onServer(AdminSession& session, QString* error);

}  // namespace PostgresColumnTypes

}  // namespace zanto
