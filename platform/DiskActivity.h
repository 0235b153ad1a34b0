#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// How busy the machine's disks are, from the kernel's per-disk time spent
// doing I/O (/proc/diskstats), and which disk holds a path.
class DiskActivity
{
public:
    // Busy percent per kernel disk (for example "sda", "nvme0n1", "dm-0")
    // since the previous call, the caller's clock reading now in ms; the
    // first call only takes the starting point. False when the kernel's
    // counters cannot be read.
    bool Sample(qint64 nowMs, QMap<QString, int> *percent);

    // The kernel disk that holds path (a partition's parent disk); empty
    // when the mount table names no block device for it.
    static QString DiskForPath(const QString &path);
    // The name a disk's samples are kept under: bracketed, so that a search
    // for "sda" does not also match "sdaa". Empty for an empty disk.
    static QString SampleName(const QString &disk);
    // Milliseconds spent doing I/O, per device named in devices.
    static QMap<QString, qint64> ParseIoTicks(const QByteArray &diskstats,
                                              const QSet<QString> &devices);
    static QMap<QString, int> ActivePercent(const QMap<QString, qint64> &before,
                                            const QMap<QString, qint64> &after,
                                            qint64 elapsedMs);

private:
    // Whole disks (/sys/block), without loop and RAM devices.
    static QSet<QString> KernelDisks();

    QMap<QString, qint64> m_ticks;
    qint64 m_lastMs = -1;
};
