// Whether cost follows the rows touched rather than the size of the tables: the statements of a
// name cascade, a registration number change preview, a case search and a name lookup, for one
// attorney, on a demo court of 20,000 case rows and on one of 2,000,000.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/hub/HubStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/lookup/LookupEngine.h"
#include "core/lookup/LookupStatement.h"
#include "core/renumber/RegisPreview.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "ui/controls/LookupControl.h"

using namespace zanto;
using zbench::Court;
using zbench::fixed;
using zbench::grouped;
using zbench::largeCourt;
using zbench::smallCourt;

namespace {

// One page of the name lookup's drop-down list.
const int kLookupPage = 50;

// The cascade writes this as the new name in each repetition. The enclosing transaction is rolled
// back each time, so the name does not stay in the court and the next repetition changes the same
// rows again.
const char kNewName[] = "BENCHMARK, RENAMED";

// The values index Sample::results, Sample::passes and kStatementNames, so a new statement needs
// its name at the same position in that array. StatementCount must stay last because it gives the
// size of all three.
enum Statement { Cascade, Preview, CaseSearch, NameLookup, StatementCount };
const char* const kStatementNames[StatementCount] = {
    "name cascade (3 updates, rolled back)", "registration change preview (4 branches)",
    "case search (3 branches)", "name lookup (first 50 rows)"};

// pickAttorney fills this. The four counts are printed in the report and also serve as the target
// when a comparable attorney is sought in the larger court. The year, type and sequence together
// name one criminal case of this attorney, which the case search then looks up.
struct Attorney {
    QString lookupPrefix;  // what is typed into the name lookup: the name's first three letters
    int regis = 0;
    QString name;
    qint64 criminalRows = 0;    // MASCRM rows as attorney
    qint64 civilRows = 0;       // MASCIV rows as attorney
    qint64 prosecutorRows = 0;  // MASCRM rows as prosecutor (MASSAR)
    qint64 appointments = 0;    // ATYDTA rows
    int year = 0;
    QString type;
    int sequence = 0;
};

// The fields gather over the passes in different ways: micros is the lowest pass, reps is the sum
// and rows is the latest pass's count. A negative matches means that no count of matching names
// applies, and rowsCell decides by that how to print the cell.
struct Result {
    double micros = 0;
    qint64 reps = 0;
    qint64 rows = 0;      // rows the statement touched (changed, counted, or read)
    qint64 matches = -1;  // the name lookup: names with the prefix, of which it reads a page
};

// One attorney's timings on one court. It must live through all the passes, since each call to
// measure appends to passes and works out the lowest time again from the whole list.
struct Sample {
    Attorney attorney;
    Result results[StatementCount];
    std::vector<double> passes[StatementCount];  // the time of each pass
};

// The state of one court size on one engine, kept from prepareRun to report. When generated and
// generatedEarlier are both -1, the court was reused and no earlier writing time was found.
struct CourtRun {
    Court court{};
    ConnectionSettings settings;
    double generated = -1;  // seconds, this run; -1 when reused
    double generatedEarlier = -1;
    qint64 lawadr = 0, mascrm = 0, masciv = 0, atydta = 0, paymnt = 0;
    Sample busiest;  // the attorney with the most criminal case rows
    Sample matched;  // 2M only: an attorney with as many as the busiest one at 20k
    bool hasMatched = false;
};

// seconds and minReps are totals that measure divides by passes. With the defaults, 5.0 seconds
// and 20 repetitions over 5 passes give each pass 1 second and at least 4 repetitions per
// statement and attorney.
struct Options {
    QString dir = QStringLiteral("/tmp/zanto-bench");
    QString pgAddress;
    bool skipSqlite = false;  // --pg-only: time PostgreSQL alone
    double seconds = 5.0;     // per statement and attorney, over all passes
    int passes = 5;
    int minReps = 20;
};

// The attorney with the most MASCRM rows; or, when like is given, the attorney with criminal
// cases whose rows of each kind the cascade and the preview touch (criminal and civil cases as
// attorney, criminal cases as prosecutor, appointments) come nearest to like's. The
// lowest registration number wins among equals.
bool pickAttorney(Attorney* a, const Attorney* like = nullptr) {
    QString statement;
    QVariantList values;
    if (!like) {
        statement = QStringLiteral(
            "SELECT MASATR FROM LEXLIB.MASCRM WHERE MASATR > 0 GROUP BY MASATR "
            "ORDER BY COUNT(*) DESC, MASATR LIMIT 1");
    } else {
        // Each branch puts its own count in one column and zeros in the other three, so that
        // summing by R folds an attorney's rows into one. HAVING drops those without criminal
        // cases as attorney. The order is the sum of the four differences: against a target of 40,
        // 10, 5 and 2, an attorney with 38, 12, 5 and 3 is at distance 2 + 2 + 0 + 1 = 5.
        statement = QStringLiteral(
            "SELECT R FROM (SELECT MASATR AS R, COUNT(*) AS A, 0 AS C, 0 AS S, 0 AS P FROM "
            "LEXLIB.MASCRM WHERE MASATR > 0 GROUP BY MASATR UNION ALL SELECT MASATR, 0, COUNT(*), "
            "0, 0 FROM LEXLIB.MASCIV WHERE MASATR > 0 GROUP BY MASATR UNION ALL SELECT MASSAR, 0, "
            "0, COUNT(*), 0 FROM LEXLIB.MASCRM WHERE MASSAR > 0 GROUP BY MASSAR UNION ALL SELECT "
            "ATYRGS, 0, 0, 0, COUNT(*) FROM LEXLIB.ATYDTA WHERE ATYRGS > 0 GROUP BY ATYRGS) AS T "
            "GROUP BY R HAVING SUM(A) > 0 ORDER BY ABS(SUM(A) - ?) + ABS(SUM(C) - ?) + "
            "ABS(SUM(S) - ?) + ABS(SUM(P) - ?), R LIMIT 1");
        // The order must follow the four markers in ORDER BY: criminal (A), civil (C), prosecutor
        // (S), appointments (P). A swap would still run, but would pick an attorney by the wrong
        // measure.
        values = {like->criminalRows, like->civilRows, like->prosecutorRows, like->appointments};
    }
    // Both statements return at most one registration number, and from here on the two ways of
    // choosing share the same code. No row means that no attorney has a criminal case, and the
    // caller reports it.
    const QList<QVariantList> found = zbench::query(statement, values);
    if (found.isEmpty())
        return false;
    a->regis = found.first().value(0).toInt();
    const QVariantList regis{a->regis};
    // The counts are read afresh for the chosen number, since neither statement above returns
    // them. All the one-marker queries below share the same one-value list.
    a->criminalRows = zbench::scalar(
        QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM WHERE MASATR = ?"), regis);
    a->civilRows = zbench::scalar(
        QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCIV WHERE MASATR = ?"), regis);
    a->prosecutorRows = zbench::scalar(
        QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM WHERE MASSAR = ?"), regis);
    a->appointments = zbench::scalar(
        QStringLiteral("SELECT COUNT(*) FROM LEXLIB.ATYDTA WHERE ATYRGS = ?"), regis);
    const QList<QVariantList> name = zbench::query(
        QStringLiteral("SELECT LAWNAM FROM LEXLIB.LAWADR WHERE LAWRGS = ? AND LAWNUM = 1"), regis);
    // A number can occur in the case tables without an address row numbered 1. There is then no
    // name to look up and the pick fails, with the number and counts already written to a, so
    // callers must not use it after false.
    if (name.isEmpty())
        return false;
    a->name = name.first().value(0).toString();
    // A name shorter than three letters is taken whole.
    a->lookupPrefix = a->name.left(3);
    // The newest year comes first, and type and sequence settle ties, so the same court gives the
    // same case on each run. As the case is taken from MASCRM itself, the case search asks for one
    // that exists.
    const QList<QVariantList> latest = zbench::query(
        QStringLiteral("SELECT MASYER, MASTYP, MASSEQ FROM LEXLIB.MASCRM WHERE MASATR = ? "
                       "ORDER BY MASYER DESC, MASTYP, MASSEQ LIMIT 1"),
        regis);
    if (latest.isEmpty())
        return false;
    a->year = latest.first().value(0).toInt();
    a->type = latest.first().value(1).toString();
    a->sequence = latest.first().value(2).toInt();
    return true;
}

// One pass over the four statements for the sample's attorney, on the connection as configured.
bool measure(Sample* sample, const Options& o) {
    // Each pass gets an equal share of the time and of the repetitions. The second division is in
    // whole numbers, so 3 repetitions over 5 passes would give 0, which max raises to 1.
    const double seconds = o.seconds / o.passes;
    const int minReps = std::max(1, o.minReps / o.passes);
    // Records one statement's timing for this pass. If the passes so far took 12, 10 and 11
    // microseconds, micros becomes 10, while reps goes on adding up over all three.
    auto keep = [sample](Statement s, const zbench::Timing& t, qint64 rows) {
        sample->passes[s].push_back(t.micros);
        // The least disturbed pass: other work on the machine only ever adds time.
        sample->results[s].micros =
            *std::min_element(sample->passes[s].begin(), sample->passes[s].end());
        sample->results[s].reps += t.reps;
        sample->results[s].rows = rows;
    };
    const Attorney& a = sample->attorney;
    Result* results = sample->results;
    const QString newName = QString::fromLatin1(kNewName);
    bool ok = true;
    // Called after a statement's timing has ended, so the error check adds nothing to the measured
    // time. It only ever clears ok: the remaining statements still run, and the pass as a whole is
    // then reported as failed.
    auto check = [&](const clsAS400Query& q) {
        if (q.lastErrorNumber() != 0 || !q.lastErrorText().isEmpty()) {
            std::fprintf(stderr, "bench_scale: %s\n", qPrintable(q.lastErrorText()));
            ok = false;
        }
    };

    {
        // The editor runs the three updates through its one object for the case tables.
        clsAS400Query master;
        // The texts and values are prepared before the clock starts, so the timing covers running
        // the updates and not building their strings.
        const QString civSql = AttorneySaveStatements::RenameCivilAttorneyOfRecord();
        const QString crmSql = AttorneySaveStatements::RenameCriminalAttorneyOfRecord();
        const QString saSql = AttorneySaveStatements::RenameProsecutor();
        const QVariantList params{a.regis, newName, a.regis};
        qint64 touched = 0;
        const zbench::Timing t = zbench::timeRepeated(
            [&] {
                // The transaction is made inside the timed function, so beginning it and rolling
                // it back both count towards the cascade's time. If none could be started, the
                // updates are not run at all, because nothing would undo them.
                DatabaseTransaction transaction;
                if (!transaction.isActive()) {
                    ok = false;
                    return;
                }
                // The plain assignment starts the sum anew in each repetition, so touched holds
                // the rows of one cascade: 30 civil, 50 criminal and 4 prosecutor rows give 84,
                // however often it was repeated.
                touched = master.Execute(civSql, params);
                touched += master.Execute(crmSql, params);
                touched += master.Execute(saSql, params);
                // The transaction rolls back as it goes out of scope.
            },
            seconds, minReps);
        check(master);
        keep(Cascade, t, touched);
    }
    {
        clsAS400Query q;
        const QString sql = PreviewStatement();
        // The preview has four branches, and the attorney's number is bound once for each.
        const QVariantList params{a.regis, a.regis, a.regis, a.regis};
        qint64 counted = 0;
        const QString fields[] = {QStringLiteral("RCDTYP"), QStringLiteral("MASATR"),
                                  QStringLiteral("MASATY"), QStringLiteral("RCDCNT")};
        const zbench::Timing t = zbench::timeRepeated(
            [&] {
                // Reset in each repetition, so that the figure kept is that of a single preview
                // and not the total over the whole timing.
                counted = 0;
                for (q.Execute(sql, params); !q.EOF(); q.MoveNext()) {
                    // The values are read and dropped on purpose, so that fetching each field is
                    // part of the measured cost. The total comes from RCDCNT, so it is the number
                    // of rows the preview counted, not the number of rows it returned.
                    for (const QString& f : fields)
                        q.FieldValue(f);
                    counted += q.FieldValue(fields[3]).toLongLong();
                }
            },
            seconds, minReps);
        check(q);
        keep(Preview, t, counted);
    }
    {
        clsAS400Query q;
        // The search is for the case that pickAttorney stored with the attorney. Statement and
        // Parameters are taken out before the timing, which leaves building the search outside the
        // measured time.
        const HubStatement search =
            HubStatements::Case(qint16(a.year), a.type, qint32(a.sequence), QLatin1String(""), 0);
        const QString sql = search.Statement;
        const QVariantList params = search.Parameters;
        qint64 read = 0;
        const QString name = QStringLiteral("LAWNAM");
        const QString regis = QStringLiteral("LAWRGS");
        const zbench::Timing t = zbench::timeRepeated(
            [&] {
                read = 0;
                // The loop runs to the end of the result and reads two fields of each row, so the
                // time includes fetching all that was found and not just the first row.
                for (q.Execute(sql, params); !q.EOF(); q.MoveNext()) {
                    q.FieldValue(regis);
                    q.FieldValue(name);
                    ++read;
                }
            },
            seconds, minReps);
        check(q);
        keep(CaseSearch, t, read);
    }
    {
        clsAS400Query q;
        // The attorney pickers' lookup as the control runs it: the typed letters bound as a
        // prefix, one row more asked for than the list shows.
        const LookupStatement lookup =
            LookupStatement::fromRecordSource(AttorneyLookupStatements::ByNameSource());
        const QString sql = LookupEngine::limitedText(lookup, LookupControl::LookupRowLimit);
        QVariantList params;
        // Fills params from the typed prefix. The same list is used again for the count of
        // matching names further down, so the page read and the total refer to the same prefix.
        lookup.bind(a.lookupPrefix, &params);
        const QString fields[] = {QStringLiteral("LAWRGS"), QStringLiteral("LAWNAM"),
                                  QStringLiteral("LAWACT"), QStringLiteral("LAWST1"),
                                  QStringLiteral("LAWST2"), QStringLiteral("LAWCTY"),
                                  QStringLiteral("LAWSTA"), QStringLiteral("LAWZIP")};
        qint64 read = 0;
        const zbench::Timing t = zbench::timeRepeated(
            [&] {
                read = 0;
                // The statement may offer more rows than the list shows, so the loop stops at
                // kLookupPage as well as at the end of the data. A prefix with 12 names reads 12
                // rows, one with 300 reads 50.
                for (q.Execute(sql, params); !q.EOF() && read < kLookupPage; q.MoveNext()) {
                    for (const QString& f : fields)
                        q.FieldValue(f);
                    ++read;
                }
                // Since the loop can stop with rows still unread, the query is closed here, inside
                // the timing, before the next repetition runs it again. The other loops read to
                // the end and do not need this.
                q.CloseQuery();
            },
            seconds, minReps);
        check(q);
        keep(NameLookup, t, read);
        // The count runs outside the timing and is not repeated once it is known, because the
        // prefix stays the same through all the passes.
        if (results[NameLookup].matches < 0)
            results[NameLookup].matches = zbench::scalar(
                QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWIDX WHERE LAWNAM LIKE ? "
                               "ESCAPE '!' AND LAWNUM = 1"),
                params);
    }
    return ok;
}

// The small file beside the court that remembers how many seconds writing it took. Its name comes
// from the court's database name, so the two sizes do not overwrite each other's figure.
QString sidecarPath(const Options& o, const Court& c) {
    return QDir(o.dir).filePath(QString::fromLatin1(c.database) + QStringLiteral(".seconds"));
}

// Points the shared connection at the court, writing the court first when need be, and picks
// its busiest attorney.
bool prepareRun(const Options& o, CourtRun* run, QString* error) {
    const bool sqlite = run->settings.backend == ConnectionSettings::Backend::Sqlite;
    // This must come first: it sets run->generated, and the counts and the pick below read the
    // court it has made ready.
    if (!zbench::prepareCourt(run->settings, run->court.sizes, &run->generated, error))
        return false;
    if (sqlite) {
        QFile sidecar(sidecarPath(o, run->court));
        // A court written just now stores its time with one decimal, 42.37 as "42.4" and a line
        // end, which trimmed removes when a later run reads it back. If the file cannot be opened,
        // only the note in the report is lost and the run goes on.
        if (run->generated >= 0) {
            if (sidecar.open(QIODevice::WriteOnly | QIODevice::Truncate))
                sidecar.write(QByteArray::number(run->generated, 'f', 1) + '\n');
        } else if (sidecar.open(QIODevice::ReadOnly)) {
            run->generatedEarlier = sidecar.readAll().trimmed().toDouble();
        }
    }
    run->lawadr = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR"));
    run->mascrm = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM"));
    run->masciv = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCIV"));
    run->atydta = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.ATYDTA"));
    run->paymnt = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.PAYMNT"));
    if (!pickAttorney(&run->busiest.attorney)) {
        *error = QStringLiteral("the court has no attorney with criminal cases");
        return false;
    }
    return true;
}

// One pass of timing on the court: its busiest attorney and, when match is given, the attorney
// whose case rows are nearest in number to the rows match's cascade changed, looking up match's
// name prefix so that both courts read the same names.
bool measurePass(const Options& o, CourtRun* run, const Sample* match, QString* error) {
    // The two courts share one connection and take turns, so it has to be pointed at this court at
    // the start of each pass. Otherwise the pass would time the court that ran before it.
    Database::configure(run->settings);
    if (!measure(&run->busiest, o)) {
        *error = QStringLiteral("a statement failed");
        return false;
    }
    if (match) {
        // The comparable attorney is chosen in the first pass and then kept. Choosing again would
        // cost another grouping of the large tables, and the stored results are only meaningful
        // for one attorney.
        if (!run->hasMatched) {
            if (!pickAttorney(&run->matched.attorney, &match->attorney)) {
                *error = QStringLiteral("no attorney with a comparable number of cases");
                return false;
            }
            // Replaces the prefix that pickAttorney took from this attorney's own name, and must
            // therefore come after it and before measure.
            run->matched.attorney.lookupPrefix = match->attorney.lookupPrefix;
            run->hasMatched = true;
        }
        if (!measure(&run->matched, o)) {
            *error = QStringLiteral("a statement failed");
            return false;
        }
    }
    return true;
}

void describe(const char* label, const Attorney& a) {
    std::printf(
        "  %-4s attorney %d \"%s\": %s MASCRM, %s MASCIV, %s as prosecutor, %s "
        "appointments; case %d %s %d; lookup \"%s\"\n",
        label, a.regis, qPrintable(a.name), qPrintable(grouped(a.criminalRows)),
        qPrintable(grouped(a.civilRows)), qPrintable(grouped(a.prosecutorRows)),
        qPrintable(grouped(a.appointments)), a.year, qPrintable(a.type), a.sequence,
        qPrintable(a.lookupPrefix));
}

// A lookup that read 50 rows where 320 names match prints "50 of 320". The other statements leave
// matches at -1 and print the plain count.
QString rowsCell(const Result& r) {
    return r.matches < 0 ? grouped(r.rows)
                         : QStringLiteral("%1 of %2").arg(grouped(r.rows), grouped(r.matches));
}

// Both pointers must lead to StatementCount results in the order of the enum. The ratio is large
// over small, so 40.0 against 46.0 microseconds prints 1.15, and a value near 1 means that the
// size of the court hardly matters.
void compare(const Result* small, const Result* large) {
    zbench::Table table({QStringLiteral("<statement"), QStringLiteral("rows 20k"),
                         QStringLiteral("rows 2M"), QStringLiteral("us 20k"),
                         QStringLiteral("us 2M"), QStringLiteral("2M/20k"),
                         QStringLiteral("reps 20k/2M")});
    for (int s = 0; s < StatementCount; ++s) {
        const Result& a = small[s];
        const Result& b = large[s];
        table.addRow({QLatin1String(kStatementNames[s]), rowsCell(a), rowsCell(b),
                      fixed(a.micros, 1), fixed(b.micros, 1), fixed(b.micros / a.micros, 2),
                      QStringLiteral("%1/%2").arg(grouped(a.reps), grouped(b.reps))});
    }
    table.print();
}

// Works from the stored figures alone and needs no connection. large.matched must have been
// measured, which runEngine sees to by passing a match for the large court in each pass.
void report(const QString& engine, const CourtRun& small, const CourtRun& large) {
    std::printf("== %s ==\n\n", qPrintable(engine));
    zbench::Table courts({QStringLiteral("<court"), QStringLiteral("LAWADR"),
                          QStringLiteral("MASCRM"), QStringLiteral("MASCIV"),
                          QStringLiteral("ATYDTA"), QStringLiteral("PAYMNT"),
                          QStringLiteral("<demo court written")});
    for (const CourtRun* r : {&small, &large}) {
        QString written;
        if (r->generated >= 0)
            written = QStringLiteral("in %1 s, this run").arg(fixed(r->generated, 1));
        else if (r->generatedEarlier >= 0)
            written = QStringLiteral("reused (written earlier in %1 s)")
                          .arg(fixed(r->generatedEarlier, 1));
        else
            written = QStringLiteral("reused");
        courts.addRow({QLatin1String(r->court.label), grouped(r->lawadr), grouped(r->mascrm),
                       grouped(r->masciv), grouped(r->atydta), grouped(r->paymnt), written});
    }
    courts.print();

    std::printf("\nA. The busiest attorney of each court (most MASCRM rows as attorney):\n");
    describe(small.court.label, small.busiest.attorney);
    describe(large.court.label, large.busiest.attorney);
    std::printf("\n");
    compare(small.busiest.results, large.busiest.results);

    std::printf(
        "\nB. The same work at both sizes: at 2M the attorney whose rows of each kind come nearest "
        "to the 20k attorney's, with the 20k attorney's name lookup:\n");
    describe(small.court.label, small.busiest.attorney);
    describe(large.court.label, large.matched.attorney);
    std::printf("\n");
    // The small court's figures are the same ones as in table A; only the attorney on the large
    // side differs.
    compare(small.busiest.results, large.matched.results);
    std::printf(
        "\nrows: changed (cascade), counted (preview), read (search; lookup: read of those "
        "with the prefix)\nus: per repetition, the lowest over the passes of the median of five "
        "blocks' means\ntarget: 2M/20k within 1.50\n\n");
}

// Returns the exit code 2 for a wrong command line, so that main can return the call directly.
// Failures while running give 1.
int usage() {
    std::fprintf(stderr,
                 "usage: bench_scale [--dir DIR] [--pg postgresql://USER@HOST/MAINTENANCE-DB"
                 "?host=DIR]\n"
                 "                   [--pg-only] [--seconds S] [--passes N] [--min-reps N]\n");
    return 2;
}

// Measures both courts on one engine and prints the report. Both are prepared before the first
// pass, so no court is being written between timings, and the small court's busiest attorney is
// known by the time the large court needs it as its match.
bool runEngine(const Options& o, const QString& engine, const ConnectionSettings& smallSettings,
               const ConnectionSettings& largeSettings) {
    CourtRun small, large;
    small.court = smallCourt();
    small.settings = smallSettings;
    large.court = largeCourt();
    large.settings = largeSettings;
    QString error;
    // Prints the current error, closes the shared connection and returns false, so that each
    // failing step can leave with a single return. It holds error by reference and so sees the
    // text set after this point.
    auto failed = [&](const CourtRun& run) {
        std::fprintf(stderr, "bench_scale: %s: %s\n", qPrintable(run.settings.describe()),
                     qPrintable(error));
        Database::close();
        return false;
    };
    for (CourtRun* run : {&small, &large})
        if (!prepareRun(o, run, &error))
            return failed(*run);
    // The courts take turns, so that load elsewhere on the machine falls on both alike.
    for (int pass = 1; pass <= o.passes; ++pass) {
        for (CourtRun* run : {&small, &large}) {
            zbench::note(QStringLiteral("Pass %1 of %2: the %3 court")
                             .arg(pass)
                             .arg(o.passes)
                             .arg(QLatin1String(run->court.label)));
            // The small court is matched against nothing. The large one, second in each pass, gets
            // the small court's busiest attorney to compare with.
            if (!measurePass(o, run, run == &large ? &small.busiest : nullptr, &error))
                return failed(*run);
        }
    }
    Database::close();
    report(engine, small, large);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // The one option without a value, so it is handled before the check that another argument
        // follows.
        if (a == QLatin1String("--pg-only")) {
            o.skipSqlite = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        // Takes the value and moves the index past it, so the loop goes on at the next option. An
        // unknown option reaches the last branch and ends in the usage text.
        const QString v = args.at(++i);
        if (a == QLatin1String("--dir"))
            o.dir = v;
        else if (a == QLatin1String("--pg"))
            o.pgAddress = v;
        else if (a == QLatin1String("--seconds"))
            o.seconds = std::max(0.05, v.toDouble());
        else if (a == QLatin1String("--passes"))
            o.passes = std::max(1, v.toInt());
        else if (a == QLatin1String("--min-reps"))
            o.minReps = std::max(1, v.toInt());
        else
            return usage();
    }
    if (!QDir().mkpath(o.dir)) {
        std::fprintf(stderr, "bench_scale: cannot create %s\n", qPrintable(o.dir));
        return 1;
    }
    // Line buffering makes each line appear as it is finished, even when the output goes to a pipe
    // or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QString error;
    ConnectionSettings smallFile, largeFile;
    const std::pair<ConnectionSettings*, Court> files[] = {{&smallFile, smallCourt()},
                                                           {&largeFile, largeCourt()}};
    for (const auto& [settings, court] : files)
        zbench::courtFile(o.dir, court, settings, &error);
    if (!o.skipSqlite &&
        !runEngine(o, QStringLiteral("SQLite, demo courts in %1").arg(o.dir), smallFile, largeFile))
        return 1;

    if (!o.pgAddress.isEmpty()) {
        ConnectionSettings maintenance, smallDb, largeDb;
        // Two different failures meet here: an address that cannot be parsed, which leaves a text
        // in error, and one that parses but names another engine, which leaves error empty and
        // gets the fixed message instead.
        if (!ConnectionSettings::parse(o.pgAddress, &maintenance, &error) ||
            maintenance.backend != ConnectionSettings::Backend::PostgreSql) {
            std::fprintf(
                stderr, "bench_scale: --pg: %s\n",
                qPrintable(error.isEmpty() ? QStringLiteral("not a PostgreSQL address") : error));
            return 2;
        }
        // The maintenance address is used to reach or make the two databases, and the settings for
        // each come back in smallDb and largeDb. If the small one fails, the large one is not
        // attempted.
        if (!zbench::ensurePgDatabase(maintenance, QString::fromLatin1(smallCourt().database),
                                      &smallDb, &error) ||
            !zbench::ensurePgDatabase(maintenance, QString::fromLatin1(largeCourt().database),
                                      &largeDb, &error)) {
            std::fprintf(stderr, "bench_scale: %s\n", qPrintable(error));
            return 1;
        }
        if (!runEngine(o, QStringLiteral("PostgreSQL, databases zbench_small and zbench_large"),
                       smallDb, largeDb))
            return 1;
    }
    return 0;
}
