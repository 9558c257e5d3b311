/*
 * Brings a column's declared type and its type on the server to one spelling, so that the two can
 * be compared as plain strings. The declared side is rewritten without asking the server; the
 * other side is read in a single catalog query through the caller's session.
 */
#include "PostgresColumnTypes.h"

#include <QRegularExpression>

#include "AdminSession.h"

namespace zanto::PostgresColumnTypes {

QString wanted(const ColumnDef& column) {
    // Schema::postgresType in format_type's words.
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|CHAR|NUMERIC)(\\(.*\\))$"));
    const QString type = Schema::postgresType(column);
    const QRegularExpressionMatch m = sized.match(type);
    // Without a parenthesised size only the case changes: SMALLINT gives smallint.
    if (!m.hasMatch())
        return type.toLower();
    const QString base = m.captured(1);
    const QString name = base == QLatin1String("VARCHAR") ? QStringLiteral("character varying")
                         : base == QLatin1String("CHAR")  ? QStringLiteral("character")
                                                          : QStringLiteral("numeric");
    // The size is copied as it stands: VARCHAR(32) splits into VARCHAR and (32) and gives
    // character varying(32). A space inside NUMERIC(9,2) would survive and no longer equal
    // format_type's text.
    return name + m.captured(2);
}

// nullopt means the query failed; an empty hash means it found no columns. Relkinds r, p and f
// keep ordinary, partitioned and foreign tables, leaving out views and indexes. System columns
// have attnum below 1, and dropped columns stay in pg_attribute, so both are filtered out.
std::optional<QHash<QString, QString>> onServer(AdminSession& session, QString* error) {
    QList<QVariantList> rows;
    if (!session.exec(
            QStringLiteral(
                "SELECT upper(c.relname), upper(a.attname), "
                "pg_catalog.format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_class c "
                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN "
                "pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE n.nspname = ? AND "
                "c.relkind IN ('r','p','f') AND a.attnum > 0 AND NOT a.attisdropped"),
            {QStringLiteral("lexlib")}, &rows, error))
        return std::nullopt;
    QHash<QString, QString> types;
    for (const QVariantList& r : rows)
        types.insert(r.value(0).toString() + QLatin1Char('.') + r.value(1).toString(),
                     r.value(2).toString());
    return types;
}

}  // namespace zanto::PostgresColumnTypes
