#include "CatalogQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "DatabaseFailure.h"

namespace zanto::CatalogQuery {

std::optional<std::vector<QStringList>> rows(QSqlDatabase db, const QString& statement,
                                             const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement)) {
        *error = failureOf(q.lastError()).text;
        return std::nullopt;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = failureOf(q.lastError()).text;
        return std::nullopt;
    }
    std::vector<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out.push_back(row);
    }
    return out;
}

std::optional<QStringList> firstColumn(QSqlDatabase db, const QString& statement,
                                       const QVariantList& values, QString* error) {
    const auto all = rows(db, statement, values, error);
    if (!all)
        return std::nullopt;
    QStringList out;
    for (const QStringList& row : *all)
        out << row.value(0);
    return out;
}

}  // namespace zanto::CatalogQuery
