#pragma once

#include <QByteArray>
#include <QtGlobal>

// The system's memory figures, in MiB, as the transfer engine's resource
// monitor samples them.
struct MemoryStatus
{
    int percentInUse = 0;
    qint64 availableMiB = 0;
    qint64 totalMiB = 0;
    // Pages written to but not yet on disk (dirty and under write-back).
    qint64 modifiedMiB = 0;
    // Memory and swap together, what the system can commit.
    qint64 virtualTotalMiB = 0;
    qint64 virtualAvailableMiB = 0;

    // This process: resident set now and at its peak, address space now and
    // at its peak (/proc/self/status).
    struct Process
    {
        qint64 residentMiB = 0;
        qint64 residentPeakMiB = 0;
        qint64 virtualMiB = 0;
        qint64 virtualPeakMiB = 0;
    };

    // Reads /proc/meminfo; false when it cannot be read.
    static bool Read(MemoryStatus *out);
    static bool Parse(const QByteArray &meminfo, MemoryStatus *out);
    static bool ReadProcess(Process *out);
    static bool ParseProcess(const QByteArray &status, Process *out);
};
