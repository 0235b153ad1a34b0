/*
 * Writes a text report when one of five fatal signals arrives, then lets the signal end the
 * process. Install does beforehand what a handler must not: it tests the pattern, copies the texts
 * into static buffers, records the time offset and runs backtrace once, and only then registers
 * OnFatalSignal. On a crash OpenReport makes a file name from the clock and that offset,
 * WriteReport fills the file, and RaiseByDefault hands the signal back. ReportName uses the same
 * formatter.
 */
#include "CrashReport.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Everything the handler runs is async-signal-safe: no allocation, no stdio,
// no locale; its inputs are prepared by Install in static buffers.
namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFrames = 64;
constexpr char kFirstField[] = "DumpFile";

char g_folder[3072];
char g_pattern[256];
long g_localOffset = 0;
long long (*g_clock)() = nullptr;
// Set before the first report and never cleared. The handler blocks only its own signal, so a
// different fatal signal raised while the report is written enters again, finds this set and goes
// straight to the default action.
volatile sig_atomic_t g_reporting = 0;
// Room for the handler when the crash is a stack overflow.
alignas(16) char g_alternateStack[64 * 1024];

// A text being built in a fixed buffer; it stops growing when full.
struct Text
{
    char *data;
    size_t capacity;
    size_t length = 0;
    bool full = false;

    // Adds a piece whole or not at all, keeping one byte for the null: with capacity 8 and length
    // 5, two more bytes fit and three do not. full stays set even if a shorter piece fits later,
    // so callers can test it once at the end.
    void Add(const char *text, size_t size)
    {
        if (length + size >= capacity) {
            full = true;
            return;
        }
        std::memcpy(data + length, text, size);
        length += size;
        data[length] = '\0';
    }
    void Add(const char *text) { Add(text, std::strlen(text)); }
    // Digits come out lowest first and are then reversed; the do loop gives zero its one digit.
    // width pads with zeros and never cuts: 7 at width 2 gives 07, 2024 at width 2 gives 2024.
    void AddNumber(unsigned long long value, unsigned base, int width)
    {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < 32);
        while (count < width && count < 32)
            digits[count++] = '0';
        char ordered[32];
        for (int i = 0; i < count; ++i)
            ordered[i] = digits[count - 1 - i];
        Add(ordered, size_t(count));
    }
};

// Fills the pattern; returns false for any other conversion than one leading
// %s and six numbers, or when the name does not fit.
bool FormatName(Text &out, const char *pattern, const int numbers[6])
{
    bool sawText = false;
    int used = 0;
    for (const char *p = pattern; *p; ++p) {
        if (*p != '%') {
            out.Add(p, 1);
            continue;
        }
        // A lone % at the end puts p on the terminating null, which matches no conversion below,
        // so the function returns before the loop can step past it.
        ++p;
        if (*p == '%') {
            out.Add("%", 1);
            continue;
        }
        if (*p == 's' && !sawText && used == 0) {
            sawText = true;
            out.Add(kFirstField);
            continue;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        if (*p != 'd' || used == 6 || width > 20)
            return false;
        const int value = numbers[used++];
        if (value < 0)
            out.Add("-", 1);
        // The sign stands outside the width, so -5 under %02d gives -05. Widening before the minus
        // keeps the smallest int from overflowing.
        out.AddNumber(value < 0 ? -static_cast<long long>(value) : value, 10, width);
    }
    return sawText && used == 6 && !out.full;
}

// Civil date and time of a count of seconds since 1970 (proleptic Gregorian).
void CivilTime(long long seconds, int out[6])
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 are moved back a day: -1 gives days 0 and
    // rest -1, which become day -1 and 86399, or 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts from 1 March of year 0, so a leap day is the last day of its shifted year. Day 0
    // becomes 719468: era 4, day of era 135080, year of era 369, day of year 306, shifted month
    // 10, which ends as 1 January 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    out[0] = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    out[1] = int(month);
    out[2] = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    out[3] = int(rest / 3600);
    out[4] = int(rest % 3600 / 60);
    out[5] = int(rest % 60);
}

long long NowUtc()
{
    if (g_clock)
        return g_clock();
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// Reads the kernel's TracerPid line, which is 0 when nobody traces; a real process id starts with
// 1 to 9. If the file cannot be opened the answer is no, and the report is written.
bool TracerAttached()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char status[8192];
    size_t length = 0;
    ssize_t got = 0;
    while (length < sizeof status - 1
           && (got = read(fd, status + length, sizeof status - 1 - length)) > 0)
        length += size_t(got);
    close(fd);
    status[length] = '\0';
    const char *field = std::strstr(status, "TracerPid:");
    if (!field)
        return false;
    field += std::strlen("TracerPid:");
    while (*field == ' ' || *field == '\t')
        ++field;
    return *field >= '1' && *field <= '9';
}

void WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void CopyFile(int fd, const char *path)
{
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(source, buffer, sizeof buffer)) > 0)
        WriteAll(fd, buffer, size_t(got));
    close(source);
}

int OpenReport()
{
    int numbers[6];
    CivilTime(NowUtc() + g_localOffset, numbers);
    char pathBuffer[sizeof g_folder + sizeof g_pattern + 64];
    Text path{pathBuffer, sizeof pathBuffer};
    path.Add(g_folder);
    path.Add("/");
    if (!FormatName(path, g_pattern, numbers))
        return -1;
    // A file of that name is replaced, never written through.
    unlink(pathBuffer);
    const int fd = open(pathBuffer, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        fchmod(fd, 0600);
    return fd;
}

void WriteReport(int signal, const siginfo_t *info)
{
    const int fd = OpenReport();
    if (fd < 0)
        return;
    char headerBuffer[256];
    Text header{headerBuffer, sizeof headerBuffer};
    header.Add("signal ");
    header.AddNumber(unsigned(signal), 10, 0);
    header.Add("\naddress 0x");
    header.AddNumber(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16, 0);
    header.Add("\npid ");
    header.AddNumber(unsigned(getpid()), 10, 0);
    header.Add("\n\nbacktrace\n");
    // Written before the stack is walked, so the header is in the file even if the walk itself
    // faults.
    WriteAll(fd, header.data, header.length);
    void *frames[kFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kFrames), fd);
    WriteAll(fd, "\nmaps\n", 6);
    CopyFile(fd, "/proc/self/maps");
    close(fd);
}

void RaiseByDefault(int signal)
{
    // The default action must be in place before raise: the signal stays blocked until the handler
    // returns, and would then enter OnFatalSignal again.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Delivered when the handler returns; a fault also repeats at its instruction.
    raise(signal);
}

void OnFatalSignal(int signal, siginfo_t *info, void *)
{
    if (!g_reporting && !TracerAttached()) {
        g_reporting = 1;
        WriteReport(signal, info);
    }
    RaiseByDefault(signal);
}

bool CopyInto(char *target, size_t capacity, const std::string &text)
{
    if (text.size() >= capacity)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

long LocalOffsetNow()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}
} // namespace

bool CrashReport::Install(const std::string &folder, const char *pattern)
{
    // ReportName refuses a null pattern first, so the last test never builds a string from null.
    if (ReportName(pattern, 0).empty() || !CopyInto(g_folder, sizeof g_folder, folder)
        || !CopyInto(g_pattern, sizeof g_pattern, pattern)) {
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    // This call sets error anew, so a folder that could not be created shows up here as missing. A
    // folder that already existed is narrowed to its owner too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error || !fs::is_directory(folder))
        return false;
    g_localOffset = LocalOffsetNow();
    // The first backtrace loads the unwinder, which a signal handler must not do.
    void *frames[2];
    backtrace(frames, 2);

    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

std::string CrashReport::ReportName(const char *pattern, long long localSeconds)
{
    if (!pattern)
        return {};
    int numbers[6];
    CivilTime(localSeconds, numbers);
    char buffer[512];
    Text name{buffer, sizeof buffer};
    return FormatName(name, pattern, numbers) ? std::string(buffer, name.length) : std::string();
}

// The function given here runs inside the signal handler, so it must not allocate or take locks.
void CrashReport::SetClockForTest(long long (*secondsSinceEpoch)())
{
    g_clock = secondsSinceEpoch;
}
