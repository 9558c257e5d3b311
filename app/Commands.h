#pragma once

#include "HostOptions.h"

namespace zanto::host {

// Each runs one subcommand (its words after the command group) and returns the exit status.
int runDatabaseCommand(const HostOptions& options, const QStringList& args);
int runDefaultProsecutorCommand(const HostOptions& options, const QStringList& args);

// Opens the configured database; on failure prints the reason and returns false.
bool openDatabaseOrReport();

}  // namespace zanto::host
