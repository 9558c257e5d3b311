// zanto-attorney: the host program. Its subcommands call the public methods of the attorney
// registry, so that every method can be run from a shell; the windowless ones need no display.
// It runs inside libzantoattorney.so (HostRun.h), so the program holds no copy of the library.

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "HostOptions.h"
#include "HostRun.h"
#include "api/UserIdLimit.h"
#include "core/settings/SettingsKeys.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/DatabaseAddress.h"
#include "data/StampGuard.h"

using namespace zanto;
using namespace zanto::host;

namespace {

int dispatch(const HostOptions& options) {
    const QStringList& c = options.command;
    if (c.isEmpty())
        return usageError(QStringLiteral("No command given."));
    const QString group = c.first();
    const QStringList rest = c.mid(1);
    if (group == QLatin1String("db"))
        return runDatabaseCommand(options, rest);
    if (group == QLatin1String("default-prosecutor"))
        return runDefaultProsecutorCommand(options, rest);
    if (group == QLatin1String("import") || group == QLatin1String("add") ||
        group == QLatin1String("update") || group == QLatin1String("view"))
        return runAttorneyCommand(options, c);
    if (group == QLatin1String("update-regis"))
        return runRenumberCommand(options, rest);
    if (group == QLatin1String("search"))
        return runHubCommand(options, rest);
    if (group == QLatin1String("roll"))
        return runRollCommand(options, rest);
    return usageError(QStringLiteral("Unknown command \"%1\".").arg(group));
}

// Whether Qt finds a windowing system: an X or Wayland display, or a platform named outright.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

namespace zanto::host {

bool opensWindow(const QStringList& command) {
    // Each entry: a command group and the verb that opens a window ("" = every verb).
    static const QList<QPair<QString, QString>> windowed = {
        {QStringLiteral("default-prosecutor"), QStringLiteral("edit")},
        {QStringLiteral("add"), QString()},
        {QStringLiteral("update"), QString()},
        {QStringLiteral("view"), QString()},
        {QStringLiteral("update-regis"), QString()},
        {QStringLiteral("search"), QString()},
    };
    const QString group = command.value(0);
    const QString verb = command.value(1);
    for (const auto& [g, v] : windowed)
        if (g == group && (v.isEmpty() || v == verb))
            return true;
    return false;
}

}  // namespace zanto::host

int zanto::host::run(int argc, char* argv[]) {
    QCoreApplication::setOrganizationName(QLatin1String(settings::kOrganization));
    QCoreApplication::setApplicationName(QLatin1String(settings::kApplication));

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(usageText()), stdout);
        return ExitOk;
    }
    if (arguments.contains(QLatin1String("--version"))) {
        std::printf("zanto-attorney %s\n", ZANTO_VERSION);
        return ExitOk;
    }
    QString error;
    const std::optional<HostOptions> options = parseHostOptions(arguments, &error);
    if (!options)
        return usageError(error);

    // Commands that open a window need the windowing system; the others run without a display.
    std::unique_ptr<QCoreApplication> app;
    if (opensWindow(options->command)) {
        if (!hasDisplay()) {
            std::fprintf(stderr, "zanto-attorney: %s opens a window and needs a display.\n",
                         qPrintable(options->command.join(QLatin1Char(' '))));
            return ExitFailed;
        }
        app = std::make_unique<QApplication>(argc, argv);
    } else if (rollReportIsPdf(options->command)) {
        // The report is painted; without a display it is painted offscreen.
        if (!hasDisplay())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // One address for the whole run, from wherever it was found first; a bad one is a bad
    // argument whichever place gave it.
    const DatabaseAddress address = DatabaseAddress::choose(options->database);
    QString addressError;
    const ConnectionSettings settings = ConnectionSettings::fromAddress(address, &addressError);
    if (!addressError.isEmpty())
        return usageError(addressError);
    Database::configure(settings, Database::Creation::ExistingOnly, address.origin);
    // The user id is stamped into every write: one the database cannot hold is refused here,
    // once, rather than by every save.
    if (options->command.value(0) != QLatin1String("db")) {
        qint32 number = 0;
        QString tooLong;
        if (!UserIdLimit::fits(options->userId, &number, &tooLong))
            return usageError(tooLong + QStringLiteral(" Give a shorter one with --user."));
        // A server that checks stamps takes only its session's role: one asked of it now, on
        // the connection the command goes on with (one that cannot be made is told by the
        // command as usual, without trying it again).
        QString notTheRole;
        if (settings.backend == ConnectionSettings::Backend::PostgreSql && openBeforeCommand() &&
            !StampGuard::accepts(options->userId, &number, &notTheRole)) {
            std::fprintf(stderr, "zanto-attorney: the %s (%s)\n", qPrintable(settings.describe()),
                         qPrintable(DatabaseAddress::originText(address.origin)));
            return usageError(notTheRole +
                              QStringLiteral(" Give that role's user id with --user."));
        }
    }
    const int status = dispatch(*options);
    Database::close();
    return status;
}
