/*
 * Finds the stored values that today's limits and unique rules would refuse, and either refuses to
 * go on or mends them. For each table, run reads the columns that findCandidates picked and then
 * looks for repeats under unique indexes not yet made. Both searches append to findings_, from
 * which the messages, the mending and the report are made. One finding that cannot be mended stops
 * the mending before its first UPDATE. The session must already be in a transaction, which the
 * caller commits or rolls back; nothing here does either.
 */
#include "UpgradeCheck.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "AdminSession.h"
#include "Database.h"
#include "PostgresColumnTypes.h"
#include "Schema.h"

namespace zanto {

namespace {

// The unique rule whose repeats db init --fix renumbers.
constexpr const char* kReceiptRule = "PAYMNT_RNO_ONCE";

// Puts a value between quotes for a report line. The backslash is escaped first, or those added
// before quotes and line breaks would be doubled in turn.
QString quoted(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QStringList split(const char* columns) {
    return QString::fromLatin1(columns).split(QLatin1Char(','));
}

// The columns a row is named by: the table's key, else its record number, else (a table without
// a key) its numbers and codes, which name the row as clerks know it.
QStringList keyColumns(const TableDef& t, const QSet<QString>& present) {
    if (t.primaryKey)
        return split(t.primaryKey);
    QStringList out;
    for (const ColumnDef& c : t.columns)
        if (c.kind == ColumnKind::RecordNumber && present.contains(QLatin1String(c.name)))
            return {QLatin1String(c.name)};
    // Only columns the database has are taken, since an older table may lack some and these names
    // go straight into SELECT and ORDER BY.
    for (const ColumnDef& c : t.columns)
        if (c.kind != ColumnKind::Text && c.kind != ColumnKind::UserId &&
            present.contains(QLatin1String(c.name)))
            out << QLatin1String(c.name);
    return out;
}

// Writes a row's key as NAME=value pairs, reading the values from position from onward; both
// queries here select the key columns first, so the callers leave it at 0. Trailing spaces are cut
// because fixed-width columns can come back padded.
QString keyText(const QStringList& columns, const QVariantList& row, int from = 0) {
    QStringList pairs;
    for (int i = 0; i < columns.size(); ++i) {
        QString value = row.value(from + i).toString();
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        pairs << columns.at(i) + QLatin1Char('=') + value;
    }
    return pairs.join(QStringLiteral(", "));
}

bool isText(const ColumnDef& c) {
    return c.kind == ColumnKind::Code || c.kind == ColumnKind::Text || c.kind == ColumnKind::UserId;
}

// A text column whose type on the server holds no more characters than today's (the 10-character
// user ids of earlier servers) holds nothing past today's limit.
bool narrower(const ColumnDef& c, const QString& type) {
    // The whole type must match, so one without a length, such as text, is not narrower and its
    // column is read. With a limit of 50, character varying(10) is passed over and character
    // varying(60) is read.
    static const QRegularExpression sized(
        QStringLiteral("^(character varying|character)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    return isText(c) && m.hasMatch() &&
           m.captured(2).toInt() <= Schema::maximumLength(c, Dialect::PostgreSql);
}

// The columns of each table that may hold values past today's limits, and the tables there.
struct Candidates {
    QSet<QString> tables;                          // every court table the database has
    QHash<QString, QSet<QString>> columns;         // table: its columns
    QHash<QString, QList<const ColumnDef*>> scan;  // table: the columns to read
};

// Sets out which tables and columns exist and which columns must be read. PostgreSQL is judged
// column by column from its types, SQLite table by table from the stored CREATE statement, since
// SQLite does not enforce a declared length.
bool findCandidates(AdminSession& s, Dialect dialect, Candidates* out, QString* error) {
    if (dialect == Dialect::PostgreSql) {
        const auto types = PostgresColumnTypes::onServer(s, error);
        if (!types)
            return false;
        for (const TableDef& t : Schema::tables()) {
            const QString table = QLatin1String(t.name);
            for (const ColumnDef& c : t.columns) {
                const auto there = types->constFind(table + QLatin1Char('.') + c.name);
                if (there == types->cend())
                    continue;
                out->tables << table;
                out->columns[table] << QLatin1String(c.name);
                if (c.kind != ColumnKind::RecordNumber &&
                    *there != PostgresColumnTypes::wanted(c) && !narrower(c, *there))
                    out->scan[table] << &c;
            }
        }
        return true;
    }
    // SQLite: a table made before the checks holds whatever it was given.
    for (const TableDef& t : Schema::tables()) {
        const QString table = QLatin1String(t.name);
        QList<QVariantList> rows;
        if (!s.exec(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND "
                                   "name = ?"),
                    {table}, &rows, error))
            return false;
        if (rows.isEmpty())
            continue;
        // Entered before the CHECK test below, because findRepeats needs the table and its columns
        // even where no value is scanned.
        out->tables << table;
        QList<QVariantList> names;
        if (!s.exec(QStringLiteral("SELECT upper(name) FROM pragma_table_info(?)"), {table}, &names,
                    error))
            return false;
        for (const QVariantList& n : names)
            out->columns[table] << n.value(0).toString();
        if (rows.first().value(0).toString().contains(QLatin1String(" CHECK (")))
            continue;
        for (const ColumnDef& c : t.columns)
            if (c.kind != ColumnKind::RecordNumber &&
                out->columns[table].contains(QLatin1String(c.name)))
                out->scan[table] << &c;
    }
    return true;
}

// Every row of the table with a value past a limit: one pass over the table, each candidate
// column read with whether it fits, its length and its value cut to the limit.
bool findOverLimits(AdminSession& s, Dialect dialect, const TableDef& t,
                    const Candidates& candidates, QList<UpgradeFinding>* out, QString* error) {
    const QString table = QLatin1String(t.name);
    const QList<const ColumnDef*> columns = candidates.scan.value(table);
    if (columns.isEmpty())
        return true;
    const bool pg = dialect == Dialect::PostgreSql;
    const QStringList key = keyColumns(t, candidates.columns.value(table));
    QStringList select = key;
    QStringList offends;
    // A row comes back as the key columns followed by four results per candidate: the value, 1 or
    // 0 for whether it fits, its length and its cut text. n is the position of the first, and the
    // number in its alias: with two key columns, the second candidate starts at 2 + 4 = 6.
    for (const ColumnDef* c : columns) {
        const QString name = QLatin1String(c->name);
        const QString fits = Schema::valueFits(*c, dialect, name);
        const int limit = Schema::maximumLength(*c, dialect);
        const QString asText = pg ? QStringLiteral("CAST(%1 AS TEXT)").arg(name) : name;
        // Aliased, so that the order names the table's own columns.
        const int n = static_cast<int>(select.size());
        select
            << QStringLiteral("%1 AS UPGRADE_%2").arg(asText).arg(n)
            << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END AS UPGRADE_%2").arg(fits).arg(n + 1);
        // Trailing spaces, which may be padding, do not count towards the length. The cut is the
        // same substr, on the same expression and limit, that mend writes, so the report shows the
        // text as it is shortened.
        if (isText(*c))
            select << (pg ? QStringLiteral("char_length(rtrim(%1,' ')) AS UPGRADE_%2")
                          : QStringLiteral("length(rtrim(%1,' ')) AS UPGRADE_%2"))
                          .arg(asText)
                          .arg(n + 2)
                   << QStringLiteral("substr(%1,1,%2) AS UPGRADE_%3")
                          .arg(asText)
                          .arg(limit)
                          .arg(n + 3);
        else
            select << QStringLiteral("0 AS UPGRADE_%1").arg(n + 2)
                   << QStringLiteral("'' AS UPGRADE_%1").arg(n + 3);
        // One offending column selects the row, which then also brings columns that fit; the loop
        // below passes over those by their 1.
        offends << QStringLiteral("NOT (%1)").arg(fits);
    }
    QList<QVariantList> rows;
    if (!s.exec(QStringLiteral("SELECT %1 FROM LEXLIB.%2 WHERE %3 ORDER BY %4")
                    .arg(select.join(QLatin1Char(',')), table, offends.join(QStringLiteral(" OR ")),
                         key.join(QLatin1Char(','))),
                {}, &rows, error))
        return false;
    const QStringList primaryKey = t.primaryKey ? split(t.primaryKey) : QStringList();
    for (const QVariantList& row : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            const int at = static_cast<int>(key.size()) + 4 * i;
            if (row.value(at + 1).toLongLong() != 0)
                continue;
            const ColumnDef& c = *columns.at(i);
            UpgradeFinding f;
            f.table = table;
            f.key = keyText(key, row);
            f.column = QLatin1String(c.name);
            f.value = row.value(at).toString();
            if (isText(c)) {
                f.kind = UpgradeFinding::Kind::TooLong;
                f.length = row.value(at + 2).toLongLong();
                f.limit = QString::number(Schema::maximumLength(c, dialect));
                f.mended = row.value(at + 3).toString();
                // A key shortened could meet another row's key.
                f.mendable = !primaryKey.contains(f.column);
            } else {
                f.kind = UpgradeFinding::Kind::OutOfRange;
                // digits counts the decimals too, so the whole part has digits - scale places: 7
                // digits with a scale of 2 gives less than 1e5, to 2 decimals.
                if (c.kind == ColumnKind::Decimal)
                    f.limit = QStringLiteral("less than 1e%1 either way, to %2 decimals")
                                  .arg(c.digits - c.scale)
                                  .arg(c.scale);
                else
                    f.limit = QStringLiteral("%1 to %2")
                                  .arg(Schema::numberRange(c).first)
                                  .arg(Schema::numberRange(c).second);
            }
            out->append(f);
        }
    }
    return true;
}

// Looks for the name alone, not the index's columns or condition. The stored name is compared in
// upper case, so name must be given that way.
bool indexExists(AdminSession& s, Dialect dialect, const QString& name, bool* exists,
                 QString* error) {
    QList<QVariantList> rows;
    const bool ok =
        dialect == Dialect::PostgreSql
            ? s.exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = "
                                    "'lexlib' AND upper(indexname) = ?"),
                     {name}, &rows, error)
            : s.exec(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND "
                                    "upper(name) = ?"),
                     {name}, &rows, error);
    *exists = !rows.isEmpty();
    return ok;
}

// The rows that repeat what a unique rule not yet in force allows once: in each group the first
// (for receipts the earliest payment) keeps its value, the others are found.
bool findRepeats(AdminSession& s, Dialect dialect, const TableDef& t, const Candidates& candidates,
                 QList<UpgradeFinding>* out, QString* error) {
    const QString table = QLatin1String(t.name);
    if (!candidates.tables.contains(table))
        return true;
    for (const IndexDef& i : t.indexes) {
        // A plain index allows repeats and a unique one already there lets none in, so only a
        // missing unique index needs the search.
        if (!i.unique)
            continue;
        bool exists = false;
        if (!indexExists(s, dialect, QLatin1String(i.name), &exists, error))
            return false;
        if (exists)
            continue;
        const bool receipts = qstrcmp(i.name, kReceiptRule) == 0;
        const QStringList key = keyColumns(t, candidates.columns.value(table));
        const QString columns = QLatin1String(i.columns);
        const QString where = i.where ? QLatin1String(i.where) : QStringLiteral("1 = 1");
        // The key after PAYPDT settles ties on one date, so that a run that refuses and a later
        // one that mends keep the same payment.
        const QString order =
            (receipts ? QStringLiteral("PAYPDT,") : QString()) + key.join(QLatin1Char(','));
        QStringList valueText;
        // PostgreSQL names a cast without an alias after its column, and ORDER BY would then sort
        // by the text instead of the column itself.
        for (const QString& c : split(i.columns))
            valueText << (dialect == Dialect::PostgreSql ? QStringLiteral("CAST(%1 AS TEXT)")
                                                         : QStringLiteral("%1"))
                                 .arg(c) +
                             QStringLiteral(" AS UPGRADE_%1").arg(valueText.size());
        QList<QVariantList> rows;
        // The inner query finds the values held more than once under the rule's condition, the
        // outer one the rows holding them. Sorting by value first puts each group's rows side by
        // side, which the loop below relies on. A null does not match IN, so rows with a null
        // there are not found, just as a unique index by default lets them repeat.
        if (!s.exec(QStringLiteral("SELECT %1,%2 FROM LEXLIB.%3 WHERE (%4) AND (%5) IN (SELECT "
                                   "%5 FROM LEXLIB.%3 WHERE (%4) GROUP BY %5 HAVING count(*) > "
                                   "1) ORDER BY %5,%6")
                        .arg(key.join(QLatin1Char(',')), valueText.join(QLatin1Char(',')), table,
                             where, columns, order),
                    {}, &rows, error))
            return false;
        QString groupValue;
        QString keeper;
        for (const QVariantList& row : rows) {
            QStringList values;
            for (qsizetype v = key.size(); v < row.size(); ++v)
                values << row.value(v).toString().trimmed();
            const QString value = values.join(QStringLiteral(", "));
            const QString rowKey = keyText(key, row);
            // The first row of a group becomes the keeper and is no finding. Receipt 7 on payments
            // A, B and C, in that order, leaves A alone and records B and C, each with A's key as
            // its limit.
            if (keeper.isEmpty() || value != groupValue) {
                groupValue = value;
                keeper = rowKey;
                continue;
            }
            UpgradeFinding f;
            f.kind = UpgradeFinding::Kind::Repeated;
            f.table = table;
            f.key = rowKey;
            f.column = columns;
            f.value = value;
            f.limit = keeper;
            f.mendable = receipts;
            // Kept as read, not trimmed like rowKey, because mend binds these values to find the
            // row again.
            f.keyValues = row.mid(0, key.size());
            out->append(f);
        }
    }
    return true;
}

}  // namespace

// Words a finding by its kind, since limit changes its meaning: a length, a range, or for a repeat
// the key of the row that keeps the value. Over-long text is described by its length, and the text
// itself is not shown.
QString UpgradeFinding::line() const {
    const QString where = QStringLiteral("LEXLIB.%1 (%2) %3: ").arg(table, key, column);
    switch (kind) {
        case Kind::TooLong:
            return where +
                   QStringLiteral("%1 characters, over the limit of %2%3")
                       .arg(length)
                       .arg(limit, mendable ? QString()
                                            : QStringLiteral(" (a key: change it by hand, db init "
                                                             "--fix does not)"));
        case Kind::OutOfRange:
            return where + QStringLiteral(
                               "%1 is outside %2 (change it by hand, db init --fix "
                               "does not)")
                               .arg(value, limit);
        case Kind::Repeated:
            return where + QStringLiteral("%1 is also that of (%2), and may be given once%3")
                               .arg(value, limit,
                                    mendable ? QString()
                                             : QStringLiteral(" (change it by hand, db init "
                                                              "--fix does not)"));
    }
    return where;
}

// Words what was mended, so it reads right only after mend: a receipt's new number is put into
// mended there, while a shortened text already has it from findOverLimits.
QString UpgradeFinding::reportLine() const {
    const QString where = QStringLiteral("LEXLIB.%1 (%2) %3: ").arg(table, key, column);
    if (kind == Kind::Repeated)
        return where + QStringLiteral("receipt number %1, also that of (%2), renumbered %3")
                           .arg(value, limit, mended);
    return where + QStringLiteral("%1 (%2 characters) shortened to the limit of %3: %4")
                       .arg(quoted(value))
                       .arg(length)
                       .arg(limit, quoted(mended));
}

UpgradeCheck::UpgradeCheck(Mode mode, Report report) : mode_(mode), report_(std::move(report)) {}

// True when nothing was found or everything was mended. On false, refused_ tells the cases apart:
// set, stored values stand in the way and findings_ lists them; not set, a statement, the mending
// or the report failed. Db2 for i is passed without a search.
bool UpgradeCheck::run(AdminSession& session, Dialect dialect, QString* error) {
    findings_.clear();
    refused_ = false;
    if (dialect == Dialect::Db2ForI)
        return true;
    // Receipt numbers are taken as a deposit takes them: clerks' deposits wait until db init
    // has committed.
    if (mode_ == Mode::Mend && dialect == Dialect::PostgreSql &&
        !session.exec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? "
                                     "AS INTEGER))"),
                      {static_cast<int>(Database::SerialLock::PaymentNumber), 0}, nullptr, error))
        return false;
    // Read only after the lock, so that when mending on PostgreSQL no receipt taken under the same
    // lock comes between the search and the renumbering.
    Candidates candidates;
    if (!findCandidates(session, dialect, &candidates, error))
        return false;
    for (const TableDef& t : Schema::tables())
        if (!findOverLimits(session, dialect, t, candidates, &findings_, error) ||
            !findRepeats(session, dialect, t, candidates, &findings_, error))
            return false;
    if (findings_.isEmpty())
        return true;
    int unmendable = 0;
    for (const UpgradeFinding& f : findings_)
        unmendable += f.mendable ? 0 : 1;
    // An unmendable finding refuses the run in Mend mode as well, so nothing is left half mended.
    // With five findings, one of them a key, the message says 1 of the 5 and the other four stay
    // as they are.
    if (mode_ == Mode::Refuse || unmendable > 0) {
        refused_ = true;
        *error = mode_ == Mode::Refuse
                     ? QStringLiteral(
                           "%1 stored value(s) are over today's limits or repeat a "
                           "number that may be given once; nothing was changed. "
                           "db init lists them; db init --fix mends them.")
                           .arg(findings_.size())
                     : QStringLiteral(
                           "%1 of the %2 stored value(s) over today's limits cannot be "
                           "mended by db init --fix (a number out of range, or a "
                           "key); nothing was changed. Change them by hand, then run "
                           "db init again.")
                           .arg(unmendable)
                           .arg(findings_.size());
        return false;
    }
    return mend(session, dialect, error);
}

// Expects findings that are all mendable, which run has made sure of. A failure returns at once
// without undoing earlier statements, so the caller must roll the transaction back.
bool UpgradeCheck::mend(AdminSession& session, Dialect dialect, QString* error) {
    // Over-long text: one statement per column, which must change the rows found and no other.
    QHash<QString, int> expected;
    QStringList order;
    for (const UpgradeFinding& f : findings_) {
        if (f.kind != UpgradeFinding::Kind::TooLong)
            continue;
        // Counted per TABLE.COLUMN, with order keeping the sequence in which they were found, as a
        // QHash has none. A row with two over-long columns counts once under each.
        const QString at = f.table + QLatin1Char('.') + f.column;
        if (!expected.contains(at))
            order << at;
        ++expected[at];
    }
    const bool pg = dialect == Dialect::PostgreSql;
    for (const QString& at : order) {
        const QString table = at.section(QLatin1Char('.'), 0, 0);
        const QString column = at.section(QLatin1Char('.'), 1);
        const ColumnDef* c = nullptr;
        for (const ColumnDef& d : Schema::table(table)->columns)
            if (column == QLatin1String(d.name))
                c = &d;
        const QString value = pg ? QStringLiteral("CAST(%1 AS TEXT)").arg(column) : column;
        if (!session.exec(QStringLiteral("UPDATE LEXLIB.%1 SET %2 = substr(%3,1,%4) WHERE NOT (%5)")
                              .arg(table, column, value)
                              .arg(Schema::maximumLength(*c, dialect))
                              .arg(Schema::valueFits(*c, dialect, column)),
                          {}, nullptr, error))
            return false;
        // The condition is the one findOverLimits searched with, so a different count means the
        // rows changed since: a text the report does not name may have been cut, or a reported one
        // is gone.
        if (session.rowsAffected() != expected.value(at)) {
            *error = QStringLiteral(
                         "LEXLIB.%1 changed while it was being mended; nothing was "
                         "changed. Run db init --fix again.")
                         .arg(at);
            return false;
        }
    }
    // Repeated receipts: each takes the court's next receipt number.
    QList<QVariantList> highest;
    bool anyReceipt = false;
    // By now a repeat can only be a receipt, since findRepeats marks the others unmendable and run
    // refuses those.
    for (const UpgradeFinding& f : findings_)
        anyReceipt = anyReceipt || f.kind == UpgradeFinding::Kind::Repeated;
    if (anyReceipt) {
        if (!session.exec(QStringLiteral("SELECT coalesce(max(PAYRNO),0) FROM LEXLIB.PAYMNT"), {},
                          &highest, error))
            return false;
        // Counting up from the highest number keeps clear of every receipt in the table: with 120
        // as the highest, two repeats get 121 and 122.
        qint64 next = highest.value(0).value(0).toLongLong();
        const QStringList key = split(Schema::table(QStringLiteral("PAYMNT"))->primaryKey);
        QStringList match;
        // The conditions follow the primary key's order, as keyValues does, so the values bind to
        // the right markers after the new number. Key columns are not shortened above, so values
        // read earlier still find their rows.
        for (const QString& k : key)
            match << k + QStringLiteral(" = ?");
        const QString update = QStringLiteral("UPDATE LEXLIB.PAYMNT SET PAYRNO = ? WHERE %1")
                                   .arg(match.join(QStringLiteral(" AND ")));
        for (UpgradeFinding& f : findings_) {
            if (f.kind != UpgradeFinding::Kind::Repeated)
                continue;
            ++next;
            if (!session.exec(update, QVariantList{next} + f.keyValues, nullptr, error))
                return false;
            if (session.rowsAffected() != 1) {
                *error = QStringLiteral(
                             "The payment (%1) changed while it was being mended; "
                             "nothing was changed. Run db init --fix again.")
                             .arg(f.key);
                return false;
            }
            f.mended = QString::number(next);
        }
    }
    // The report comes last, when every mended value is filled in, and its failure fails the run,
    // so that the caller can still roll back. Without a report the mending alone decides.
    return !report_ || report_(findings_, error);
}

}  // namespace zanto
