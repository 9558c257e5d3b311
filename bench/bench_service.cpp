// What the database service costs over the engine: a point select and a small insert through
// clsAS400Query against the same statements through SQLite's own C interface, on one file; and
// how many default prosecutor look-ups per second the public class answers.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "api/clsDefaultProsecutors.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

const char kPointSelect[] = "Select * From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=?";
// On a connection of its own the court's tables are in SQLite's main schema.
const char kPointSelectC[] = "Select * From LAWADR Where LAWRGS=? And LAWNUM=?";
const char kInsert[] =
    "Insert Into LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,DFTATYUSR) "
    "Values (?,?,?,?,?,?)";
const char kInsertC[] =
    "Insert Into DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,DFTATYUSR) "
    "Values (?,?,?,?,?,?)";
const char kBenchUser[] = "BENCH";
// What the service may cost over the engine's own interface.
constexpr double kTarget = 1.2;
const int kBenchDate = 12222026;

// A court of a few thousand addresses: the point select reads one of them.
DemoSizes courtSizes() {
    DemoSizes s;
    s.attorneys = 2000;
    s.caseRows = 2000;
    s.appointments = 500;
    s.payments = 300;
    s.zipCodes = 500;
    return s;
}

struct Options {
    QString pgAddress;
    int rounds = 7;
    int selectsPerRound = 20000;
    int insertsPerRound = 1000;
    double seconds = 2.0;
};

struct Key {
    int regis;
    int number;
};

// A row for DFTATYDTA that no court has: lower-case case types of the benchmark's own.
struct InsertRow {
    QString type;
    QByteArray typeUtf8;
    int agency;
    int regis;
};

std::vector<Key> loadKeys() {
    std::vector<Key> keys;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT LAWRGS, LAWNUM FROM LEXLIB.LAWADR ORDER BY LAWRGS, LAWNUM"));
    while (q.next())
        keys.push_back({q.value(0).toInt(), q.value(1).toInt()});
    std::mt19937 rng(20260331);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

std::vector<InsertRow> insertRows(size_t count) {
    std::vector<InsertRow> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int t = static_cast<int>(i / 9000);
        const char code[3] = {static_cast<char>('a' + t / 26 % 26), static_cast<char>('a' + t % 26),
                              0};
        rows.push_back({QString::fromLatin1(code), QByteArray(code), static_cast<int>(i % 9000) + 1,
                        100000 + static_cast<int>(i % 50000)});
    }
    return rows;
}

void removeBenchRows() {
    clsAS400Query q;
    q.Execute(QStringLiteral("Delete From LEXLIB.DFTATYDTA Where DFTATYUSR=?"),
              {QString::fromLatin1(kBenchUser)});
}

// --- through the service --------------------------------------------------------------------

qint64 serviceSelects(clsAS400Query& q, const std::vector<Key>& keys, size_t from, int count) {
    const QString sql = QString::fromLatin1(kPointSelect);
    const QString name = QStringLiteral("LAWNAM");
    const QString city = QStringLiteral("LAWCTY");
    qint64 seen = 0;
    for (int i = 0; i < count; ++i) {
        const Key& k = keys[(from + static_cast<size_t>(i)) % keys.size()];
        q.Execute(sql, {k.regis, k.number});
        if (!q.EOF())
            seen += q.FieldValue(name).toString().size() + q.FieldValue(city).toString().size();
    }
    q.CloseQuery();
    return seen;
}

bool serviceInserts(clsAS400Query& q, const std::vector<InsertRow>& rows, size_t from, int count) {
    const QString sql = QString::fromLatin1(kInsert);
    const QString user = QString::fromLatin1(kBenchUser);
    DatabaseTransaction transaction;
    for (int i = 0; i < count; ++i) {
        const InsertRow& r = rows[from + static_cast<size_t>(i)];
        if (q.Execute(sql, {r.type, r.agency, r.regis, 1, kBenchDate, user}) != 1)
            return false;
    }
    return transaction.commit();
}

// --- through SQLite's C interface -----------------------------------------------------------

struct CEngine {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    int nameColumn = -1;
    int cityColumn = -1;

    bool open(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            return fail("open");
        sqlite3_busy_timeout(db, 10000);
        // Set up as the service sets up its connection (SqliteEngine::configure): without
        // synchronous=NORMAL every commit here would pay a full sync that the service does not.
        if (sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                         "PRAGMA case_sensitive_like=ON; PRAGMA cache_size=-32768",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("configure");
        if (sqlite3_prepare_v2(db, kPointSelectC, -1, &select, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kInsertC, -1, &insert, nullptr) != SQLITE_OK)
            return fail("prepare");
        for (int c = 0; c < sqlite3_column_count(select); ++c) {
            const QByteArray column = sqlite3_column_name(select, c);
            if (column == "LAWNAM")
                nameColumn = c;
            else if (column == "LAWCTY")
                cityColumn = c;
        }
        return nameColumn >= 0 && cityColumn >= 0;
    }
    bool fail(const char* what) {
        std::fprintf(stderr, "bench_service: sqlite3 %s: %s\n", what,
                     db ? sqlite3_errmsg(db) : "no connection");
        return false;
    }
    ~CEngine() {
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    qint64 selects(const std::vector<Key>& keys, size_t from, int count) {
        qint64 seen = 0;
        for (int i = 0; i < count; ++i) {
            const Key& k = keys[(from + static_cast<size_t>(i)) % keys.size()];
            sqlite3_bind_int(select, 1, k.regis);
            sqlite3_bind_int(select, 2, k.number);
            if (sqlite3_step(select) == SQLITE_ROW) {
                sqlite3_column_text(select, nameColumn);
                seen += sqlite3_column_bytes(select, nameColumn);
                sqlite3_column_text(select, cityColumn);
                seen += sqlite3_column_bytes(select, cityColumn);
            }
            sqlite3_reset(select);
        }
        return seen;
    }

    bool inserts(const std::vector<InsertRow>& rows, size_t from, int count) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("begin");
        for (int i = 0; i < count; ++i) {
            const InsertRow& r = rows[from + static_cast<size_t>(i)];
            sqlite3_bind_text(insert, 1, r.typeUtf8.constData(),
                              static_cast<int>(r.typeUtf8.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, r.agency);
            sqlite3_bind_int(insert, 3, r.regis);
            sqlite3_bind_int(insert, 4, 1);
            sqlite3_bind_int(insert, 5, kBenchDate);
            sqlite3_bind_text(insert, 6, kBenchUser, -1, SQLITE_STATIC);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE) {
                fail("insert");
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("commit");
        return true;
    }
};

// --- through Qt SQL alone, on the service's connection -----------------------------------

struct QtEngine {
    std::unique_ptr<QSqlQuery> select, insert;
    int nameColumn = -1;
    int cityColumn = -1;

    bool open() {
        QSqlDatabase db = Database::connection();
        select = std::make_unique<QSqlQuery>(db);
        insert = std::make_unique<QSqlQuery>(db);
        select->setForwardOnly(true);
        if (!select->prepare(QString::fromLatin1(kPointSelect)) ||
            !insert->prepare(QString::fromLatin1(kInsert))) {
            std::fprintf(stderr, "bench_service: Qt SQL prepare failed\n");
            return false;
        }
        return true;
    }

    qint64 selects(const std::vector<Key>& keys, size_t from, int count) {
        qint64 seen = 0;
        for (int i = 0; i < count; ++i) {
            const Key& k = keys[(from + static_cast<size_t>(i)) % keys.size()];
            select->bindValue(0, k.regis);
            select->bindValue(1, k.number);
            select->exec();
            if (select->next()) {
                if (nameColumn < 0) {
                    nameColumn = select->record().indexOf(QStringLiteral("LAWNAM"));
                    cityColumn = select->record().indexOf(QStringLiteral("LAWCTY"));
                }
                seen += select->value(nameColumn).toString().size() +
                        select->value(cityColumn).toString().size();
            }
            select->finish();
        }
        return seen;
    }

    bool inserts(const std::vector<InsertRow>& rows, size_t from, int count) {
        QSqlQuery control(Database::connection());
        if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        const QString user = QString::fromLatin1(kBenchUser);
        for (int i = 0; i < count; ++i) {
            const InsertRow& r = rows[from + static_cast<size_t>(i)];
            insert->bindValue(0, r.type);
            insert->bindValue(1, r.agency);
            insert->bindValue(2, r.regis);
            insert->bindValue(3, 1);
            insert->bindValue(4, kBenchDate);
            insert->bindValue(5, user);
            if (!insert->exec()) {
                control.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        return control.exec(QStringLiteral("COMMIT"));
    }
};

// --- straight on the service connection's handle -------------------------------------------

// What a service path that leaves QSqlQuery out would cost: the statement prepared once on the
// sqlite3 handle under the service's own connection, the values taken from a QVariantList as
// Execute gets them, and only the fields asked for made into QVariants.
struct HandleEngine {
    sqlite3_stmt* select = nullptr;
    QHash<QString, int> columns;

    bool open() {
        QSqlDatabase db = Database::connection();
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        if (sqlite3_prepare_v3(handle, kPointSelect, -1, SQLITE_PREPARE_PERSISTENT, &select,
                               nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench_service: prepare on the handle: %s\n",
                         sqlite3_errmsg(handle));
            return false;
        }
        for (int c = 0; c < sqlite3_column_count(select); ++c)
            columns.insert(QString::fromUtf8(sqlite3_column_name(select, c)), c);
        return true;
    }
    ~HandleEngine() { sqlite3_finalize(select); }

    void bind(int index, const QVariant& value) {
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::LongLong:
                sqlite3_bind_int64(select, index, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(select, index, value.toDouble());
                break;
            case QMetaType::QString: {
                const QString& text = *static_cast<const QString*>(value.constData());
                sqlite3_bind_text16(select, index, text.utf16(), static_cast<int>(text.size() * 2),
                                    SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(select, index);
        }
    }
    QVariant field(const QString& name) const {
        const auto it = columns.constFind(name);
        if (it == columns.constEnd())
            return {};
        const int c = it.value();
        switch (sqlite3_column_type(select, c)) {
            case SQLITE_INTEGER:
                return QVariant(static_cast<qint64>(sqlite3_column_int64(select, c)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(select, c));
            case SQLITE_TEXT: {
                const void* text = sqlite3_column_text16(select, c);
                return QVariant(QString(static_cast<const QChar*>(text),
                                        sqlite3_column_bytes16(select, c) / 2));
            }
            default:
                return {};
        }
    }

    qint64 selects(const std::vector<Key>& keys, size_t from, int count) {
        const QString name = QStringLiteral("LAWNAM");
        const QString city = QStringLiteral("LAWCTY");
        qint64 seen = 0;
        for (int i = 0; i < count; ++i) {
            const Key& k = keys[(from + static_cast<size_t>(i)) % keys.size()];
            const QVariantList params{k.regis, k.number};
            sqlite3_reset(select);
            for (int p = 0; p < params.size(); ++p)
                bind(p + 1, params.at(p));
            if (sqlite3_step(select) == SQLITE_ROW)
                seen += field(name).toString().size() + field(city).toString().size();
        }
        sqlite3_reset(select);
        return seen;
    }
};

enum Side { Service, QtSql, OnHandle, CInterface, kSides };

// --- default prosecutors --------------------------------------------------------------------

struct Lookup {
    QString type;
    qint16 agency;
};

// Every criminal case type with every agency, and with agencies that have no row of their own
// (which fall back to the all-agencies row).
std::vector<Lookup> lookups() {
    std::vector<Lookup> out;
    QStringList types;
    std::vector<qint16> agencies{0, 999};
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT DISTINCT DFTATYTYP FROM LEXLIB.DFTATYDTA ORDER BY DFTATYTYP"));
    while (q.next())
        types << q.value(0).toString();
    q.exec(QStringLiteral("SELECT DISTINCT DFTATYAGN FROM LEXLIB.DFTATYDTA ORDER BY DFTATYAGN"));
    while (q.next())
        if (q.value(0).toInt() != 0)
            agencies.push_back(static_cast<qint16>(q.value(0).toInt()));
    for (const QString& t : types)
        for (qint16 a : agencies)
            out.push_back({t, a});
    return out;
}

// Calls per second, and the share of calls that found a prosecutor.
struct LookupRate {
    double perSecond = 0;
    double found = 0;
};

LookupRate lookupRate(double seconds) {
    const std::vector<Lookup> all = lookups();
    if (all.empty())
        return {};
    clsDefaultProsecutors prosecutors;
    size_t next = 0;
    qint64 found = 0;
    qint64 calls = 0;
    const int chunk = 500;
    const zbench::Timing t = zbench::timeRepeated(
        [&] {
            for (int i = 0; i < chunk; ++i) {
                const Lookup& l = all[next++ % all.size()];
                found += prosecutors.GetDefaultProsecutor(l.type, l.agency) != 0;
                ++calls;
            }
        },
        seconds, 5, 1);
    return {1e6 * chunk / t.micros, static_cast<double>(found) / static_cast<double>(calls)};
}

// --- one engine through the service only ----------------------------------------------------

struct ServiceOnly {
    double selectMicros = 0;
    double insertMicros = 0;
};

bool serviceOnly(const Options& o, ServiceOnly* out) {
    const std::vector<Key> keys = loadKeys();
    const std::vector<InsertRow> rows =
        insertRows(static_cast<size_t>(o.rounds * o.insertsPerRound));
    removeBenchRows();
    std::vector<double> selects, inserts;
    clsAS400Query select, insert;
    serviceSelects(select, keys, 0, 1000);
    for (int round = 0; round < o.rounds; ++round) {
        const size_t from = static_cast<size_t>(round) * static_cast<size_t>(o.selectsPerRound);
        selects.push_back(
            zbench::timeOnce([&] { serviceSelects(select, keys, from, o.selectsPerRound); }) /
            o.selectsPerRound);
        bool ok = true;
        inserts.push_back(zbench::timeOnce([&] {
                              ok = serviceInserts(insert, rows,
                                                  static_cast<size_t>(round) *
                                                      static_cast<size_t>(o.insertsPerRound),
                                                  o.insertsPerRound);
                          }) /
                          o.insertsPerRound);
        if (!ok) {
            std::fprintf(stderr, "bench_service: insert failed: %s\n",
                         qPrintable(insert.lastErrorText()));
            return false;
        }
    }
    removeBenchRows();
    out->selectMicros = zbench::median(selects);
    out->insertMicros = zbench::median(inserts);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_service [--pg postgresql://USER@HOST/MAINTENANCE-DB?host=DIR]\n"
                 "                     [--rounds N] [--selects N] [--inserts N] [--seconds S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (i + 1 >= args.size())
            return usage();
        const QString v = args.at(++i);
        if (a == QLatin1String("--pg"))
            o.pgAddress = v;
        else if (a == QLatin1String("--rounds"))
            o.rounds = std::max(1, v.toInt());
        else if (a == QLatin1String("--selects"))
            o.selectsPerRound = std::max(1, v.toInt());
        else if (a == QLatin1String("--inserts"))
            o.insertsPerRound = std::max(1, v.toInt());
        else if (a == QLatin1String("--seconds"))
            o.seconds = std::max(0.1, v.toDouble());
        else
            return usage();
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("service.db"));
    ConnectionSettings sqlite;
    QString error;
    ConnectionSettings::parse(QStringLiteral("sqlite:") + path, &sqlite, &error);
    double generated = 0;
    if (!zbench::prepareCourt(sqlite, courtSizes(), &generated, &error)) {
        std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
        return 1;
    }
    const std::vector<Key> keys = loadKeys();
    const std::vector<InsertRow> rows =
        insertRows(static_cast<size_t>(kSides * o.rounds * o.insertsPerRound));

    CEngine c;
    if (!c.open(path))
        return 1;

    std::printf(
        "bench_service: SQLite %s, %s LAWADR rows, %d rounds of %s selects and %s inserts "
        "(one transaction per round) each way; medians of the rounds\n\n",
        sqlite3_libversion(), qPrintable(grouped(static_cast<qint64>(keys.size()))), o.rounds,
        qPrintable(grouped(o.selectsPerRound)), qPrintable(grouped(o.insertsPerRound)));

    std::vector<double> selectTimes[kSides], insertTimes[kSides];
    {
        clsAS400Query select, insert;
        QtEngine qt;
        HandleEngine onHandle;
        if (!qt.open() || !onHandle.open())
            return 1;
        // Warm every side up: caches, prepared statements, the file in memory.
        serviceSelects(select, keys, 0, 2000);
        qt.selects(keys, 0, 2000);
        onHandle.selects(keys, 0, 2000);
        c.selects(keys, 0, 2000);
        for (int round = 0; round < o.rounds; ++round) {
            const size_t from = static_cast<size_t>(round) * static_cast<size_t>(o.selectsPerRound);
            for (int turn = 0; turn < kSides; ++turn) {
                // Take turns at going first, so that no side always meets a warmer cache.
                const int side = (round + turn) % kSides;
                const size_t rowFrom = (static_cast<size_t>(round) * kSides + side) *
                                       static_cast<size_t>(o.insertsPerRound);
                const auto selectRound = [&] {
                    switch (side) {
                        case Service:
                            serviceSelects(select, keys, from, o.selectsPerRound);
                            break;
                        case QtSql:
                            qt.selects(keys, from, o.selectsPerRound);
                            break;
                        case OnHandle:
                            onHandle.selects(keys, from, o.selectsPerRound);
                            break;
                        default:
                            c.selects(keys, from, o.selectsPerRound);
                    }
                };
                selectTimes[side].push_back(zbench::timeOnce(selectRound) / o.selectsPerRound);
                // Inserts are not timed on the handle: the service meets its target there.
                if (side == OnHandle)
                    continue;
                bool ok = true;
                const auto insertRound = [&] {
                    if (side == Service)
                        ok = serviceInserts(insert, rows, rowFrom, o.insertsPerRound);
                    else if (side == QtSql)
                        ok = qt.inserts(rows, rowFrom, o.insertsPerRound);
                    else
                        ok = c.inserts(rows, rowFrom, o.insertsPerRound);
                };
                insertTimes[side].push_back(zbench::timeOnce(insertRound) / o.insertsPerRound);
                if (!ok) {
                    std::fprintf(stderr, "bench_service: an insert failed%s%s\n",
                                 side == Service ? ": " : "",
                                 side == Service ? qPrintable(insert.lastErrorText()) : "");
                    return 1;
                }
            }
        }
    }
    removeBenchRows();

    zbench::Table table({QStringLiteral("<statement (SQLite), us/call"), QStringLiteral("service"),
                         QStringLiteral("Qt SQL"), QStringLiteral("on handle"),
                         QStringLiteral("C interface"), QStringLiteral("service/C"),
                         QStringLiteral("Qt SQL/C"), QStringLiteral("on handle/C")});
    bool met[2] = {false, false};
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<double>* times = kind == 0 ? selectTimes : insertTimes;
        const double sv = zbench::median(times[Service]);
        const double qs = zbench::median(times[QtSql]);
        const double oh = zbench::median(times[OnHandle]);
        const double ci = zbench::median(times[CInterface]);
        met[kind] = sv / ci <= kTarget;
        const bool handle = !times[OnHandle].empty();
        table.addRow({kind == 0 ? QStringLiteral("point select LAWADR, 2 fields read")
                                : QStringLiteral("insert DFTATYDTA, %1 per transaction")
                                      .arg(grouped(o.insertsPerRound)),
                      fixed(sv, 2), fixed(qs, 2), handle ? fixed(oh, 2) : QStringLiteral("-"),
                      fixed(ci, 2), fixed(sv / ci, 2), fixed(qs / ci, 2),
                      handle ? fixed(oh / ci, 2) : QStringLiteral("-")});
    }
    table.print();
    std::printf(
        "service: clsAS400Query::Execute and FieldValue, as the classes use it\n"
        "Qt SQL: QSqlQuery alone on the service's connection (prepared once; bindValue, exec, "
        "next, value)\n"
        "on handle: sqlite3 calls on the service connection's own handle, values from a "
        "QVariantList, only the fields read made into QVariants\n"
        "C interface: sqlite3 calls on a connection of their own\n"
        "target: service/C within %.2f (point select: %s, insert: %s)\n\n",
        kTarget, met[0] ? "met" : "NOT met", met[1] ? "met" : "NOT met");

    zbench::Table rate({QStringLiteral("<GetDefaultProsecutor"), QStringLiteral("calls/s"),
                        QStringLiteral("us/call"), QStringLiteral("found")});
    const LookupRate sqliteRate = lookupRate(o.seconds);
    rate.addRow({QStringLiteral("SQLite"), grouped(static_cast<qint64>(sqliteRate.perSecond)),
                 fixed(1e6 / sqliteRate.perSecond, 2),
                 QStringLiteral("%1%").arg(fixed(100 * sqliteRate.found, 0))});

    if (!o.pgAddress.isEmpty()) {
        ConnectionSettings maintenance, pg;
        if (!ConnectionSettings::parse(o.pgAddress, &maintenance, &error) ||
            maintenance.backend != ConnectionSettings::Backend::PostgreSql) {
            std::fprintf(
                stderr, "bench_service: --pg: %s\n",
                qPrintable(error.isEmpty() ? QStringLiteral("not a PostgreSQL address") : error));
            return 2;
        }
        if (!zbench::ensurePgDatabase(maintenance, QStringLiteral("zbench_service"), &pg, &error) ||
            !zbench::prepareCourt(pg, courtSizes(), &generated, &error)) {
            std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
            return 1;
        }
        ServiceOnly p;
        if (!serviceOnly(o, &p))
            return 1;
        const LookupRate pgRate = lookupRate(o.seconds);
        rate.addRow({QStringLiteral("PostgreSQL"), grouped(static_cast<qint64>(pgRate.perSecond)),
                     fixed(1e6 / pgRate.perSecond, 2),
                     QStringLiteral("%1%").arg(fixed(100 * pgRate.found, 0))});
        zbench::Table pgTable(
            {QStringLiteral("<statement (PostgreSQL, service only)"), QStringLiteral("us/call")});
        pgTable.addRow(
            {QStringLiteral("point select LAWADR, 2 fields read"), fixed(p.selectMicros, 2)});
        pgTable.addRow(
            {QStringLiteral("insert DFTATYDTA, %1 per transaction").arg(grouped(o.insertsPerRound)),
             fixed(p.insertMicros, 2)});
        pgTable.print();
        std::printf("\n");
    }
    rate.print();
    Database::close();
    return 0;
}
