/*
 * Builds a small /proc and /sys tree in a temporary folder and points SystemFiles at it until the
 * destructor sets the root back. That root is shared by the process, so a second fixture alive at
 * once would replace the first one's.
 */
#include "SystemFilesFixture.h"

#include "platform/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SystemFilesFixture::SystemFilesFixture()
{
    SystemFiles::SetRootForTest(m_dir.path());
    // "\040" is how mountinfo writes a space. The numbers "8:1" and "259:0" match the devices made
    // below; the NFS and tmpfs mounts have no block device.
    Write("/proc/self/mountinfo",
          "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "30 22 259:0 / /data rw - xfs /dev/nvme0n1 rw\n"
          "31 22 0:50 / /mnt/team\\040share rw - nfs4 server:/export rw,vers=4.2\n"
          "32 22 0:51 / /tmp/ram rw - tmpfs tmpfs rw\n");
    MakeDevice("8:1", "sda/sda1", true);
    MakeDevice("259:0", "nvme0n1", false);
    QDir().mkpath(m_dir.path() + "/sys/block/loop0");
}

SystemFilesFixture::~SystemFilesFixture()
{
    SystemFiles::SetRootForTest(QString());
}

bool SystemFilesFixture::Write(const QString &path, const QByteArray &content)
{
    const QString full = m_dir.path() + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool SystemFilesFixture::Remove(const QString &path)
{
    return QFile::remove(m_dir.path() + path);
}

void SystemFilesFixture::MakeDevice(const QString &majorMinor,
                                    const QString &folder,
                                    bool partition)
{
    const QString root = m_dir.path();
    QDir().mkpath(root + "/sys/devices/block/" + folder);
    if (partition)
        Write("/sys/devices/block/" + folder + "/partition", "1\n");
    // "sda/sda1" gives the disk "sda"; "nvme0n1" is its own disk.
    const QString disk = folder.section('/', 0, 0);
    QDir().mkpath(root + "/sys/dev/block");
    QDir().mkpath(root + "/sys/block");
    // Relative targets resolve from the link's own folder, so they stay inside the temporary tree.
    QFile::link("../../devices/block/" + folder, root + "/sys/dev/block/" + majorMinor);
    QFile::link("../devices/block/" + disk, root + "/sys/block/" + disk);
}
