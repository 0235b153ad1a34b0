#include "DiskActivity.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStorageInfo>

namespace {
// Fields of a /proc/diskstats line: major, minor, name, then the counters;
// the tenth counter is the time spent doing I/O.
constexpr int kNameField = 2;
constexpr int kIoTicksField = 12;
} // namespace

QMap<QString, int> DiskActivity::Sample()
{
    QFile file(QStringLiteral("/proc/diskstats"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QMap<QString, qint64> ticks = ParseIoTicks(file.readAll(), MountedDevices());
    QMap<QString, int> percent;
    if (m_timer.isValid())
        percent = ActivePercent(m_ticks, ticks, m_timer.elapsed());
    m_ticks = ticks;
    m_timer.start();
    return percent;
}

QString DiskActivity::DeviceForPath(const QString &path)
{
    return DeviceName(QStorageInfo(path).device());
}

QString DiskActivity::DeviceName(const QByteArray &device)
{
    // Mapper names are links to the kernel's dm-N, which diskstats uses.
    const QString path = QString::fromLocal8Bit(device);
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? path : resolved).fileName();
}

QSet<QString> DiskActivity::MountedDevices()
{
    QSet<QString> devices;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.device().startsWith("/dev/"))
            devices.insert(DeviceName(volume.device()));
    }
    return devices;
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
        if (!before.contains(it.key()))
            continue;
        const qint64 busy = it.value() - before.value(it.key());
        percent.insert(it.key(), static_cast<int>(qBound<qint64>(0, busy * 100 / elapsedMs, 100)));
    }
    return percent;
}
