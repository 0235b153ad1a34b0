#pragma once

#include <QtGlobal>

// This process's share of the machine's processors between two samples,
// from its user and system time (/proc/self/stat).
class CpuUsage
{
public:
    explicit CpuUsage(int processors);

    // Percent since the previous sample, rounded; -1 for the first sample,
    // when no time passed, or when the process time is unknown (negative).
    // Times in 100 ns units; the process time summed over all its threads.
    int Sample(qint64 now, qint64 processTime);

    // Now, in 100 ns units since 1970.
    static qint64 Now();
    // User plus system time of this process in 100 ns units; -1 when unknown.
    static qint64 ReadProcessTime();
    static qint64 ParseProcessTime(const QByteArray &stat, long ticksPerSecond);

private:
    int m_processors;
    qint64 m_lastNow = 0;
    qint64 m_lastProcess = 0;
};
