// zanto-attorney: main() of the host program, which runs inside libzantoattorney.so.

#include "HostRun.h"

int main(int argc, char* argv[]) {
    return zanto::host::run(argc, argv);
}
