#include "BusyWait.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <time.h>

namespace {

// How long the kernel gives a lease holder before it breaks the lease itself, and a
// second more, so that the kernel's own break comes first.
std::chrono::milliseconds LeaseBreakTime()
{
    int seconds = 0;
    if (!(std::ifstream("/proc/sys/fs/lease-break-time") >> seconds))
        seconds = 45; // the kernel's default
    return std::chrono::seconds(seconds + 1);
}

} // namespace

int WhileBusy(std::chrono::milliseconds longest, const std::function<int()> &attempt)
{
    const auto end = std::chrono::steady_clock::now() + longest;
    for (;;) {
        const int result = attempt();
        if (result >= 0 || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= end)
            return result;
        const timespec pause {0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

int OpenBreakingLease(int folder, const char *name, int flags)
{
    const auto open = [=] { return ::openat(folder, name, flags | O_NONBLOCK, 0); };
    const int fd = open();
    if (fd >= 0 || errno != EWOULDBLOCK)
        return fd;
    return WhileBusy(LeaseBreakTime(), open);
}
