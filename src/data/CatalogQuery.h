#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace zanto {

// The schema's own queries of a database (its catalog, its tables' definitions), on a Qt
// connection, with bound values. Each answers nothing, and *error, when the statement failed, and
// closes its query on return, so that nothing holds the catalog or a table open.
namespace CatalogQuery {

// Every row, each value as text.
std::optional<std::vector<QStringList>> rows(QSqlDatabase db, const QString& statement,
                                             const QVariantList& values, QString* error);
// The first value of every row.
std::optional<QStringList> firstColumn(QSqlDatabase db, const QString& statement,
                                       const QVariantList& values, QString* error);

}  // namespace CatalogQuery

}  // namespace zanto
