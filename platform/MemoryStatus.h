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

    // Reads /proc/meminfo; false when it cannot be read.
    static bool Read(MemoryStatus *out);
    static bool Parse(const QByteArray &meminfo, MemoryStatus *out);
};
