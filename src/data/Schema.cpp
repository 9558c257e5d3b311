/*
 * Holds the LEXLIB tables as data and derives from that one list the CREATE statements, the value
 * limits and the name lookups. The list is built on first use and then shared, so the pointers the
 * lookups return stay valid. valueFits() turns a column's limits into an SQL condition, which the
 * SQLite table definitions carry as checks, while PostgreSQL gets its limits from postgresType().
 * create() runs inside one transaction: it looks at the stored values, makes the missing tables,
 * upgrades older ones, and only then makes indexes and views. A failed step before the commit
 * rolls the whole work back.
 */
#include "Schema.h"

#include <QSet>
#include <limits>
#include <optional>

#include "AdminSession.h"
#include "CatalogQuery.h"
#include "PostgresColumnTypes.h"
#include "UpgradeCheck.h"

namespace zanto {

namespace {

using K = ColumnKind;

// The definitions keep bare pointers to their names, so these have to be string literals or other
// text that lives as long as the program. No foreign keys are declared, which is why the tables
// can be created, copied and emptied in list order. A column added here also needs its place in a
// key or index string if it is to be part of one, because those strings are written out
// separately.
std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    t.push_back(
        {"LAWADR",
         {{"LAWRGS", K::Number, 9},    {"LAWNUM", K::Number, 4},    {"LAWNAM", K::Text, 35},
          {"LAWFRM", K::Text, 35},     {"LAWST1", K::Text, 30},     {"LAWST2", K::Text, 30},
          {"LAWCTY", K::Text, 20},     {"LAWSTA", K::Code, 2},      {"LAWZIP", K::Number, 9},
          {"LAWPHN", K::Number, 10},   {"LAWFAX", K::Number, 10},   {"LAWCEL", K::Number, 10},
          {"LAWEML", K::Text, 100},    {"LAWADT", K::Number, 8},    {"LAWFEN", K::Number, 9},
          {"LAWSSN", K::Number, 9},    {"LAWFID", K::Text, 24},     {"LAWACT", K::Code, 1},
          {"LAWSRV", K::Number, 4},    {"LAWBNDYER", K::Number, 4}, {"LAWBNDTYP", K::Code, 2},
          {"LAWBNDSEQ", K::Number, 9}, {"LAWBNDLTP", K::Code, 2},   {"LAWBNDLIT", K::Number, 4},
          {"LAWUDT", K::Number, 8},    {"LAWUSR", K::UserId, 0}},
         "LAWRGS,LAWNUM",
         {{"LAWADR_NAM", "LAWNAM,LAWRGS"},
          {"LAWADR_ADT", "LAWADT"},
          {"LAWADR_BND", "LAWBNDYER,LAWBNDTYP,LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT"}}});
    t.push_back({"DFTATYDTA",
                 {{"DFTATYTYP", K::Code, 2},
                  {"DFTATYAGN", K::Number, 4},
                  {"DFTATYRGS", K::Number, 9},
                  {"DFTATYNUM", K::Number, 4},
                  {"DFTATYUDT", K::Number, 8},
                  {"DFTATYUSR", K::UserId, 0}},
                 "DFTATYTYP,DFTATYAGN",
                 {{"DFTATYDTA_RGS", "DFTATYRGS,DFTATYNUM"}}});
    // MASCRM and MASCIV begin with the same five key columns and use the same names for the others
    // they share. Schema::column() looks up by column name alone and stops at the first table, so
    // a name used in both must keep one definition in both.
    const std::vector<ColumnDef> caseKey = {{"MASYER", K::Number, 4},
                                            {"MASTYP", K::Code, 2},
                                            {"MASSEQ", K::Number, 9},
                                            {"MASLTP", K::Code, 2},
                                            {"MASLIT", K::Number, 4}};
    std::vector<ColumnDef> crm = caseKey;
    crm.insert(crm.end(), {{"MASATR", K::Number, 9},
                           {"MASATY", K::Text, 35},
                           {"MASSAR", K::Number, 9},
                           {"MASSA", K::Text, 35},
                           {"MASUSR", K::UserId, 0},
                           {"MASUDT", K::Number, 8}});
    t.push_back({"MASCRM",
                 crm,
                 "MASYER,MASTYP,MASSEQ,MASLTP,MASLIT",
                 {{"MASCRM_ATR", "MASATR,MASATY"}, {"MASCRM_SAR", "MASSAR,MASSA"}}});
    std::vector<ColumnDef> civ = caseKey;
    civ.insert(civ.end(), {{"MASATR", K::Number, 9},
                           {"MASATY", K::Text, 35},
                           {"MASUSR", K::UserId, 0},
                           {"MASUDT", K::Number, 8}});
    t.push_back(
        {"MASCIV", civ, "MASYER,MASTYP,MASSEQ,MASLTP,MASLIT", {{"MASCIV_ATR", "MASATR,MASATY"}}});
    // There is no primary key, and ATYDTA_KEY is not unique, so one case key may have several rows
    // here, even identical ones.
    t.push_back({"ATYDTA",
                 {{"ATYYER", K::Number, 4},
                  {"ATYTYP", K::Code, 2},
                  {"ATYSEQ", K::Number, 9},
                  {"ATYLTP", K::Code, 2},
                  {"ATYLIT", K::Number, 4},
                  {"ATYRGS", K::Number, 9},
                  {"ATYADT", K::Number, 8}},
                 nullptr,
                 {{"ATYDTA_KEY", "ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT"}, {"ATYDTA_RGS", "ATYRGS"}}});
    t.push_back({"PAYMNT",
                 {{"PAYYER", K::Number, 4},
                  {"PAYTYP", K::Code, 2},
                  {"PAYSEQ", K::Number, 9},
                  {"PAYLTP", K::Code, 2},
                  {"PAYLIT", K::Number, 4},
                  {"PAYTRN", K::Code, 1},
                  {"PAYNUM", K::Number, 9},
                  {"PAYPDT", K::Number, 8},
                  {"PAYRNO", K::Number, 9},
                  {"PAYTOT", K::Decimal, 9, 2},
                  {"PAYNAM", K::Text, 35},
                  {"PAYRDT", K::Number, 8},
                  {"PAYUSR", K::UserId, 0}},
                 "PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYNUM",
                 {{"PAYMNT_NAM", "PAYNAM"},
                  {"PAYMNT_RNO", "PAYRNO"},
                  // A receipt number is given to one payment only (0: none given).
                  {"PAYMNT_RNO_ONCE", "PAYRNO", true, "PAYRNO > 0"}}});
    std::vector<ColumnDef> sec = {{"SECUSR", K::UserId, 0}, {"SECNAM", K::Text, 35}};
    static const char* const flags[] = {
        "SECF01", "SECF02", "SECF03", "SECF04", "SECF05", "SECF06", "SECF07", "SECF08", "SECF09",
        "SECF10", "SECF11", "SECF12", "SECF13", "SECF14", "SECF15", "SECF16", "SECF17", "SECF18",
        "SECF19", "SECF20", "SECF21", "SECF22", "SECF23", "SECF24", "SECF25", "SECF26", "SECF27",
        "SECF28", "SECF29", "SECF30", "SECF31", "SECF32", "SECF33", "SECF34", "SECF35", "SECF36",
        "SECF37", "SECF38", "SECF39", "SECF40", "SECF41", "SECF42", "SECF43", "SECF44", "SECF45",
        "SECF46", "SECF47", "SECF48", "SECF49", "SECF50"};
    // Each flag is one character and, like other codes, defaults to the empty string, so a user
    // row may be inserted without naming the flags.
    for (const char* f : flags)
        sec.push_back({f, K::Code, 1});
    t.push_back({"ARYSEC", sec, "SECUSR", {}});
    t.push_back({"ARYTYP",
                 {{"TYPCTP", K::Code, 2}, {"TYPDSC", K::Text, 30}, {"TYPCRM", K::Code, 1}},
                 "TYPCTP",
                 {}});
    // The key is nullptr because columnDdl() already writes PRIMARY KEY into the record number
    // column itself. Naming AGNRRN here as well would give the table two primary keys, which the
    // engines refuse.
    t.push_back({"ARYAGN", {{"AGNRRN", K::RecordNumber, 9}, {"AGNLIT", K::Text, 30}}, nullptr, {}});
    t.push_back({"ARYSTA",
                 {{"STACOD", K::Code, 2}, {"STADSC", K::Text, 30}, {"STACTR", K::Code, 3}},
                 "STACOD",
                 {}});
    t.push_back(
        {"ARYSVCTYP", {{"SVCTYPCOD", K::Number, 4}, {"SVCTYPWRD", K::Text, 40}}, "SVCTYPCOD", {}});
    t.push_back({"ZIPDTA",
                 {{"ZIPKEY", K::Number, 5}, {"ZIPCTY", K::Text, 20}, {"ZIPSTA", K::Code, 2}},
                 nullptr,
                 {{"ZIPDTA_CTY", "ZIPCTY,ZIPSTA,ZIPKEY"}, {"ZIPDTA_KEY", "ZIPKEY"}}});
    return t;
}

// The scale is tested first, so PAYTOT with 9 digits and 2 decimals becomes NUMERIC(9,2) and not
// INTEGER. Whole numbers take the smallest PostgreSQL type that holds their digits: 9999 fits
// SMALLINT, 999999999 fits INTEGER, and a 10-digit column such as LAWPHN needs BIGINT. The steps
// at 4 and 9 digits must agree with numberRange(), or the SQLite checks would allow a different
// range than the PostgreSQL types.
QString numberType(int digits, int scale, Dialect dialect) {
    if (scale > 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(digits).arg(scale);
    if (dialect == Dialect::Sqlite)
        return QStringLiteral("INTEGER");
    if (digits <= 4)
        return QStringLiteral("SMALLINT");
    if (digits <= 9)
        return QStringLiteral("INTEGER");
    return QStringLiteral("BIGINT");
}

// SQLite does not hold a column to its declared type: these checks refuse what PostgreSQL's
// column types refuse, so that what one engine stores the other stores too.
QString sqliteLimit(const ColumnDef& c, const QString& name) {
    // The column's own name is the expression to be tested, so LAWSTA gets " CHECK
    // (length(rtrim(LAWSTA,' ')) <= 2)". upgrade() recognises a table that already has its limits
    // by the text " CHECK (", so a change of the wording or spacing here has to be made there too.
    const QString fits = Schema::valueFits(c, Dialect::Sqlite, name);
    return fits.isEmpty() ? QString() : QStringLiteral(" CHECK (%1)").arg(fits);
}

// Apart from the record number, each column is NOT NULL with a default. An insert may therefore
// leave columns out, and the SQLite upgrade relies on this when the old table lacks a column that
// the new one has.
QString columnDdl(const ColumnDef& c, Dialect dialect) {
    const QString name = QString::fromLatin1(c.name);
    const bool pg = dialect == Dialect::PostgreSql;
    switch (c.kind) {
        // CHAR on PostgreSQL ignores trailing blanks when comparing, and the RTRIM collation makes
        // SQLite do the same, so 'A' and 'A ' are equal in keys and searches on both. COLLATE "C"
        // sorts by byte value whatever the server's locale is.
        case K::Code:
            return pg ? QStringLiteral("%1 %2 COLLATE \"C\" NOT NULL DEFAULT ''")
                            .arg(name, Schema::postgresType(c))
                      : QStringLiteral("%1 TEXT COLLATE RTRIM NOT NULL DEFAULT ''%2")
                            .arg(name, sqliteLimit(c, name));
        // Without RTRIM, SQLite compares these byte by byte, as VARCHAR with the "C" collation
        // does, so a trailing blank makes two values different.
        case K::Text:
        case K::UserId:
            return pg ? QStringLiteral("%1 %2 COLLATE \"C\" NOT NULL DEFAULT ''")
                            .arg(name, Schema::postgresType(c))
                      : QStringLiteral("%1 TEXT NOT NULL DEFAULT ''%2")
                            .arg(name, sqliteLimit(c, name));
        case K::Number:
        case K::Decimal:
            return QStringLiteral("%1 %2 NOT NULL DEFAULT 0%3")
                .arg(name, numberType(c.digits, c.scale, dialect),
                     pg ? QString() : sqliteLimit(c, name));
        case K::RecordNumber:
            // A stable relative record number: SQLite's rowid alias keeps its values through
            // VACUUM, PostgreSQL's identity numbers rows in the order they were written.
            return pg ? QStringLiteral("%1 INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                            .arg(name)
                      : QStringLiteral("%1 INTEGER PRIMARY KEY").arg(name);
    }
    return {};
}

}  // namespace

// The list is constant after the first call, so references and pointers into it may be kept.
// Initialisation of a local static is also thread-safe in C++.
const std::vector<TableDef>& Schema::tables() {
    static const std::vector<TableDef> all = buildTables();
    return all;
}

const std::vector<ViewDef>& Schema::views() {
    // LAWIDX: the name index over the registry that the lookups read.
    static const std::vector<ViewDef> all = {
        {"LAWIDX", "LAWADR",
         "LAWRGS,LAWNUM,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,LAWFRM,LAWEML"}};
    return all;
}

// The name is matched without regard to case. An unknown name gives nullptr, which the caller has
// to test.
const TableDef* Schema::table(const QString& name) {
    for (const TableDef& t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Tables are searched in list order and the first match wins: MASATR is found in MASCRM even when
// the caller means MASCIV. The result does not say which table it came from.
const ColumnDef* Schema::column(const QString& name) {
    for (const TableDef& t : tables())
        for (const ColumnDef& c : t.columns)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

int Schema::userIdLength(Dialect dialect) {
    // The court's DB2 for i library keeps its 10-character user columns.
    return dialect == Dialect::Db2ForI ? 10 : 32;
}

// A user id takes its length from the dialect because its definition holds 0 digits. For numbers
// the 0 returned means that no text length applies, not that the column holds nothing.
int Schema::maximumLength(const ColumnDef& c, Dialect dialect) {
    switch (c.kind) {
        case K::Code:
        case K::Text:
            return c.digits;
        case K::UserId:
            return userIdLength(dialect);
        default:
            return 0;
    }
}

int Schema::maximumLength(const QString& column, Dialect dialect) {
    // The parameter hides the static function of the same name, so the call has to be qualified.
    // An unknown column gives 0, the same answer as a number column.
    const ColumnDef* c = Schema::column(column);
    return c ? maximumLength(*c, dialect) : 0;
}

// These are the limits of the storage type, not of the digit count: a 4-digit column such as
// LAWNUM accepts 10000 and refuses 32768. Decimals are not measured this way; valueFits() works
// out their limit from precision and scale.
std::pair<qint64, qint64> Schema::numberRange(const ColumnDef& c) {
    // The ranges of the PostgreSQL types that numberType() gives.
    if (c.digits <= 4)
        return {-32768, 32767};
    if (c.digits <= 9)
        return {-2147483648LL, 2147483647LL};
    return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

// `value` is put into the SQL text as it stands, so it must be a column name or an expression, not
// raw data. It must not contain markers such as %2 either, since the later arg() calls would fill
// them in.
QString Schema::valueFits(const ColumnDef& c, Dialect dialect, const QString& value) {
    // Text is measured without trailing blanks, which PostgreSQL's CHAR and VARCHAR cut off
    // rather than refuse.
    const bool pg = dialect == Dialect::PostgreSql;
    switch (c.kind) {
        case K::Code:
        case K::Text:
        case K::UserId:
            // A 35-character name followed by ten blanks counts as 35 and passes a limit of 35.
            // The cast to TEXT lets the PostgreSQL form take an expression of another type.
            return (pg ? QStringLiteral("char_length(rtrim(CAST(%1 AS TEXT),' ')) <= %2")
                       : QStringLiteral("length(rtrim(%1,' ')) <= %2"))
                .arg(value)
                .arg(maximumLength(c, dialect));
        case K::Number: {
            const auto [low, high] = numberRange(c);
            // On SQLite this also refuses words in a number column: text that cannot be converted
            // stays text, and SQLite ranks text above every number, so the upper bound fails.
            return QStringLiteral("%1 BETWEEN %2 AND %3").arg(value).arg(low).arg(high);
        }
        // For PAYTOT the condition is abs(round(PAYTOT,2)) < 1e7. 9999999.99 passes, but
        // 9999999.999 rounds to 10000000 and is refused. Without rounding first it would pass here
        // and then overflow NUMERIC(9,2).
        case K::Decimal:
            // NUMERIC(p,s) holds up to p - s digits before the point, rounded to s decimals.
            return (pg ? QStringLiteral("abs(round(CAST(%1 AS NUMERIC),%2)) < 1e%3")
                       : QStringLiteral("abs(round(%1,%2)) < 1e%3"))
                .arg(value)
                .arg(c.scale)
                .arg(c.digits - c.scale);
        case K::RecordNumber:
            return {};
    }
    return {};
}

// Both the CREATE statements and the ALTER statements of an upgrade take their types from here, so
// a new table and an upgraded one end up alike.
QString Schema::postgresType(const ColumnDef& c) {
    switch (c.kind) {
        case K::Code:
            return QStringLiteral("CHAR(%1)").arg(maximumLength(c, Dialect::PostgreSql));
        case K::Text:
        case K::UserId:
            return QStringLiteral("VARCHAR(%1)").arg(maximumLength(c, Dialect::PostgreSql));
        case K::Number:
        case K::Decimal:
            return numberType(c.digits, c.scale, Dialect::PostgreSql);
        case K::RecordNumber:
            return QStringLiteral("INTEGER");
    }
    return {};
}

// For a decimal this is the full precision, decimals included: PAYTOT gives 9, not 7. Text and
// code columns give 0 like unknown ones, although their definitions hold a length in the same
// field.
int Schema::digitsOf(const QString& column) {
    const ColumnDef* c = Schema::column(column);
    if (!c || (c->kind != K::Number && c->kind != K::Decimal && c->kind != K::RecordNumber))
        return 0;
    return c->digits;
}

// An unknown table and a table without a record number both give an empty string. ARYAGN gives
// AGNRRN.
QString Schema::recordNumberColumn(const QString& tableName) {
    const TableDef* t = table(tableName);
    if (!t)
        return {};
    for (const ColumnDef& c : t->columns)
        if (c.kind == K::RecordNumber)
            return QString::fromLatin1(c.name);
    return {};
}

namespace {

// The table's CREATE statement, under the given name.
QString createTable(const TableDef& t, Dialect dialect, const QString& name) {
    // The name is passed separately so that upgrade() can build the same table under a temporary
    // name. IF NOT EXISTS leaves an older table as it is, and bringing that one up to date is left
    // to upgrade().
    QStringList cols;
    for (const ColumnDef& c : t.columns)
        cols << columnDdl(c, dialect);
    if (t.primaryKey)
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(QLatin1String(t.primaryKey));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS LEXLIB.%1 (%2)")
        .arg(name, cols.join(QStringLiteral(", ")));
}

}  // namespace

// The schema comes first, then each table followed by its indexes, then the views. create() and
// alterColumnTypes() pick statements out of this list by their opening words, so those words must
// stay as they are.
QStringList Schema::createStatements(Dialect dialect) {
    QStringList out;
    const bool pg = dialect == Dialect::PostgreSql;
    if (pg)
        out << QStringLiteral("CREATE SCHEMA IF NOT EXISTS LEXLIB");
    for (const TableDef& t : tables()) {
        out << createTable(t, dialect, QLatin1String(t.name));
        // PAYMNT_RNO_ONCE becomes a UNIQUE index on PAYRNO with WHERE PAYRNO > 0, so any number of
        // payments may hold 0 while a positive number may occur once. If stored rows already
        // repeat one, making the index fails and create() rolls back.
        for (const IndexDef& i : t.indexes) {
            // SQLite takes the schema on the index name, PostgreSQL on the table.
            out << (pg ? QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON LEXLIB.%3 (%4)%5")
                       : QStringLiteral("CREATE %1INDEX IF NOT EXISTS LEXLIB.%2 ON %3 (%4)%5"))
                       .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(i.name),
                            QLatin1String(t.name), QLatin1String(i.columns),
                            i.where ? QStringLiteral(" WHERE %1").arg(QLatin1String(i.where))
                                    : QString());
        }
    }
    // PostgreSQL replaces a view that is there, whereas SQLite keeps it, so on SQLite a view has
    // to be dropped before a new definition takes effect. SQLite looks up the bare table name in
    // the view's own database.
    for (const ViewDef& v : views())
        out << (pg ? QStringLiteral("CREATE OR REPLACE VIEW LEXLIB.%1 AS SELECT %2 FROM LEXLIB.%3")
                   : QStringLiteral("CREATE VIEW IF NOT EXISTS LEXLIB.%1 AS SELECT %2 FROM %3"))
                   .arg(QLatin1String(v.name), QLatin1String(v.columns), QLatin1String(v.table));
    return out;
}

namespace {

bool run(AdminSession& session, const QString& statement, QString* error) {
    return session.exec(statement, {}, nullptr, error);
}

// PostgreSQL: every column whose type differs from today's is altered to it (the values have
// been found to fit). The view over a column altered is made again with the rights it had.
bool alterColumnTypes(AdminSession& session, QString* error) {
    const auto types = PostgresColumnTypes::onServer(session, error);
    if (!types)
        return false;
    // The changes are collected before any is run, because the views over the affected tables must
    // be dropped before the first ALTER and need not be touched when nothing differs.
    QStringList alters;
    QSet<QString> altered;
    for (const TableDef& t : Schema::tables())
        for (const ColumnDef& c : t.columns) {
            // The types are keyed as "TABLE.COLUMN", for example "LAWADR.LAWNAM". The test for a
            // missing entry has to come before the iterator is read.
            const auto there = types->constFind(QLatin1String(t.name) + QLatin1Char('.') + c.name);
            if (c.kind == ColumnKind::RecordNumber || there == types->cend() ||
                *there == PostgresColumnTypes::wanted(c))
                continue;
            const bool text = c.kind == ColumnKind::Code || c.kind == ColumnKind::Text ||
                              c.kind == ColumnKind::UserId;
            // ALTER COLUMN TYPE without COLLATE would put the column back to the default collation
            // of its type, so "C" is given again to keep the byte order that the CREATE statement
            // set.
            alters << QStringLiteral("ALTER TABLE LEXLIB.%1 ALTER COLUMN %2 TYPE %3%4")
                          .arg(QLatin1String(t.name), QLatin1String(c.name),
                               Schema::postgresType(c),
                               text ? QStringLiteral(" COLLATE \"C\"") : QString());
            altered << QLatin1String(t.name);
        }
    if (alters.isEmpty())
        return true;
    // PostgreSQL refuses to change the type of a column that a view uses, and dropping the view
    // loses its rights. The GRANT statements are therefore read before the drop and kept until the
    // view exists again.
    QList<QVariantList> grants;
    for (const ViewDef& v : Schema::views()) {
        if (!altered.contains(QLatin1String(v.table)))
            continue;
        // The rights on the view, as statements the catalog writes (names quoted by it).
        if (!session.exec(
                QStringLiteral(
                    "SELECT 'GRANT ' || privilege_type || ' ON LEXLIB.' || ? || ' TO ' || CASE "
                    "WHEN grantee = 'PUBLIC' THEN 'PUBLIC' ELSE quote_ident(grantee) END FROM "
                    "information_schema.role_table_grants WHERE table_schema = 'lexlib' AND "
                    "table_name = lower(CAST(? AS TEXT))"),
                {QLatin1String(v.name), QLatin1String(v.name)}, &grants, error) ||
            !session.exec(
                QStringLiteral("DROP VIEW IF EXISTS LEXLIB.%1").arg(QLatin1String(v.name)), {},
                nullptr, error))
            return false;
    }
    for (const QString& alter : alters)
        if (!session.exec(alter, {}, nullptr, error))
            return false;
    // CREATE OR REPLACE does no harm to a view that was not dropped, so the view statements can
    // all be run. They must precede the grants, which name the view.
    for (const QString& statement : Schema::createStatements(Dialect::PostgreSql))
        if (statement.startsWith(QLatin1String("CREATE OR REPLACE VIEW")) &&
            !session.exec(statement, {}, nullptr, error))
            return false;
    // Each row holds one complete statement in its first column, such as GRANT SELECT ON
    // LEXLIB.LAWIDX TO PUBLIC.
    for (const QVariantList& grant : grants)
        if (!session.exec(grant.value(0).toString(), {}, nullptr, error))
            return false;
    return true;
}

// Brings tables made by an earlier version up to today's value limits: PostgreSQL alters the
// columns to today's types; SQLite, which cannot add a check to a table, copies each table without
// its checks into a new one that has them (a value over a limit stops the copy and says which).
bool upgrade(AdminSession& session, Dialect dialect, QString* error) {
    if (dialect == Dialect::PostgreSql)
        return alterColumnTypes(session, error);
    bool copied = false;
    for (const TableDef& t : Schema::tables()) {
        const QString name = QLatin1String(t.name);
        const auto created = CatalogQuery::firstColumn(
            session,
            QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"),
            {name}, error);
        if (!created)
            return false;
        // SQLite keeps the text of the CREATE statement, so a table made with checks shows them
        // here and is passed over. This also makes a second run leave the copied tables alone.
        if (created->isEmpty() || created->first().contains(QLatin1String(" CHECK (")))
            continue;
        // The view goes before the first copy, since SQLite goes through the views when it renames
        // a table and may fail on one whose table has just been dropped. The flag keeps this to
        // one drop, and none when no table needs copying.
        if (!copied && !run(session, QStringLiteral("DROP VIEW IF EXISTS LEXLIB.LAWIDX"), error))
            return false;
        copied = true;
        // The columns the old table has (a column added since takes its default).
        const auto present = CatalogQuery::firstColumn(
            session, QStringLiteral("SELECT upper(name) FROM pragma_table_info(?)"), {name}, error);
        if (!present)
            return false;
        // One list serves both the INSERT and the SELECT, so values are matched by name whatever
        // order the old table had. Only columns found in both tables are copied.
        QStringList columns;
        for (const ColumnDef& c : t.columns)
            if (present->contains(QLatin1String(c.name)))
                columns << QLatin1String(c.name);
        const QString list = columns.join(QLatin1Char(','));
        const QString copy = name + QStringLiteral("_UPGRADE");
        // The old table is dropped only after the copy is filled, so a value that breaks a check
        // stops the work while the old rows are still there. AGNRRN is copied like the other
        // columns, so record numbers do not change. Dropping the table also removes its indexes,
        // which frees their names for create().
        if (!run(session, createTable(t, dialect, copy), error) ||
            !run(session,
                 QStringLiteral("INSERT INTO LEXLIB.%1 (%2) SELECT %2 FROM LEXLIB.%3")
                     .arg(copy, list, name),
                 error) ||
            !run(session, QStringLiteral("DROP TABLE LEXLIB.%1").arg(name), error) ||
            !run(session, QStringLiteral("ALTER TABLE LEXLIB.%1 RENAME TO %2").arg(copy, name),
                 error))
            return false;
    }
    // The indexes of the tables copied, and the view, are made again by create().
    return true;
}

}  // namespace

// `error` must not be null, because the DB2 refusal writes to it directly. `check` may be null and
// stays the caller's. Both SQLite and PostgreSQL can undo CREATE, ALTER and DROP, so a rollback
// also takes back changes to the tables themselves.
bool Schema::create(AdminSession& session, Dialect dialect, QString* error, UpgradeCheck* check) {
    if (dialect == Dialect::Db2ForI) {
        *error = QStringLiteral(
            "The tables of a DB2 for i library are kept by the court's "
            "system and are not created here.");
        return false;
    }
    if (!session.begin(error))
        return false;
    // The values an earlier version stored are looked at before any table is changed.
    UpgradeCheck refusing;
    if (!(check ? check : &refusing)->run(session, dialect, error)) {
        session.rollback();
        return false;
    }
    // The tables first, then the upgrade of older ones, then the indexes and views, which may
    // name a column that an older table gains only by the upgrade.
    const QStringList statements = createStatements(dialect);
    // CREATE SCHEMA counts as a table statement so that it runs in the first pass, ahead of the
    // tables that need it.
    const auto isTable = [](const QString& statement) {
        return statement.startsWith(QLatin1String("CREATE TABLE")) ||
               statement.startsWith(QLatin1String("CREATE SCHEMA"));
    };
    for (const QString& statement : statements) {
        if (isTable(statement) && !run(session, statement, error)) {
            session.rollback();
            return false;
        }
    }
    if (!upgrade(session, dialect, error)) {
        session.rollback();
        return false;
    }
    // On SQLite this pass also brings back the view and the indexes that went with the tables
    // copied by upgrade(). Those still in place are skipped by IF NOT EXISTS.
    for (const QString& statement : statements) {
        if (!isTable(statement) && !run(session, statement, error)) {
            session.rollback();
            return false;
        }
    }
    if (!session.commit(error))
        return false;
    return true;
}

// The search stops at the first table with a row, and LIMIT 1 keeps each query short. A query that
// fails returns false as well, with the engine's message going to `error`.
bool Schema::hasData(AdminSession& session, QString* error) {
    for (const TableDef& t : tables()) {
        QList<QVariantList> rows;
        if (!session.exec(
                QStringLiteral("SELECT 1 FROM LEXLIB.%1 LIMIT 1").arg(QLatin1String(t.name)), {},
                &rows, error))
            return false;
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

bool Schema::clear(AdminSession& session, Dialect dialect, QString* error) {
    if (!session.begin(error))
        return false;
    for (const TableDef& t : tables()) {
        const QString name = QLatin1String(t.name);
        // RESTART IDENTITY lets PostgreSQL number new ARYAGN rows from 1 again. SQLite does so by
        // itself once the table is empty, because the key is a plain INTEGER PRIMARY KEY without
        // AUTOINCREMENT.
        const QString statement =
            dialect == Dialect::PostgreSql
                ? QStringLiteral("TRUNCATE LEXLIB.%1 RESTART IDENTITY").arg(name)
                : QStringLiteral("DELETE FROM LEXLIB.%1").arg(name);
        // All tables are emptied in one transaction, so a failure at a later table brings back the
        // rows of the earlier ones.
        if (!run(session, statement, error)) {
            session.rollback();
            return false;
        }
    }
    if (!session.commit(error))
        return false;
    return true;
}

}  // namespace zanto
