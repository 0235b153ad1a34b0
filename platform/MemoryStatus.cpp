/*
 * Reads memory figures for the system and for this process from two proc files. Both share the
 * "name: number kB" form, so ReadFieldsKb turns either into a table of kB values, from which the
 * Parse methods fill their results in MiB.
 */
#include "MemoryStatus.h"

#include "SystemFiles.h"

#include <QHash>
#include <QList>

namespace {
QHash<QByteArray, qint64> ReadFieldsKb(const QByteArray &meminfo)
{
    // Lines look like "MemAvailable:   8123456 kB".
    QHash<QByteArray, qint64> fields;
    for (const QByteArray &line : meminfo.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> value = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 kb = value.value(0).toLongLong(&ok);
        // Lines whose value is not a number, such as "Name:" in the process status, are dropped
        // here.
        if (ok)
            fields.insert(line.left(colon), kb);
    }
    return fields;
}
} // namespace

bool MemoryStatus::Read(MemoryStatus *out)
{
    const QByteArray meminfo = SystemFiles::Read(QStringLiteral("/proc/meminfo"));
    return !meminfo.isEmpty() && Parse(meminfo, out);
}

bool MemoryStatus::Parse(const QByteArray &meminfo, MemoryStatus *out)
{
    const QHash<QByteArray, qint64> kb = ReadFieldsKb(meminfo);
    const qint64 totalKb = kb.value("MemTotal");
    // A missing field reads as 0, so this catches an absent MemTotal and also guards the division
    // below.
    if (totalKb <= 0)
        return false;
    // Kernels before 3.14 lack MemAvailable; free plus caches is the old estimate.
    const qint64 availableKb = kb.contains("MemAvailable")
                                   ? kb.value("MemAvailable")
                                   : kb.value("MemFree") + kb.value("Buffers") + kb.value("Cached");
    out->totalMiB = totalKb / 1024;
    out->availableMiB = availableKb / 1024;
    out->modifiedMiB = (kb.value("Dirty") + kb.value("Writeback")) / 1024;
    out->virtualTotalMiB = (totalKb + kb.value("SwapTotal")) / 1024;
    out->virtualAvailableMiB = (availableKb + kb.value("SwapFree")) / 1024;
    // With 8000 kB in total and 2000 available, 6000 * 100 / 8000 gives 75. The kB values are
    // used, as the MiB ones are already rounded down.
    out->percentInUse
        = static_cast<int>(qBound<qint64>(0, (totalKb - availableKb) * 100 / totalKb, 100));
    return true;
}

bool MemoryStatus::ReadProcess(Process *out)
{
    const QByteArray status = SystemFiles::Read(QStringLiteral("/proc/self/status"));
    return !status.isEmpty() && ParseProcess(status, out);
}

bool MemoryStatus::ParseProcess(const QByteArray &status, Process *out)
{
    const QHash<QByteArray, qint64> kb = ReadFieldsKb(status);
    // VmRSS decides whether the text is usable; the other fields simply become 0 when absent.
    if (!kb.contains("VmRSS"))
        return false;
    out->residentMiB = kb.value("VmRSS") / 1024;
    out->residentPeakMiB = kb.value("VmHWM") / 1024;
    out->virtualMiB = kb.value("VmSize") / 1024;
    out->virtualPeakMiB = kb.value("VmPeak") / 1024;
    return true;
}
