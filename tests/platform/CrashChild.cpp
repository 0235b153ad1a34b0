// Installs the crash filter and then crashes the way its first argument names:
//   vyn_crashchild <how> <folder> <pattern> [utc seconds]
//   vyn_crashchild <how> --companion photo
#include "common/CompanionStartup.h"
#include "platform/crashreport/CrashReport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
long long s_fixedTime = 0;
// Read at run time, so the compiler sees neither endless recursion nor a known null.
volatile bool s_deeper = true;
int *volatile s_nowhere = nullptr;
volatile int s_result = 0;

long long FixedTime()
{
    return s_fixedTime;
}

int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return s_deeper ? Recurse(depth + 1) + frame[0] : frame[0];
}

int Crash(const char *how)
{
    volatile int zero = 0;
    // Both unknown: a division by a constant 1 / x would compile to no division at all.
    volatile int some = 7;
    if (std::strcmp(how, "segv") == 0)
        *s_nowhere = 1;
    else if (std::strcmp(how, "abort") == 0)
        std::abort();
    else if (std::strcmp(how, "fpe") == 0)
        return some / zero;
    else if (std::strcmp(how, "ill") == 0)
        __builtin_trap();
    else if (std::strcmp(how, "bus") == 0)
        std::raise(SIGBUS);
    else if (std::strcmp(how, "overflow") == 0)
        return Recurse(0);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    if (std::strcmp(argv[2], "--companion") == 0) {
        InstallCompanionCrashFilter(CompanionProgram::Photo);
    } else if (!CrashReport::Install(argv[2], argv[3])) {
        return 3;
    }
    if (argc > 4) {
        s_fixedTime = std::atoll(argv[4]);
        CrashReport::SetClockForTest(FixedTime);
    }
    // Kept, so that the division is not dropped as unused.
    s_result = Crash(argv[1]);
    return 4;
}
