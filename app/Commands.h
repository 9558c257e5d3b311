#pragma once

#include "HostOptions.h"

namespace zanto::host {

// Each runs one subcommand (its words after the command group) and returns the exit status.
int runDatabaseCommand(const HostOptions& options, const QStringList& args);
int runDefaultProsecutorCommand(const HostOptions& options, const QStringList& args);
// The attorney commands import, add, update and view (args: the verb and its words).
int runAttorneyCommand(const HostOptions& options, const QStringList& args);
// update-regis REGIS: the registration number change (args: the words after the command).
int runRenumberCommand(const HostOptions& options, const QStringList& args);
// search: the search hub; returns when the last hub window has closed.
int runHubCommand(const HostOptions& options, const QStringList& args);

// roll compare FILE [--map MAPFILE] [--report OUT], roll import FILE [--map MAPFILE] [--dry-run]:
// the comparison with the bar's roll and the registration of its new attorneys.
int runRollCommand(const HostOptions& options, const QStringList& args);
// True for roll compare with a PDF report: it paints, so it needs a QApplication (offscreen
// when there is no display).
bool rollReportIsPdf(const QStringList& command);

// True for the commands that open a window (they need a QApplication and a display).
bool opensWindow(const QStringList& command);

// Opens the configured database and says on standard error which one it is and where its
// address came from; on failure says why there, and in a message box as well when the command
// opens a window (a program started from the desktop menu has no terminal), and returns false.
bool openDatabaseOrReport();
// For the host program before a command: opens the configured database and says nothing. One
// that cannot be opened is tried once in the run: the command's openDatabaseOrReport tells this
// failure instead of trying again (and waiting out a restarting server again).
bool openBeforeCommand();

}  // namespace zanto::host
