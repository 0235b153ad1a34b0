#pragma once

#include <string>

// Stands in for the crash-dump filter: SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT write a small report (signal, address, backtrace, memory map) into a
// folder of the user's own, then the signal takes its default action. While a
// tracer (a debugger) is attached nothing is written, so it sees the signal as
// it came. No memory is dumped: it holds the login cookie.
namespace CrashReport {
// The pattern holds "%s" (filled with "DumpFile") and then six numbers, as
// "%s-%04d%02d%02d-%02d%02d%02d-Vyn.dmp": local year, month, day, hour, minute
// and second. The folder is created readable by its owner only; the local-time
// offset is taken now, since the handler cannot ask for it. False when the
// pattern has another shape or the folder cannot be made.
bool Install(const std::string &folder, const char *pattern);

// The name the pattern gives a crash at localSeconds (seconds since 1970 in
// local time); empty for a pattern of another shape.
std::string ReportName(const char *pattern, long long localSeconds);

// Replaces the handler's clock (seconds since 1970, UTC); null restores it.
void SetClockForTest(long long (*secondsSinceEpoch)());
} // namespace CrashReport
