/*
 * Runs the default-prosecutor commands through clsDefaultProsecutors. edit opens its window and
 * returns early; the others first turn their words into optional numbers, then open the database,
 * make one call and print its answer as a single line. The verb is tested twice, once to parse and
 * once to call, so a new verb needs a branch in both chains. A failure reported by the Error
 * signal takes the place of the answer.
 */
#include <cstdio>

#include "Commands.h"
#include "api/clsDefaultProsecutors.h"

namespace zanto::host {

namespace {

const char* boolText(bool b) {
    return b ? "true" : "false";
}

}  // namespace

int runDefaultProsecutorCommand(const HostOptions& options, const QStringList& args) {
    if (args.isEmpty())
        return usageError(
            QStringLiteral("default-prosecutor needs get, exists, delete, renumber or edit."));
    const QString verb = args.first();
    const QStringList a = args.mid(1);

    // The editor window: the user works in it until it is closed.
    if (verb == QLatin1String("edit")) {
        if (!a.isEmpty())
            return usageError(QStringLiteral("default-prosecutor edit takes no arguments."));
        if (!openDatabaseOrReport())
            return ExitDatabase;
        clsDefaultProsecutors prosecutors;
        prosecutors.Edit(options.userId);
        return ExitOk;
    }

    // Check every argument before anything touches the database.
    std::optional<qint32> regis, newRegis;
    // number starts out as 0, so get without an AGENCY asks for agency 0. The other three stay
    // empty until their verb fills them, and may be dereferenced only for that verb.
    std::optional<qint16> number = qint16(0), newNumber;
    if (verb == QLatin1String("get")) {
        if (a.isEmpty() || a.size() > 2)
            return usageError(QStringLiteral("default-prosecutor get TYPE [AGENCY]"));
        // Assigns and tests in one step. The test asks whether a number was read, not whether it
        // is zero, so an agency of "0" is accepted.
        if (a.size() == 2 && !(number = parseInt16(a.at(1))))
            return usageError(
                QStringLiteral("The agency \"%1\" is not a whole number.").arg(a.at(1)));
    } else if (verb == QLatin1String("exists") || verb == QLatin1String("delete")) {
        if (a.isEmpty() || a.size() > 2)
            return usageError(QStringLiteral("default-prosecutor %1 REGIS [NUMBER]").arg(verb));
        if (!(regis = parseInt32(a.at(0))))
            return usageError(
                QStringLiteral("The registration number \"%1\" is not a whole number.")
                    .arg(a.at(0)));
        // The default differs by verb: exists 12345 asks about address 1, while delete 12345
        // passes 0.
        number = verb == QLatin1String("exists") ? qint16(1) : qint16(0);
        if (a.size() == 2 && !(number = parseInt16(a.at(1))))
            return usageError(
                QStringLiteral("The address number \"%1\" is not a whole number.").arg(a.at(1)));
    } else if (verb == QLatin1String("renumber")) {
        if (a.size() != 4)
            return usageError(QStringLiteral(
                "default-prosecutor renumber OLDREGIS OLDNUMBER NEWREGIS NEWNUMBER"));
        // Read from left to right up to the first word that fails. Past this test all four values
        // are set, which the ReNumber call below depends on.
        if (!(regis = parseInt32(a.at(0))) || !(number = parseInt16(a.at(1))) ||
            !(newRegis = parseInt32(a.at(2))) || !(newNumber = parseInt16(a.at(3))))
            return usageError(
                QStringLiteral("Registration and address numbers must be whole numbers."));
    } else {
        return usageError(QStringLiteral("Unknown default-prosecutor command \"%1\".").arg(verb));
    }

    if (!openDatabaseOrReport())
        return ExitDatabase;
    clsDefaultProsecutors prosecutors;
    bool failed = false;
    // The connection is direct, so failed is already up to date when the call below returns.
    QObject::connect(&prosecutors, &clsDefaultProsecutors::Error,
                     [&failed](qint32& number, QString& text) {
                         failed = true;
                         std::fprintf(stderr, "zanto-attorney: database error %d: %s\n", number,
                                      qPrintable(text));
                     });
    QString answer;
    if (verb == QLatin1String("get"))
        answer = QString::number(prosecutors.GetDefaultProsecutor(a.at(0), *number));
    else if (verb == QLatin1String("exists"))
        answer = QLatin1String(boolText(prosecutors.Exists(*regis, *number)));
    else if (verb == QLatin1String("delete"))
        answer = QLatin1String(boolText(prosecutors.Delete(*regis, *number)));
    else
        answer =
            QLatin1String(boolText(prosecutors.ReNumber(*regis, *number, *newRegis, *newNumber)));
    // No answer is printed after an error, so a script cannot mistake a failed query for false or
    // 0.
    if (failed)
        return ExitDatabase;
    std::printf("%s\n", qPrintable(answer));
    return ExitOk;
}

}  // namespace zanto::host
