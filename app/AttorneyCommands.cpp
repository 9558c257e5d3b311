/*
 * Turns the words of an attorney command into one call on clsAttorney. The words are parsed first,
 * then openDatabaseOrReport opens the database, and only then is the attorney object made and run,
 * so a bad word ends with the usage status before the database is opened. import and add answer on
 * standard output, while update and view share one path that needs both a registration number and
 * an address number.
 */
#include <cstdio>

#include "Commands.h"
#include "api/clsAttorney.h"

namespace zanto::host {

namespace {

std::optional<qint32> regisArgument(const QString& text) {
    return parseInt32(text);
}

}  // namespace

int runAttorneyCommand(const HostOptions& options, const QStringList& command) {
    const QString verb = command.value(0);
    const QStringList a = command.mid(1);
    auto badRegis = [](const QString& text) {
        return usageError(
            QStringLiteral("The registration number \"%1\" is not a whole number.").arg(text));
    };

    if (verb == QLatin1String("import")) {
        if (a.size() < 2)
            return usageError(QStringLiteral("import REGIS NAME"));
        const std::optional<qint32> regis = regisArgument(a.at(0));
        if (!regis)
            return badRegis(a.at(0));
        // A name given in several words ("DOE, JANE" unquoted) is taken as one.
        const QString name = a.mid(1).join(QLatin1Char(' '));
        if (!openDatabaseOrReport())
            return ExitDatabase;
        clsAttorney attorney;
        // Import's result only says whether an attorney was created. This flag, raised by the
        // Error signal during the call, turns a database failure into ExitDatabase instead of a
        // printed false.
        bool failed = false;
        QObject::connect(&attorney, &clsAttorney::Error, [&failed](qint32& number, QString& text) {
            failed = true;
            std::fprintf(stderr, "zanto-attorney: database error %d: %s\n", number,
                         qPrintable(text));
        });
        const bool created = attorney.Import(options.userId, *regis, name);
        if (failed)
            return ExitDatabase;
        std::printf("%s\n", created ? "true" : "false");
        return ExitOk;
    }

    if (verb == QLatin1String("add")) {
        // With no words Add gets 0 and an empty name; with a number alone the name stays empty.
        qint32 regis = 0;
        QString name;
        if (!a.isEmpty()) {
            const std::optional<qint32> given = regisArgument(a.at(0));
            if (!given)
                return badRegis(a.at(0));
            regis = *given;
            name = a.mid(1).join(QLatin1Char(' '));
        }
        if (!openDatabaseOrReport())
            return ExitDatabase;
        clsAttorney attorney;
        attorney.Add(options.userId, regis, name);
        std::printf("%d %s\n", regis, qPrintable(name));
        return ExitOk;
    }

    // update REGIS ADDRESS, view REGIS ADDRESS
    if (a.size() != 2)
        return usageError(QStringLiteral("%1 REGIS ADDRESS").arg(verb));
    const std::optional<qint32> regis = regisArgument(a.at(0));
    if (!regis)
        return badRegis(a.at(0));
    // The address number has 16 bits: 40000 is refused here instead of wrapping round to -25536.
    const std::optional<qint16> number = parseInt16(a.at(1));
    if (!number)
        return usageError(
            QStringLiteral("The address number \"%1\" is not a whole number.").arg(a.at(1)));
    if (!openDatabaseOrReport())
        return ExitDatabase;
    clsAttorney attorney;
    if (verb == QLatin1String("update"))
        attorney.Update(options.userId, *regis, *number);
    else
        attorney.View(options.userId, *regis, *number);
    return ExitOk;
}

}  // namespace zanto::host
