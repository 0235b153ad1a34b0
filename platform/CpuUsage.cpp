/*
 * Works out the process's CPU use in percent between two samples, averaged over the processors.
 * Now and ReadProcessTime deliver wall-clock and CPU time in the same unit, ten million to the
 * second, and Sample divides the growth of one by that of the other. A result of -1 means there is
 * no figure.
 */
#include "CpuUsage.h"

#include "SystemFiles.h"

#include <QDateTime>
#include <QList>

#include <unistd.h>

namespace {
constexpr qint64 kUnitsPerSecond = 10000000;
// After the command name's closing parenthesis: state is field 3, utime 14, stime 15.
constexpr int kUtimeAfterName = 11;
constexpr int kStimeAfterName = 12;
} // namespace

CpuUsage::CpuUsage(int processors)
    : m_processors(processors)
{}

int CpuUsage::Sample(qint64 now, qint64 processTime)
{
    if (processTime < 0)
        return -1;
    const qint64 perProcessor = m_processors > 0 ? processTime / m_processors : 0;
    // The first usable call only sets the baseline. A stored zero also counts as no baseline.
    if (m_lastNow == 0 || m_lastProcess == 0) {
        m_lastNow = now;
        m_lastProcess = perProcessor;
        return -1;
    }
    const qint64 elapsed = now - m_lastNow;
    // If the clock stood still or was set back, the old baseline is kept.
    if (elapsed <= 0)
        return -1;
    // Half of elapsed is added to round to the nearest percent. On 4 processors, 2 s of CPU time
    // within 1 s gives 5000000 * 100 / 10000000 = 50.
    const qint64 usage = ((perProcessor - m_lastProcess) * 100 + elapsed / 2) / elapsed;
    m_lastNow = now;
    m_lastProcess = perProcessor;
    return static_cast<int>(usage);
}

qint64 CpuUsage::Now()
{
    return QDateTime::currentMSecsSinceEpoch() * (kUnitsPerSecond / 1000);
}

qint64 CpuUsage::ReadProcessTime()
{
    return ParseProcessTime(SystemFiles::Read(QStringLiteral("/proc/self/stat")),
                            sysconf(_SC_CLK_TCK));
}

qint64 CpuUsage::ParseProcessTime(const QByteArray &stat, long ticksPerSecond)
{
    // The command name may hold spaces and parentheses; the last ")" ends it.
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || ticksPerSecond <= 0)
        return -1;
    // Skips the parenthesis and the space after it, so index 0 is the state field.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).trimmed().split(' ');
    if (fields.size() <= kStimeAfterName)
        return -1;
    bool userOk = false;
    bool systemOk = false;
    const qint64 ticks = fields.at(kUtimeAfterName).toLongLong(&userOk)
                         + fields.at(kStimeAfterName).toLongLong(&systemOk);
    if (!userOk || !systemOk)
        return -1;
    // Multiplies first to keep fractions of a second: 250 ticks at 100 per second give 25000000.
    return ticks * kUnitsPerSecond / ticksPerSecond;
}
