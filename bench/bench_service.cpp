// What the database service costs over the engine: every registry statement as the program runs
// it (the program's own statement functions, its values, each value it reads made as it makes
// it) through clsAS400Query, against the same work on the raw engine (SQLite's C interface and,
// with --pg, libpq) on a connection of its own opened by the program's own code; the sides take
// turns. And how many default prosecutor look-ups per second the public class answers.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "RegistryWork.h"
#include "api/clsDefaultProsecutors.h"
#include "data/Database.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

// seconds is shared by all rounds and sides of a statement, so raising rounds alone gives each
// turn less time. With only left empty, all statements run.
struct Options {
    QString dir = QStringLiteral("/tmp/zanto-bench");
    QString pgAddress;
    bool skipSqlite = false;
    double seconds = 3.0;  // per statement, over all rounds and sides
    int rounds = 9;
    QString only;  // --only: the statements whose label holds this text (for profiling)
};

// --- default prosecutors --------------------------------------------------------------------

struct Lookup {
    QString type;
    qint16 agency;
};

// Every criminal case type with every agency, and with agencies that have no row of their own
// (which fall back to the all-agencies row).
std::vector<Lookup> lookups() {
    // Builds each pairing of type and agency. Three types with the agencies 0, 999, 1 and 2 give
    // 12 look-ups. An empty table gives no types and so an empty list, which lookupRate checks
    // for.
    std::vector<Lookup> out;
    QStringList types;
    // Agency 0 is put in by hand and skipped when the table is read below, so it does not appear
    // twice.
    std::vector<qint16> agencies{0, 999};
    for (const QVariantList& row : zbench::query(
             QStringLiteral("SELECT DISTINCT DFTATYTYP FROM LEXLIB.DFTATYDTA ORDER BY DFTATYTYP")))
        types << row.value(0).toString();
    for (const QVariantList& row : zbench::query(
             QStringLiteral("SELECT DISTINCT DFTATYAGN FROM LEXLIB.DFTATYDTA ORDER BY DFTATYAGN")))
        if (row.value(0).toInt() != 0)
            agencies.push_back(static_cast<qint16>(row.value(0).toInt()));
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

// Times the look-ups in blocks of 500, since a single call is short compared with the cost of
// reading the clock.
LookupRate lookupRate(double seconds) {
    const std::vector<Lookup> all = lookups();
    // Without look-ups, the remainder by all.size() further down would divide by zero.
    if (all.empty())
        return {};
    clsDefaultProsecutors prosecutors;
    // Runs on from block to block instead of starting over, so the whole list gets its turn. With
    // 12 look-ups, a block of 500 ends within a round and the next one starts at index 8.
    size_t next = 0;
    qint64 found = 0;
    qint64 calls = 0;
    const int chunk = 500;
    const zbench::Timing t = zbench::timeRepeated(
        [&] {
            for (int i = 0; i < chunk; ++i) {
                const Lookup& l = all[next++ % all.size()];
                // A result other than 0 counts as a prosecutor found; the comparison adds 1 or 0.
                found += prosecutors.GetDefaultProsecutor(l.type, l.agency) != 0;
                ++calls;
            }
        },
        seconds, 5, 1);
    // micros is the time of one block, so 2,000 microseconds for 500 calls give 250,000 calls per
    // second. The share found is taken over the calls counted inside the block, not over the
    // length of the list.
    return {1e6 * chunk / t.micros, static_cast<double>(found) / static_cast<double>(calls)};
}

// --- one engine -----------------------------------------------------------------------------

bool runEngine(const QString& engine, const ConnectionSettings& court, const Options& o,
               zbench::Table* rates) {
    QString error;
    double generated = -1;
    if (!zbench::prepareCourt(court, zbench::registryCourtSizes(), &generated, &error)) {
        std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
        return false;
    }
    // The subject supplies the attorney and the case for the statements. It can be picked only
    // once the court is ready, and registryWork needs it to build the list of work.
    zbench::Subject subject;
    if (!zbench::pickSubject(&subject, &error)) {
        std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
        return false;
    }
    const std::vector<zbench::Work> work = zbench::registryWork(subject);
    // The raw side is opened on the same court settings, so both sides read the same data. It
    // outlives the comparisons because the heading printed afterwards still asks it to describe
    // itself.
    const std::unique_ptr<zbench::RawSide> raw = zbench::RawSide::open(court, &error);
    if (!raw) {
        std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
        return false;
    }
    std::vector<zbench::Comparison> comparisons;
    {
        // The block ends the service side's life once the last comparison is done, well before
        // Database::close is called.
        zbench::ServiceSide service;
        for (const zbench::Work& w : work) {
            // An empty text is contained in each label, so without --only nothing is skipped.
            if (!w.label.contains(o.only))
                continue;
            zbench::note(QStringLiteral("%1: %2").arg(engine, w.label));
            comparisons.push_back(zbench::compare(w, service, *raw, o.seconds, o.rounds));
        }
    }
    zbench::printComparisons(
        QStringLiteral("%1, %2 (against %3); attorney %4 \"%5\", case %6 %7 %8")
            .arg(engine, court.describe(), raw->describe())
            .arg(subject.regis)
            .arg(subject.name)
            .arg(subject.year)
            .arg(subject.caseType.trimmed())
            .arg(subject.sequence),
        comparisons);
    std::printf("\n");

    // With --only the run is meant for the chosen statements, so the look-up rate is left out. The
    // connection is closed here too, as on the normal way out.
    if (!o.only.isEmpty()) {
        Database::close();
        return true;
    }
    // Takes at most 2 seconds, so a long --seconds lengthens the comparisons but not this part.
    const LookupRate rate = lookupRate(std::min(o.seconds, 2.0));
    // The second figure is the inverse of the first: 250,000 calls per second print as 4.00
    // microseconds a call. The share is turned into a whole percentage.
    rates->addRow({engine, grouped(static_cast<qint64>(rate.perSecond)),
                   fixed(1e6 / rate.perSecond, 2),
                   QStringLiteral("%1%").arg(fixed(100 * rate.found, 0))});
    // The shared connection is released so that the next engine can be set up from a clean start.
    Database::close();
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_service [--dir DIR] [--pg postgresql://USER@HOST/MAINTENANCE-DB"
                 "?host=DIR]\n"
                 "                     [--pg-only] [--seconds S] [--rounds N] [--only TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    // The handlers write straight into o as the arguments are read. A false result from read leads
    // to the usage text and exit code 2.
    if (!zbench::CommandLine()
             .flag("--pg-only", [&] { o.skipSqlite = true; })
             .value("--dir", [&](const QString& v) { o.dir = v; })
             .value("--pg", [&](const QString& v) { o.pgAddress = v; })
             .value("--seconds", [&](const QString& v) { o.seconds = std::max(0.1, v.toDouble()); })
             .value("--rounds", [&](const QString& v) { o.rounds = std::max(1, v.toInt()); })
             .value("--only", [&](const QString& v) { o.only = v; })
             .read(app.arguments().mid(1)))
        return usage();
    if (!zbench::makeDir(o.dir, "bench_service"))
        return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf(
        "bench_service: the registry's statements through the service against the raw engine, "
        "%d rounds in which the sides take turns at going first, %.1f s a statement; %d "
        "processors\n\n",
        o.rounds, o.seconds, QThread::idealThreadCount());

    // One table for both engines, filled by runEngine and printed at the very end, so their rates
    // stand one above the other.
    zbench::Table rates({QStringLiteral("<GetDefaultProsecutor"), QStringLiteral("calls/s"),
                         QStringLiteral("us/call"), QStringLiteral("found")});
    QString error;
    if (!o.skipSqlite) {
        ConnectionSettings file;
        zbench::courtFile(o.dir, zbench::smallCourt(), &file, &error);
        if (!runEngine(QStringLiteral("SQLite"), file, o, &rates))
            return 1;
    }
    // Runs after SQLite, and only when an address was given. A failure in the SQLite part has
    // already ended the program by then.
    if (!o.pgAddress.isEmpty()) {
        ConnectionSettings maintenance, court;
        // An address that parses but belongs to another engine leaves error empty, so the message
        // below falls back to a fixed text.
        if (!ConnectionSettings::parse(o.pgAddress, &maintenance, &error) ||
            maintenance.backend != ConnectionSettings::Backend::PostgreSql) {
            std::fprintf(
                stderr, "bench_service: --pg: %s\n",
                qPrintable(error.isEmpty() ? QStringLiteral("not a PostgreSQL address") : error));
            return 2;
        }
        if (!zbench::ensurePgDatabase(
                maintenance, QString::fromLatin1(zbench::smallCourt().database), &court, &error)) {
            std::fprintf(stderr, "bench_service: %s\n", qPrintable(error));
            return 1;
        }
        if (!runEngine(QStringLiteral("PostgreSQL"), court, o, &rates))
            return 1;
    }
    std::printf(
        "service: clsAS400Query as the windows use it (one object per role, kept from run to "
        "run); values read by name where the program reads by name, by place where it walks "
        "many rows\n"
        "raw+Qt: the same statement text and values on the raw engine, texts bound from and "
        "read into QStrings as the program has them\n"
        "raw: the same, C values only (no Qt conversion)\n"
        "ratios: the median of the rounds' pairs, with the lowest and highest\n\n");
    rates.print();
    return 0;
}
