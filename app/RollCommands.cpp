/*
 * Compares a roll file with the registry, then either reports the differences or registers the
 * attorneys the roll adds. Both verbs share one parser and one comparison, which opens the
 * database once the arguments and the map have been read. A step that fails returns an empty
 * optional, with the message in *error or the exit status in *status, and its caller stops there.
 * Import writes new entries alone; attorneys that differ are listed and left as they are.
 */
#include <cstdio>

#include "Commands.h"
#include "core/roll/RollComparison.h"
#include "core/roll/RollImport.h"
#include "suite/RollReportWriter.h"

namespace zanto::host {

namespace {

// The words of a roll command: FILE, --map MAPFILE, and the command's own options.
struct RollArguments {
    QString file;
    QString map;
    QString report;
    bool dryRun = false;
};

// A repeated --map or --report keeps its last value. With "--map m.txt roll.csv", the first word
// takes m.txt and moves i to 1, so the loop goes on at roll.csv and makes it the file.
std::optional<RollArguments> parseRollArguments(const QString& verb, const QStringList& args,
                                                QString* error) {
    RollArguments r;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto value = [&](QString* target) {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            *target = args.at(++i);
            return true;
        };
        if (a == QLatin1String("--map")) {
            if (!value(&r.map))
                return std::nullopt;
        } else if (a == QLatin1String("--report") && verb == QLatin1String("compare")) {
            if (!value(&r.report))
                return std::nullopt;
        } else if (a == QLatin1String("--dry-run") && verb == QLatin1String("import")) {
            r.dryRun = true;
        } else if (a.startsWith(QLatin1String("--")) || !r.file.isEmpty()) {
            *error = QStringLiteral("roll %1 does not take \"%2\".").arg(verb, a);
            // Also reached by an option of the other verb, such as --report with import, and by a
            // second bare word once the file is set.
            return std::nullopt;
        } else {
            r.file = a;
        }
    }
    if (r.file.isEmpty()) {
        *error =
            verb == QLatin1String("compare")
                ? QStringLiteral("roll compare FILE [--map MAPFILE] [--report OUT.csv|OUT.pdf]")
                : QStringLiteral("roll import FILE [--map MAPFILE] [--dry-run]");
        return std::nullopt;
    }
    return r;
}

// Reads the roll and compares it with the registry; nothing, having said why, on failure.
std::optional<RollReport> compareRoll(const RollArguments& a, int* status) {
    RollMap map = RollMap::plain();
    QString error;
    // The map is read before the database is opened, so a bad map file is a usage error and costs
    // no connection.
    if (!a.map.isEmpty()) {
        const std::optional<RollMap> given = RollMap::fromFile(a.map, &error);
        if (!given) {
            *status = usageError(error);
            return std::nullopt;
        }
        map = *given;
    }
    if (!openDatabaseOrReport()) {
        *status = ExitDatabase;
        return std::nullopt;
    }
    std::optional<RollReport> report = RollComparison::run(a.file, map, {}, &error);
    if (!report) {
        std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(error));
        // A roll that cannot be read is the caller's; a registry that cannot be read the
        // database's.
        *status = error.startsWith(QLatin1String("The registry")) ? ExitDatabase : ExitFailed;
        return std::nullopt;
    }
    return report;
}

void printRefusals(const RollReport& report) {
    for (const RollRefusal& r : report.refused)
        std::printf("refused line %d %s: %s\n", r.line, qPrintable(r.regis), qPrintable(r.reason));
}

// The counts are printed before the report is written, so they appear even if writing fails. That
// failure returns ExitFailed, which takes precedence over ExitDifferences.
int compare(const RollArguments& a) {
    int status = ExitOk;
    const std::optional<RollReport> report = compareRoll(a, &status);
    if (!report)
        return status;
    std::printf("%s\n", qPrintable(report->counts()));
    if (!a.report.isEmpty()) {
        QString error;
        if (!RollReportWriter::write(a.report, *report, &error)) {
            std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(error));
            return ExitFailed;
        }
    }
    return report->hasDifferences() ? ExitDifferences : ExitOk;
}

int import(const HostOptions& options, const RollArguments& a) {
    int status = ExitOk;
    const std::optional<RollReport> report = compareRoll(a, &status);
    if (!report)
        return status;
    // A dry run registers nothing, so it needs no right to add attorneys.
    if (!a.dryRun) {
        QString error;
        if (!RollImport::mayRegister(options.userId, &error)) {
            // A false answer has two meanings, told apart by error: text means the check itself
            // failed, no text that the user lacks the right.
            if (!error.isEmpty()) {
                std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(error));
                return ExitDatabase;
            }
            std::fprintf(stderr,
                         "zanto-attorney: %s may not add attorneys (the right of SECF50 in "
                         "ARYSEC); nothing was registered.\n",
                         qPrintable(options.userId));
            return ExitFailed;
        }
    }
    int registered = 0;
    bool failed = false;
    if (a.dryRun) {
        for (const RollEntry& e : report->added)
            std::printf("would register %d %s%s\n", e.regis, qPrintable(e.name),
                        e.hasAddress() ? " with the roll's address" : " (name only)");
    } else {
        for (const RollImport::Result& r :
             RollImport::registerEntries(report->added, options.userId)) {
            if (r.registered())
                ++registered;
            // One Failed entry makes the final status ExitDatabase. Other entries that were not
            // registered are printed but leave the status at ExitOk.
            failed = failed || r.outcome == RollImport::Result::Outcome::Failed;
            std::printf("%s %d %s: %s\n", r.registered() ? "registered" : "not registered", r.regis,
                        qPrintable(r.name), qPrintable(r.text()));
        }
    }
    // Attorneys already registered are never changed here: what differs is for a clerk.
    for (const RollChange& c : report->changed)
        for (const RollDifference& d : c.differences)
            std::printf("on file, not changed %d %s: %s \"%s\" on the roll \"%s\"\n", c.regis,
                        qPrintable(c.registryName), qPrintable(d.field), qPrintable(d.registry),
                        qPrintable(d.roll));
    printRefusals(*report);
    // The first number counts what was registered, or in a dry run what would be: with 10 added
    // and 8 registered it is 8. Changed counts attorneys, so one with two differing fields has two
    // lines above but counts once.
    std::printf("%d %s, %lld changed on the roll (not changed here), %lld refused\n",
                a.dryRun ? int(report->added.size()) : registered,
                a.dryRun ? "to register (dry run: nothing written)" : "registered",
                static_cast<long long>(report->changed.size()),
                static_cast<long long>(report->refused.size()));
    return failed ? ExitDatabase : ExitOk;
}

}  // namespace

// Asked by run() before the application object exists, since a painted report needs a
// QApplication. It works on the raw command: for "roll compare r.csv --report out.PDF", at is 3
// and word 4 ends in .pdf in any case. Without --report, at is -1; with nothing after it, value()
// gives an empty string. Both answer false.
bool rollReportIsPdf(const QStringList& command) {
    if (command.value(0) != QLatin1String("roll") || command.value(1) != QLatin1String("compare"))
        return false;
    const qsizetype at = command.indexOf(QLatin1String("--report"));
    return at > 0 && command.value(at + 1).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

int runRollCommand(const HostOptions& options, const QStringList& args) {
    // value(0) gives an empty string when no verb was typed, so a bare "roll" gets the usage error
    // too.
    const QString verb = args.value(0);
    if (verb != QLatin1String("compare") && verb != QLatin1String("import"))
        return usageError(QStringLiteral("roll needs compare or import."));
    QString error;
    const std::optional<RollArguments> a = parseRollArguments(verb, args.mid(1), &error);
    if (!a)
        return usageError(error);
    return verb == QLatin1String("compare") ? compare(*a) : import(options, *a);
}

}  // namespace zanto::host
