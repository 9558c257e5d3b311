#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zanto::host {

// Exit statuses of the host program.
enum ExitStatus {
    ExitOk = 0,
    ExitFailed = 1,
    ExitUsage = 2,
    ExitDatabase = 3,
    ExitDifferences = 4  // roll compare: the registry and the roll differ
};

// The global options and the subcommand's own arguments.
struct HostOptions {
    QString database;  // --database URL, null when not given
    QString userId;    // --user ID, else the operating-system account
    QStringList command;
};

// Splits the arguments; on a bad option returns nothing and says why in *error.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* error);

// The operating-system account name in upper case, as the suite's user ids are written.
QString operatingSystemUser();

// Whole numbers of the host's arguments: a registration number (32-bit) and an address number or
// agency (16-bit). Anything else is a usage error.
std::optional<qint32> parseInt32(const QString& text);
std::optional<qint16> parseInt16(const QString& text);

int usageError(const QString& message);
QString usageText();

}  // namespace zanto::host
