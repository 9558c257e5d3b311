#pragma once

#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace zanto {

class AdminSession;

// The schema's own queries of a database (its catalog, its tables' definitions), on the
// administration session, with bound values. Each answers nothing, and *error, when the
// statement failed; the session holds nothing open once it has answered.
namespace CatalogQuery {

// Every row, each value as text.
std::optional<std::vector<QStringList>> rows(AdminSession& session, const QString& statement,
                                             const QVariantList& values, QString* error);
// The first value of every row.
std::optional<QStringList> firstColumn(AdminSession& session, const QString& statement,
                                       const QVariantList& values, QString* error);

}  // namespace CatalogQuery

}  // namespace zanto
