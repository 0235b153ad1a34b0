/*
 * Lays a mount over one folder, by direct mount calls or, for an ext4 image, through the
 * mkfs.ext4, mount and e2fsck programs, and detaches it in the destructor. The flag m_mounted, set
 * by whichever call mounted, decides whether there is something to detach. MakeWritable follows
 * BindReadOnly; FailExt4 and RepairExt4 follow Ext4, which sets the image that MountImage mounts.
 */
#include "TestMount.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// A program that does not start, takes longer than 60 s or crashes counts as failed, as does an
// exit code above okUpTo. Its error output goes to the test's own.
bool Run(const QString &program, const QStringList &arguments, int okUpTo = 0)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return false;
    process.readAllStandardOutput();
    return process.exitCode() >= 0 && process.exitCode() <= okUpTo;
}

// The name of the block device that holds path (loopN), as /sys names it.
QString DeviceOf(const QByteArray &path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return QString();
    // Device 7:3 gives /sys/dev/block/7:3, a link whose target ends in loop3. A file system
    // without a block device, such as a tmpfs, has no entry there, and the path comes back empty.
    const QString device = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2")
                                         .arg(major(status.st_dev))
                                         .arg(minor(status.st_dev)))
                               .canonicalFilePath();
    return device.isEmpty() ? QString() : QFileInfo(device).fileName();
}
} // namespace

TestMount::TestMount(const QString &folder)
    : m_path(QFile::encodeName(folder))
{}

TestMount::~TestMount()
{
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

bool TestMount::BindReadOnly()
{
    // The call that makes a bind ignores MS_RDONLY, so a second one sets it. When that one fails,
    // m_mounted stays true and the destructor still detaches the writable bind.
    m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
    return m_mounted
           && ::mount(
                  nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
                  == 0;
}

bool TestMount::Small(int mebibytes)
{
    const QByteArray options = "size=" + QByteArray::number(mebibytes) + "m,mode=0700";
    m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    return m_mounted;
}

bool TestMount::MakeWritable()
{
    return ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

bool TestMount::Ext4(const QString &image, int mebibytes)
{
    m_image = image;
    QFile file(image);
    // The cast comes before the shift, so 2048 MiB and more do not overflow an int; 8 MiB gives
    // 8388608 bytes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(mebibytes) << 20))
        return false;
    file.close();
    return Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image})
           && MountImage();
}

bool TestMount::MountImage()
{
    m_mounted = Run(QStringLiteral("mount"),
                    {QStringLiteral("-o"),
                     QStringLiteral("loop,errors=remount-ro"),
                     m_image,
                     QFile::decodeName(m_path)});
    return m_mounted;
}

bool TestMount::FailExt4()
{
    const QString device = DeviceOf(m_path);
    if (device.isEmpty())
        return false;
    QFile trigger(QStringLiteral("/sys/fs/ext4/%1/trigger_fs_error").arg(device));
    return trigger.open(QIODevice::WriteOnly) && trigger.write("1") == 1;
}

bool TestMount::RepairExt4()
{
    if (::umount2(m_path.constData(), MNT_DETACH) != 0)
        return false;
    // Cleared before the steps that can fail, so that the destructor does not detach a second
    // time.
    m_mounted = false;
    // Files still open keep the old file system alive, unmounted, and its
    // image in use: the check works on a copy, which is mounted in its place.
    const QString repaired = m_image + QStringLiteral(".repaired");
    if (!QFile::copy(m_image, repaired))
        return false;
    m_image = repaired;
    // 1: errors were put right.
    return Run(QStringLiteral("e2fsck"), {QStringLiteral("-fy"), m_image}, 1) && MountImage();
}

QString TestMount::Refused(Kind kind)
{
    // Declared before the mount, so that destruction in reverse order detaches it first and
    // removes the folders afterwards.
    QTemporaryDir scratch;
    QTemporaryDir images;
    TestMount mount(scratch.path());
    bool made = false;
    switch (kind) {
    case ReadOnlyBind:
        made = mount.BindReadOnly();
        break;
    case SmallTmpfs:
        made = mount.Small();
        break;
    case Ext4Image:
        made = mount.Ext4(images.filePath(QStringLiteral("probe.img")), 8);
        break;
    }
    if (made)
        return QString();
    // Indexed by kind: the order must match the enum.
    const char *what[]
        = {"a read-only bind", "a small tmpfs", "an ext4 image through a loop device"};
    return QStringLiteral("needs CAP_SYS_ADMIN, and for an image mkfs.ext4 and a free loop device, "
                          "to mount %1 (%2)")
        .arg(QString::fromLatin1(what[kind]), QString::fromLocal8Bit(std::strerror(errno)));
}
