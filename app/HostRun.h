#pragma once

#include "zantoattorney_export.h"

namespace zanto::host {

// The host program whole, from its arguments to its exit status. It is built into
// libzantoattorney.so beside the public classes (and exported for zanto-attorney's main() alone),
// so that the program uses the one copy of the library the library package installs.
ZANTOATTORNEY_EXPORT int run(int argc, char* argv[]);

}  // namespace zanto::host
