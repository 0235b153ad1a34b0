#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A /proc and /sys tree of a made-up machine, which the probes read while
// it lives: one SATA disk whose partition holds "/", an NVMe disk at
// "/data", an NFS share at "/mnt/team share" and a tmpfs at "/tmp/ram".
class SystemFilesFixture
{
public:
    SystemFilesFixture();
    ~SystemFilesFixture();
    SystemFilesFixture(const SystemFilesFixture &) = delete;
    SystemFilesFixture &operator=(const SystemFilesFixture &) = delete;

    // Writes a file of the tree, for an absolute path such as "/proc/meminfo".
    bool Write(const QString &path, const QByteArray &content);
    bool Remove(const QString &path);
    // The folder that stands for "/", for a child process's probes.
    QString Root() const { return m_dir.path(); }

private:
    // The device's folder under /sys/devices, reached from /sys/dev/block by
    // its numbers and, for its disk, from /sys/block by name.
    void MakeDevice(const QString &majorMinor, const QString &folder, bool partition);

    QTemporaryDir m_dir;
};
