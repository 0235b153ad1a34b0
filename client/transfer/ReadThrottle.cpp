/*
 * Turns pressure samples into a share of the full buffer, and that share into a size in bytes.
 * Factor combines disk, modified-memory and memory pressure, the smallest factor winning;
 * BufferSize then uses it as a cap on the size the user's limit gives.
 */
#include "ReadThrottle.h"

#include "client/records/TransferCodes.h"

namespace {
constexpr qint64 kModifiedCapMib = 4096;
constexpr int kModifiedPercentCap = 40;
constexpr int kBusyDisk = 70;

double DiskFactor(int disk)
{
    if (disk > 95)
        return 0.2;
    if (disk >= 91)
        return 0.24;
    if (disk >= 86)
        return 0.28;
    if (disk >= 81)
        return 0.32;
    return 1.0;
}

void Lower(ReadThrottle::Result *result, double factor)
{
    result->factor = qMin(result->factor, factor);
    result->throttled = true;
}
} // namespace

ReadThrottle::Result ReadThrottle::Factor(const Sample &sample)
{
    Result result;
    // With no available memory reported the percentage stays 0 instead of dividing by zero, and
    // only the absolute cap can apply.
    if (sample.availableMib != 0)
        result.modifiedPercent = qint64(sample.modifiedMib * 100.0 / sample.availableMib);
    const double disk = DiskFactor(sample.diskPercent);
    if (disk < 1.0) {
        result.factor = disk;
        result.throttled = true;
    }
    if (result.modifiedPercent > kModifiedPercentCap || sample.modifiedMib > kModifiedCapMib)
        Lower(&result, 0.02);
    // Memory counts only beside a busy disk: memory 83 gives 0.04 at disk 75, but changes nothing
    // at disk 60.
    if (sample.diskPercent > kBusyDisk) {
        const int memory = sample.memoryPercent;
        if (memory > 85)
            Lower(&result, 0.02);
        else if (memory >= 81)
            Lower(&result, 0.04);
        else if (memory >= 76)
            Lower(&result, 0.08);
    }
    return result;
}

ReadThrottle::Result
ReadThrottle::BufferSize(qint64 limit, qint64 fileSize, const QString &taskId, const Sample &sample)
{
    Result result = Factor(sample);
    if (limit <= 0 || taskId.contains(QLatin1String(SPECIAL_TASK_MARK)))
        result.size = kFullBuffer;
    else
        // The two blocks of a large file share the limit.
        result.size = fileSize <= kOneBlockLimit ? limit / 10 : limit / 20;
    // The cap holds for unlimited tasks too. A limit of 1048576 on a small file gives 104857;
    // factor 0.02 cuts that to 52428.
    if (result.throttled)
        result.size = qMin(result.size, qint64(result.factor * kFullBuffer));
    return result;
}
