/*
 * Reads one 32-bit registration number and hands it, with the user id, to UpdateRegis. Arguments
 * are checked before the database is opened, so a mistyped command ends in a usage error without a
 * connection.
 */
#include "Commands.h"
#include "api/clsAttorney.h"

namespace zanto::host {

int runRenumberCommand(const HostOptions& options, const QStringList& args) {
    if (args.size() != 1)
        return usageError(QStringLiteral("update-regis REGIS"));
    const std::optional<qint32> regis = parseInt32(args.at(0));
    if (!regis)
        return usageError(QStringLiteral("The registration number \"%1\" is not a whole number.")
                              .arg(args.at(0)));
    if (!openDatabaseOrReport())
        return ExitDatabase;
    clsAttorney attorney;
    attorney.UpdateRegis(options.userId, *regis);
    return ExitOk;
}

}  // namespace zanto::host
