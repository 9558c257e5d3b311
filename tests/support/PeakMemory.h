#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zanto::test {

// How far this process's resident memory rose above where it stood when the measure began, in
// KiB, whatever the process held before: the heap's free room is given back to the system first
// (so that reusing it counts), and Linux's high-water mark is set back to the memory in use
// (/proc/self/clear_refs). Not usable (isUsable() false) where the system offers neither.
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        const int reset = ::open("/proc/self/clear_refs", O_WRONLY);
        usable_ = reset >= 0 && ::write(reset, "5", 1) == 1;
        if (reset >= 0)
            ::close(reset);
        start_ = highWaterKiB();
        usable_ = usable_ && start_ > 0;
    }

    bool isUsable() const { return usable_; }
    long growthKiB() const { return highWaterKiB() - start_; }

private:
    static long highWaterKiB() {
        FILE* status = std::fopen("/proc/self/status", "r");
        if (!status)
            return -1;
        long kib = -1;
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
        return kib;
    }

    bool usable_ = false;
    long start_ = 0;
};

}  // namespace zanto::test
