#include "SchemaCheck.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QVariant>
#include <optional>
#include <vector>

#include "AdminSession.h"
#include "CatalogQuery.h"
#include "PostgresColumnTypes.h"
#include "Schema.h"

namespace zanto {

namespace {

// What the database holds, by upper-case name.
struct FoundRelation {
    QStringList columns;
    QStringList primaryKey;  // in key order; empty when there is none
};
struct FoundIndex {
    QString table;
    QStringList columns;
    bool unique = false;
};
struct Catalog {
    QHash<QString, FoundRelation> relations;  // tables and views
    QHash<QString, FoundIndex> indexes;       // other than primary keys
};

QStringList columnList(const char* columns) {
    return QString::fromLatin1(columns).split(QLatin1Char(','));
}

// The key the schema gives a table: its primary key, else its record number column, which is
// the key on the engines this system creates.
QStringList expectedPrimaryKey(const TableDef& t) {
    if (t.primaryKey)
        return columnList(t.primaryKey);
    const QString recordNumber = Schema::recordNumberColumn(QLatin1String(t.name));
    return recordNumber.isEmpty() ? QStringList() : QStringList{recordNumber};
}

// True when a statement runs; for the probes, whose failure is the answer.
bool runs(AdminSession& session, const QString& statement) {
    QList<QVariantList> rows;
    return session.exec(statement, {}, &rows);
}

bool readSqlite(AdminSession& session, Catalog* catalog, QString* error) {
    const auto columns =
        CatalogQuery::rows(session,
                           QStringLiteral("SELECT upper(m.name), upper(c.name), c.pk FROM "
                                          "sqlite_schema AS m, pragma_table_info(m.name) AS "
                                          "c WHERE m.type IN ('table','view') ORDER BY "
                                          "m.name, c.cid"),
                           {}, error);
    if (!columns)
        return false;
    QHash<QString, QMap<int, QString>> keys;
    for (const QStringList& r : *columns) {
        catalog->relations[r[0]].columns << r[1];
        if (const int position = r[2].toInt(); position > 0)
            keys[r[0]].insert(position, r[1]);
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        catalog->relations[it.key()].primaryKey = it.value().values();
    const auto indexes = CatalogQuery::rows(
        session,
        QStringLiteral("SELECT upper(m.name), upper(l.name), l.\"unique\", upper(i.name) "
                       "FROM sqlite_schema AS m, pragma_index_list(m.name) AS l, "
                       "pragma_index_info(l.name) AS i WHERE m.type = 'table' AND "
                       "l.origin <> 'pk' ORDER BY l.name, i.seqno"),
        {}, error);
    if (!indexes)
        return false;
    for (const QStringList& r : *indexes) {
        FoundIndex& index = catalog->indexes[r[1]];
        index.table = r[0];
        index.unique = r[2].toInt() != 0;
        index.columns << r[3];
    }
    return true;
}

// PostgreSQL's own catalog rather than information_schema, which shows only what the connected
// role has rights on: a table that a clerk's role may not read is there all the same.
bool readPostgres(AdminSession& session, Catalog* catalog, QString* error) {
    const QString schema = QStringLiteral("lexlib");
    const auto columns = CatalogQuery::rows(
        session,
        QStringLiteral("SELECT upper(c.relname), upper(a.attname) FROM pg_catalog.pg_class "
                       "c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN "
                       "pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE n.nspname = "
                       "? AND c.relkind IN ('r','p','v','m','f') AND a.attnum > 0 AND NOT "
                       "a.attisdropped ORDER BY c.relname, a.attnum"),
        {schema}, error);
    if (!columns)
        return false;
    for (const QStringList& r : *columns)
        catalog->relations[r[0]].columns << r[1];
    const auto indexes = CatalogQuery::rows(
        session,
        QStringLiteral("SELECT upper(t.relname), upper(i.relname), CASE WHEN x.indisunique THEN 1 "
                       "ELSE 0 END, CASE WHEN x.indisprimary THEN 1 ELSE 0 END, "
                       "upper(pg_catalog.pg_get_indexdef(x.indexrelid, k.n, false)) FROM "
                       "pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                       "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid JOIN "
                       "pg_catalog.pg_namespace n ON n.oid = t.relnamespace CROSS JOIN LATERAL "
                       "generate_series(1, x.indnkeyatts) AS k(n) WHERE n.nspname = ? ORDER BY "
                       "i.relname, k.n"),
        {schema}, error);
    if (!indexes)
        return false;
    for (const QStringList& r : *indexes) {
        if (r[3].toInt() != 0) {
            catalog->relations[r[0]].primaryKey << r[4];
            continue;
        }
        FoundIndex& index = catalog->indexes[r[1]];
        index.table = r[0];
        index.unique = r[2].toInt() != 0;
        index.columns << r[4];
    }
    return true;
}

// DB2 for i: a relation is there when a select of it runs, a column when a select of it does.
// All the columns are asked at once, and one by one only when that fails.
void probe(AdminSession& session, const QString& name, const QStringList& columns,
           Catalog* catalog) {
    const QString probe = QStringLiteral("Select %1 From LEXLIB.%2 Fetch First 1 Rows Only");
    if (runs(session, probe.arg(columns.join(QLatin1Char(',')), name))) {
        catalog->relations[name].columns = columns;
        return;
    }
    if (!runs(session, probe.arg(QStringLiteral("1"), name)))
        return;
    FoundRelation& found = catalog->relations[name];
    for (const QString& column : columns)
        if (runs(session, probe.arg(column, name)))
            found.columns << column;
}

void readByProbes(AdminSession& session, Catalog* catalog) {
    for (const TableDef& t : Schema::tables()) {
        QStringList columns;
        for (const ColumnDef& c : t.columns)
            columns << QLatin1String(c.name);
        probe(session, QLatin1String(t.name), columns, catalog);
    }
    for (const ViewDef& v : Schema::views())
        probe(session, QLatin1String(v.name), columnList(v.columns), catalog);
}

// What the schema names and the catalog lacks or holds otherwise.
QStringList compare(const Catalog& catalog, bool withKeys) {
    QStringList findings;
    const auto columnsOf = [&](const QString& name, const QStringList& wanted,
                               const FoundRelation& found) {
        for (const QString& column : wanted)
            if (!found.columns.contains(column))
                findings << QStringLiteral("missing column LEXLIB.%1.%2").arg(name, column);
    };
    for (const TableDef& t : Schema::tables()) {
        const QString name = QLatin1String(t.name);
        const auto found = catalog.relations.constFind(name);
        if (found == catalog.relations.cend()) {
            findings << QStringLiteral("missing table LEXLIB.%1").arg(name);
            continue;
        }
        QStringList columns;
        for (const ColumnDef& c : t.columns)
            columns << QLatin1String(c.name);
        columnsOf(name, columns, *found);
        if (!withKeys)
            continue;
        const QStringList key = expectedPrimaryKey(t);
        if (!key.isEmpty() && found->primaryKey != key)
            findings << (found->primaryKey.isEmpty()
                             ? QStringLiteral("missing primary key of LEXLIB.%1 (%2)")
                                   .arg(name, key.join(QLatin1Char(',')))
                             : QStringLiteral("primary key of LEXLIB.%1 is (%2), not (%3)")
                                   .arg(name, found->primaryKey.join(QLatin1Char(',')),
                                        key.join(QLatin1Char(','))));
        for (const IndexDef& i : t.indexes) {
            const QString index = QLatin1String(i.name);
            const QString wanted =
                QStringLiteral("LEXLIB.%1 (%2)").arg(name, QLatin1String(i.columns));
            const auto there = catalog.indexes.constFind(index);
            if (there == catalog.indexes.cend()) {
                findings << QStringLiteral("missing index LEXLIB.%1 on %2").arg(index, wanted);
                continue;
            }
            const QString actual = QStringLiteral("LEXLIB.%1 (%2)")
                                       .arg(there->table, there->columns.join(QLatin1Char(',')));
            if (actual != wanted)
                findings << QStringLiteral("index LEXLIB.%1 is on %2, not on %3")
                                .arg(index, actual, wanted);
            else if (i.unique && !there->unique)
                findings
                    << QStringLiteral("index LEXLIB.%1 on %2 is not unique").arg(index, wanted);
        }
    }
    for (const ViewDef& v : Schema::views()) {
        const QString name = QLatin1String(v.name);
        const auto found = catalog.relations.constFind(name);
        if (found == catalog.relations.cend())
            findings << QStringLiteral("missing view LEXLIB.%1").arg(name);
        else
            columnsOf(name, columnList(v.columns), *found);
    }
    return findings;
}

// PostgreSQL: each column's type against today's (a server set up by an earlier version has
// narrower user ids, which refuse a clerk's longer id on the first save). Columns that are
// missing are told by compare().
bool compareColumnTypes(AdminSession& session, QStringList* findings, QString* error) {
    const auto types = PostgresColumnTypes::onServer(session, error);
    if (!types)
        return false;
    for (const TableDef& t : Schema::tables())
        for (const ColumnDef& c : t.columns) {
            const QString column = QLatin1String(t.name) + QLatin1Char('.') + c.name;
            const auto there = types->constFind(column);
            const QString wanted = PostgresColumnTypes::wanted(c);
            if (there != types->cend() && *there != wanted)
                *findings << QStringLiteral(
                                 "column LEXLIB.%1 is %2, not %3 as today's tables "
                                 "have it (db init brings it up to date)")
                                 .arg(column, *there, wanted);
        }
    return true;
}

// SQLite's own check of the file (at most 100 lines). When it finds damage, each table is checked
// by itself (with its indexes), so that the damaged ones are named; damage outside every table
// (the free pages, the catalog) is told as SQLite says it.
bool checkSqliteFile(AdminSession& session, SchemaCheck::Depth depth, QStringList* findings,
                     QString* error) {
    const QString pragma = depth == SchemaCheck::Depth::Full
                               ? QStringLiteral("PRAGMA integrity_check(%1)")
                               : QStringLiteral("PRAGMA quick_check(%1)");
    const auto damage = [&](const QString& argument,
                            QString* failure) -> std::optional<QStringList> {
        const auto lines = CatalogQuery::rows(session, pragma.arg(argument), {}, failure);
        if (!lines)
            return std::nullopt;
        static const QRegularExpression where(
            QStringLiteral("^\\*\\*\\* in database \\S+ \\*\\*\\*\\s*"));
        QStringList out;
        for (const QStringList& r : *lines)
            if (r.value(0) != QLatin1String("ok"))
                out << r.value(0).simplified().remove(where);
        return out;
    };
    const auto whole = damage(QStringLiteral("100"), error);
    if (!whole)
        return false;
    if (whole->isEmpty())
        return true;
    bool named = false;
    for (const TableDef& t : Schema::tables()) {
        QString missing;  // a table that is not there is told by the catalog's check
        const auto lines = damage(QLatin1String(t.name), &missing);
        if (lines && !lines->isEmpty()) {
            *findings << QStringLiteral("damaged table LEXLIB.%1 or one of its indexes: %2")
                             .arg(QLatin1String(t.name), lines->first());
            named = true;
        }
    }
    if (!named)
        for (const QString& line : *whole)
            *findings << QStringLiteral("damaged file: %1").arg(line);
    return true;
}

}  // namespace

SchemaCheck::Result SchemaCheck::run(AdminSession& session, Dialect dialect, Depth depth) {
    Result result;
    Catalog catalog;
    switch (dialect) {
        case Dialect::Sqlite:
            // A damaged file is told even when its catalog cannot be read any more.
            if (!checkSqliteFile(session, depth, &result.findings, &result.error) ||
                !readSqlite(session, &catalog, &result.error))
                return result;
            break;
        case Dialect::PostgreSql:
            if (!readPostgres(session, &catalog, &result.error) ||
                !compareColumnTypes(session, &result.findings, &result.error))
                return result;
            break;
        case Dialect::Db2ForI:
            readByProbes(session, &catalog);
            result.indexesChecked = false;
            break;
    }
    result.findings << compare(catalog, result.indexesChecked);
    return result;
}

}  // namespace zanto
