#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QString>

// How busy the devices of the mounted volumes are, from the kernel's
// per-device time spent doing I/O (/proc/diskstats).
class DiskActivity
{
public:
    // Active percent per device name (for example "sda1") since the previous
    // call; the first call only takes the starting point and gives nothing.
    QMap<QString, int> Sample();

    // The device name under which Sample reports the volume holding path.
    static QString DeviceForPath(const QString &path);
    // Milliseconds spent doing I/O, per device named in devices.
    static QMap<QString, qint64> ParseIoTicks(const QByteArray &diskstats,
                                              const QSet<QString> &devices);
    static QMap<QString, int> ActivePercent(const QMap<QString, qint64> &before,
                                            const QMap<QString, qint64> &after,
                                            qint64 elapsedMs);

private:
    static QString DeviceName(const QByteArray &device);
    static QSet<QString> MountedDevices();

    QMap<QString, qint64> m_ticks;
    QElapsedTimer m_timer;
};
