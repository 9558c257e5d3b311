/*
 * Gives the benchmarks their timing, text tables, demo databases and option parsing. Call times
 * are taken from the steady clock and given in microseconds. prepareCourt configures and opens
 * Database, then creates the schema and fills it if it is empty; query and scalar get their
 * session through the same AdminSession::forDatabase, so Database must be configured before they
 * are called. The set-up functions return false and put the reason in *error, while query and
 * scalar print theirs to stderr and return an empty list or -1.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "data/AdminSession.h"
#include "data/Database.h"
#include "data/PgConnection.h"
#include "data/Schema.h"

namespace zbench {

using Clock = std::chrono::steady_clock;

namespace {

double microsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// The timer starts at the first call, so the times shown by note() count from the first note and
// not from the start of the process.
const QElapsedTimer& programClock() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

}  // namespace

// Each block must reach both its share of the repetitions and its share of the time. With
// minSeconds 0.5 and minReps 12, a block runs at least (12 + 4) / 5 = 3 times and for at least
// 100000 microseconds. Warm-up calls are not timed.
Timing timeRepeated(const std::function<void()>& fn, double minSeconds, int minReps, int warmups) {
    for (int i = 0; i < warmups; ++i)
        fn();
    // Several blocks, and the median of their means, so that a moment of load elsewhere on the
    // machine spoils one block and not the result.
    const int blocks = 5;
    const double blockMicros = minSeconds * 1e6 / blocks;
    // Rounded up, and at least 1 even for minReps 0, so that reps cannot be zero in the division
    // below.
    const qint64 blockReps = std::max(1, (minReps + blocks - 1) / blocks);
    std::vector<double> means;
    Timing t;
    for (int b = 0; b < blocks; ++b) {
        qint64 reps = 0;
        double elapsed = 0;
        const Clock::time_point start = Clock::now();
        while (reps < blockReps || elapsed < blockMicros) {
            fn();
            ++reps;
            elapsed = microsBetween(start, Clock::now());
        }
        means.push_back(elapsed / static_cast<double>(reps));
        t.reps += reps;
    }
    t.micros = median(means);
    return t;
}

double timeOnce(const std::function<void()>& fn) {
    const Clock::time_point start = Clock::now();
    fn();
    return microsBetween(start, Clock::now());
}

// The body runs before the time is tested, so fn is called once even for zero seconds. 4000 calls
// in 2 seconds give 500 microseconds per call.
double timeBlock(const std::function<void()>& fn, double seconds) {
    const Clock::time_point start = Clock::now();
    qint64 reps = 0;
    double elapsed = 0;
    do {
        fn();
        ++reps;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return elapsed * 1e6 / static_cast<double>(reps);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// {1, 2, 4, 10} gives 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString grouped(qint64 n) {
    QLocale c = QLocale::c();
    // The C locale leaves out group separators unless its options are reset; with them 2000000
    // becomes "2,000,000".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

Table::Table(const QStringList& headers) : headers_(headers) {}

void Table::addRow(const QStringList& cells) {
    rows_.push_back(cells);
}

// A header that starts with '<' marks a left-aligned column; the mark is neither printed nor
// counted in the width. Cells beyond the headers are dropped, and missing ones are left blank.
void Table::print() const {
    const qsizetype columns = headers_.size();
    std::vector<qsizetype> widths(static_cast<size_t>(columns), 0);
    auto title = [&](qsizetype c) {
        const QString& h = headers_.at(c);
        return h.startsWith(QLatin1Char('<')) ? h.mid(1) : h;
    };
    for (qsizetype c = 0; c < columns; ++c)
        widths[static_cast<size_t>(c)] = title(c).size();
    for (const QStringList& row : rows_)
        for (qsizetype c = 0; c < columns && c < row.size(); ++c)
            widths[static_cast<size_t>(c)] =
                std::max(widths[static_cast<size_t>(c)], row.at(c).size());
    auto line = [&](auto cell) {
        QString out;
        for (qsizetype c = 0; c < columns; ++c) {
            const int w = static_cast<int>(widths[static_cast<size_t>(c)]);
            const QString text = cell(c);
            if (c > 0)
                out += QStringLiteral("  ");
            out += headers_.at(c).startsWith(QLatin1Char('<')) ? text.leftJustified(w)
                                                               : text.rightJustified(w);
        }
        // A left-aligned last column would otherwise end its lines in padding.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        std::printf("%s\n", qPrintable(out));
    };
    line(title);
    qsizetype total = 0;
    for (qsizetype w : widths)
        total += w;
    // Adds the two-space gaps: columns 5, 8 and 6 wide need 19 + 4 = 23 dashes.
    total += 2 * (columns - 1);
    std::printf("%s\n", QByteArray(static_cast<int>(total), '-').constData());
    for (const QStringList& row : rows_)
        line([&](qsizetype c) { return c < row.size() ? row.at(c) : QString(); });
}

// Goes to stderr, so progress does not mix with the tables on stdout.
void note(const QString& text) {
    std::fprintf(stderr, "[%7.1f s] %s\n", static_cast<double>(programClock().elapsed()) / 1000.0,
                 qPrintable(text));
    std::fflush(stderr);
}

// Connects with the maintenance settings, because the wanted database may not exist yet. *out is
// set on success alone: the same settings with the database name replaced.
bool ensurePgDatabase(const zanto::ConnectionSettings& maintenance, const QString& name,
                      zanto::ConnectionSettings* out, QString* error) {
    auto connection = std::make_unique<zanto::PgConnection>();
    if (!connection->open(maintenance, error))
        return false;
    const std::unique_ptr<zanto::AdminSession> session =
        zanto::AdminSession::onPostgres(std::move(connection));
    QList<QVariantList> found;
    if (!session->exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name},
                       &found, error))
        return false;
    // The name is one of the benchmark's own constants; DDL cannot take a marker.
    if (found.isEmpty() &&
        !session->exec(QStringLiteral("CREATE DATABASE %1").arg(name), {}, nullptr, error))
        return false;
    *out = maintenance;
    out->pgDatabase = name;
    return true;
}

Court smallCourt() {
    return {"20k", "zbench_small", {100000, 20000, 5000, 2000, 2000}};
}

// The second to fourth sizes are 100 times those of the small court; the first and last are the
// same.
Court largeCourt() {
    return {"2M", "zbench_large", {100000, 2000000, 500000, 200000, 2000}};
}

bool courtFile(const QString& dir, const Court& court, zanto::ConnectionSettings* out,
               QString* error) {
    return zanto::ConnectionSettings::parse(
        QStringLiteral("sqlite:") +
            QDir(dir).filePath(QString::fromLatin1(court.database) + QStringLiteral(".db")),
        out, error);
}

zanto::DemoSizes registryCourtSizes() {
    return smallCourt().sizes;
}

// *generatedSeconds stays -1 when the court was already filled, so a caller can tell that nothing
// was generated. An existing court is used as it stands, without comparing it with sizes.
bool prepareCourt(const zanto::ConnectionSettings& settings, const zanto::DemoSizes& sizes,
                  double* generatedSeconds, QString* error) {
    using zanto::Database;
    *generatedSeconds = -1;
    Database::configure(settings, Database::Creation::CreateIfMissing);
    if (!Database::open()) {
        *error = Database::openError();
        return false;
    }
    const std::unique_ptr<zanto::AdminSession> session = zanto::AdminSession::forDatabase(error);
    if (!session)
        return false;
    if (!zanto::Schema::create(*session, Database::dialect(), error))
        return false;
    // hasData reports a failure through *error alone, so old text must be cleared first or it
    // would be taken for one.
    error->clear();
    const bool hasData = zanto::Schema::hasData(*session, error);
    if (!error->isEmpty())
        return false;
    if (hasData)
        return true;
    note(QStringLiteral("Writing the demo court into the %1 (%2 attorneys, %3 case rows)")
             .arg(settings.describe(), grouped(sizes.attorneys), grouped(sizes.caseRows)));
    QElapsedTimer timer;
    timer.start();
    if (!zanto::DemoData::generate(*session, Database::dialect(), sizes, error,
                                   [](const QString& step) { note(QStringLiteral("  ") + step); }))
        return false;
    *generatedSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    note(QStringLiteral("Demo court written in %1 s").arg(fixed(*generatedSeconds, 1)));
    if (settings.backend == zanto::ConnectionSettings::Backend::PostgreSql) {
        // A court in use has statistics and a visibility map. Fresh tables get them only when
        // autovacuum comes by, which would then compete with the timing.
        note(QStringLiteral("  VACUUM ANALYZE"));
        if (!session->exec(QStringLiteral("VACUUM ANALYZE"), {}, nullptr, error))
            return false;
        note(QStringLiteral("  done"));
    }
    return true;
}

// {3, 1, 2} gives "2.00 (1.00-3.00)". An empty list returns early, since there would be no lowest
// or highest element to read.
QString spreadCell(const std::vector<double>& values) {
    if (values.empty())
        return QStringLiteral("%1 (%1-%1)").arg(fixed(0, 2));
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)").arg(fixed(median(values), 2), fixed(*lo, 2), fixed(*hi, 2));
}

CommandLine& CommandLine::value(const char* name, std::function<void(const QString&)> take) {
    options_.push_back({QLatin1String(name), std::move(take), true});
    return *this;
}

CommandLine& CommandLine::flag(const char* name, std::function<void()> set) {
    // Wrapped to fit the one callback type; read() passes an empty string, which is ignored here.
    options_.push_back(
        {QLatin1String(name), [set = std::move(set)](const QString&) { set(); }, false});
    return *this;
}

// Callbacks run as their options are met, so those before a bad word have already taken effect
// when this returns false.
bool CommandLine::read(const QStringList& args) const {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const auto known = std::find_if(options_.begin(), options_.end(),
                                        [&](const Option& o) { return o.name == args.at(i); });
        if (known == options_.end())
            return false;
        if (!known->hasValue) {
            known->take(QString());
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        known->take(args.at(++i));
    }
    return true;
}

// Must run before the QApplication is constructed, which is when Qt picks its platform. A platform
// already set is kept.
void preferOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Call this before settings are first used. The caller must keep config alive meanwhile, since a
// QTemporaryDir by default deletes its directory when destroyed.
bool isolateSettings(const QTemporaryDir& config) {
    QStandardPaths::setTestModeEnabled(true);
    if (!config.isValid())
        return false;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    return true;
}

bool makeDir(const QString& dir, const char* program) {
    if (QDir().mkpath(dir))
        return true;
    std::fprintf(stderr, "%s: cannot create %s\n", program, qPrintable(dir));
    return false;
}

// A failed statement and one without rows both give an empty list; the message on stderr tells
// them apart.
QList<QVariantList> query(const QString& statement, const QVariantList& params) {
    QString error;
    const std::unique_ptr<zanto::AdminSession> session = zanto::AdminSession::forDatabase(&error);
    QList<QVariantList> rows;
    if (!session || !session->exec(statement, params, &rows, &error)) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(statement), qPrintable(error));
        return {};
    }
    return rows;
}

// Reads the first column of the first row. -1 means no value, so it is ambiguous for a statement
// that can yield -1 itself.
qint64 scalar(const QString& statement, const QVariantList& params) {
    const QList<QVariantList> rows = query(statement, params);
    if (rows.isEmpty() || rows.first().isEmpty()) {
        std::fprintf(stderr, "bench: %s: no value\n", qPrintable(statement));
        return -1;
    }
    return rows.first().first().toLongLong();
}

}  // namespace zbench
