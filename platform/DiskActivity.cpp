/*
 * Turns the kernel's running I/O time counters into a busy percentage per whole disk, and finds
 * the disk under a path. Sample reads the counters, keeps those of the disks KernelDisks lists,
 * and compares them with the reading and clock time stored by the previous successful call.
 * DiskForPath takes another route, from the device number in the mount table through sysfs to a
 * kernel disk name.
 */
#include "DiskActivity.h"

#include "MountTable.h"
#include "SystemFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace {
// Fields of a /proc/diskstats line: major, minor, name, then the counters;
// the tenth counter is the time spent doing I/O.
constexpr int kNameField = 2;
// Counted from zero: three leading fields, then nine counters before the tenth, so 3 + 9 = 12.
constexpr int kIoTicksField = 12;
} // namespace

bool DiskActivity::Sample(qint64 nowMs, QMap<QString, int> *percent)
{
    percent->clear();
    const QByteArray stats = SystemFiles::Read(QStringLiteral("/proc/diskstats"));
    // A failed read leaves the old starting point in place, so the next good sample covers the
    // whole longer span.
    if (stats.isEmpty())
        return false;
    const QMap<QString, qint64> ticks = ParseIoTicks(stats, KernelDisks());
    if (m_lastMs >= 0)
        *percent = ActivePercent(m_ticks, ticks, nowMs - m_lastMs);
    m_ticks = ticks;
    m_lastMs = nowMs;
    return true;
}

QString DiskActivity::DiskForPath(const QString &path)
{
    MountTable::Entry mount;
    // Major number 0 marks file systems without a block device of their own, such as tmpfs or
    // network mounts.
    if (!MountTable::Find(path, &mount) || mount.device.startsWith(QLatin1String("0:")))
        return QString();
    // /sys/dev/block/<major:minor> links to the device's folder; a partition's
    // folder lies inside its disk's and holds a "partition" file.
    const QString link = SystemFiles::Path(QStringLiteral("/sys/dev/block/") + mount.device);
    const QString folder = QFileInfo(link).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    // For ".../block/sda/sda1" the parent folder's name, "sda", is the answer.
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        return QFileInfo(QFileInfo(folder).path()).fileName();
    return QFileInfo(folder).fileName();
}

QString DiskActivity::SampleName(const QString &disk)
{
    return disk.isEmpty() ? QString() : QLatin1Char('[') + disk + QLatin1Char(']');
}

QSet<QString> DiskActivity::KernelDisks()
{
    QSet<QString> disks;
    const QDir block(SystemFiles::Path(QStringLiteral("/sys/block")));
    for (const QString &name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!name.startsWith(QLatin1String("loop")) && !name.startsWith(QLatin1String("ram"))
            && !name.startsWith(QLatin1String("zram")))
            disks.insert(name);
    }
    return disks;
}

QMap<QString, qint64> DiskActivity::ParseIoTicks(const QByteArray &diskstats,
                                                 const QSet<QString> &devices)
{
    QMap<QString, qint64> ticks;
    for (const QByteArray &line : diskstats.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= kIoTicksField)
            continue;
        const QString name = QString::fromLatin1(fields.at(kNameField));
        bool ok = false;
        const qint64 value = fields.at(kIoTicksField).toLongLong(&ok);
        if (ok && devices.contains(name))
            ticks.insert(name, value);
    }
    return ticks;
}

QMap<QString, int> DiskActivity::ActivePercent(const QMap<QString, qint64> &before,
                                               const QMap<QString, qint64> &after,
                                               qint64 elapsedMs)
{
    QMap<QString, int> percent;
    if (elapsedMs <= 0)
        return percent;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A disk that appeared since the last sample has no starting point yet, so it is left out
        // until the next one.
        if (!before.contains(it.key()))
            continue;
        const qint64 busy = it.value() - before.value(it.key());
        // 250 ms busy within 1000 ms gives 25; a counter that went backwards gives 0.
        percent.insert(it.key(), static_cast<int>(qBound<qint64>(0, busy * 100 / elapsedMs, 100)));
    }
    return percent;
}
