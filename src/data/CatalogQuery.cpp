/*
 * Runs a select on the administration session and turns its rows into text. firstColumn builds on
 * rows, so both report a failed statement as nullopt with the message exec gave. A select that
 * finds nothing succeeds with an empty list, so callers must test the optional itself and not the
 * size.
 */
#include "CatalogQuery.h"

#include "AdminSession.h"

namespace zanto::CatalogQuery {

std::optional<std::vector<QStringList>> rows(AdminSession& session, const QString& statement,
                                             const QVariantList& values, QString* error) {
    QList<QVariantList> found;
    if (!session.exec(statement, values, &found, error))
        return std::nullopt;
    std::vector<QStringList> out;
    out.reserve(static_cast<size_t>(found.size()));
    for (const QVariantList& row : std::as_const(found)) {
        QStringList texts;
        texts.reserve(row.size());
        // A NULL value comes out as an empty text.
        for (const QVariant& v : row)
            texts << v.toString();
        out.push_back(texts);
    }
    return out;
}

std::optional<QStringList> firstColumn(AdminSession& session, const QString& statement,
                                       const QVariantList& values, QString* error) {
    const auto all = rows(session, statement, values, error);
    if (!all)
        return std::nullopt;
    QStringList out;
    // value(0) gives an empty text for a row without columns, where at(0) would be out of range.
    for (const QStringList& row : *all)
        out << row.value(0);
    return out;
}

}  // namespace zanto::CatalogQuery
