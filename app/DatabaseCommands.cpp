#include <QElapsedTimer>
#include <cstdio>

#include "Commands.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "data/Schema.h"

namespace zanto::host {

namespace {

int databaseError(const QString& text) {
    std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(text));
    return ExitDatabase;
}

// Opens the database for a command that may create it: a missing SQLite file is created.
bool openCreating() {
    Database::configure(Database::settings(), Database::Creation::CreateIfMissing);
    return openDatabaseOrReport();
}

int init() {
    if (!openCreating())
        return ExitDatabase;
    QString error;
    if (!Schema::create(Database::connection(), Database::dialect(), &error))
        return databaseError(QStringLiteral("Cannot create the tables in the %1: %2")
                                 .arg(Database::settings().describe(), error));
    std::printf("The court tables are in place in the %s.\n",
                qPrintable(Database::settings().describe()));
    return ExitOk;
}

int demo(const QStringList& args) {
    DemoSizes sizes;
    bool replace = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--replace")) {
            replace = true;
            continue;
        }
        int* target = nullptr;
        if (a == QLatin1String("--attorneys"))
            target = &sizes.attorneys;
        else if (a == QLatin1String("--cases"))
            target = &sizes.caseRows;
        else if (a == QLatin1String("--appointments"))
            target = &sizes.appointments;
        else if (a == QLatin1String("--payments"))
            target = &sizes.payments;
        else if (a == QLatin1String("--zips"))
            target = &sizes.zipCodes;
        else
            return usageError(QStringLiteral("Unknown argument \"%1\" for db demo.").arg(a));
        bool ok = false;
        const int n = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
        if (!ok || n < 0)
            return usageError(QStringLiteral("%1 needs a whole number of 0 or more.").arg(a));
        *target = n;
        ++i;
    }
    if (!openCreating())
        return ExitDatabase;
    QSqlDatabase db = Database::connection();
    const QString name = Database::settings().describe();
    QString error;
    if (!Schema::create(db, Database::dialect(), &error))
        return databaseError(
            QStringLiteral("Cannot create the tables in the %1: %2").arg(name, error));
    const bool hasData = Schema::hasData(db, &error);
    if (!error.isEmpty())
        return databaseError(error);
    if (hasData) {
        if (!replace) {
            std::fprintf(stderr,
                         "zanto-attorney: the %s already holds data; db demo --replace empties "
                         "it first.\n",
                         qPrintable(name));
            return ExitFailed;
        }
        if (!Schema::clear(db, Database::dialect(), &error))
            return databaseError(error);
    }
    QElapsedTimer timer;
    timer.start();
    const bool ok = DemoData::generate(
        db, Database::dialect(), sizes, &error,
        [](const QString& step) { std::fprintf(stderr, "%s\n", qPrintable(step)); });
    if (!ok)
        return databaseError(QStringLiteral("Cannot write the demo court: %1").arg(error));
    std::printf("Demo court written to the %s in %.1f s.\n", qPrintable(name),
                static_cast<double>(timer.elapsed()) / 1000.0);
    return ExitOk;
}

}  // namespace

bool openDatabaseOrReport() {
    if (Database::open())
        return true;
    std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(Database::openError()));
    return false;
}

int runDatabaseCommand(const HostOptions&, const QStringList& args) {
    if (args.isEmpty())
        return usageError(QStringLiteral("db needs init or demo."));
    if (args.first() == QLatin1String("init")) {
        if (args.size() > 1)
            return usageError(QStringLiteral("db init takes no arguments."));
        return init();
    }
    if (args.first() == QLatin1String("demo"))
        return demo(args.mid(1));
    return usageError(QStringLiteral("Unknown db command \"%1\".").arg(args.first()));
}

}  // namespace zanto::host
