/*
 * Finds the mount that holds a path. Read parses the kernel's mount list afresh on each call,
 * Resolve makes the path absolute and free of links as far as it exists, and Find picks the entry
 * whose mount point is the longest match. Parse takes its input as bytes, so it depends on no
 * system file.
 */
#include "MountTable.h"

#include "SystemFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Fields of a mountinfo line: id, parent, major:minor, root, mount point,
// options, optional fields, "-", type, source, super options.
constexpr int kDeviceField = 2;
constexpr int kMountPointField = 4;
} // namespace

QList<MountTable::Entry> MountTable::Parse(const QByteArray &mountinfo)
{
    QList<Entry> entries;
    for (const QByteArray &line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the type and source can only be located from
        // the "-" that ends them.
        const int separator = fields.indexOf("-");
        // Also drops the empty piece after the last newline, where indexOf gives -1.
        if (separator <= kMountPointField || separator + 2 >= fields.size())
            continue;
        Entry entry;
        entry.device = QString::fromLatin1(fields.at(kDeviceField));
        entry.mountPoint = Unescape(fields.at(kMountPointField));
        entry.fsType = QString::fromLatin1(fields.at(separator + 1));
        entry.source = Unescape(fields.at(separator + 2));
        entries.append(entry);
    }
    return entries;
}

QString MountTable::Unescape(const QByteArray &field)
{
    // The kernel writes space, tab, newline and backslash as three octal digits.
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // "\040" is octal for 32, a space; the three digits are then skipped. Anything that is
            // not octal is kept as it stands.
            if (ok) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromLocal8Bit(out);
}

QList<MountTable::Entry> MountTable::Read()
{
    return Parse(SystemFiles::Read(QStringLiteral("/proc/self/mountinfo")));
}

QString MountTable::Resolve(const QString &path)
{
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        // Missing names are gathered from the end: for "/data/new/file" with only "/data" present,
        // rest becomes "file", then "new/file". If "/data" links to "/mnt/big", the result is
        // "/mnt/big/new/file".
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : "/" + rest);
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    if (rest.isEmpty())
        return base;
    return base.endsWith(QLatin1Char('/')) ? base + rest : base + "/" + rest;
}

bool MountTable::Find(const QString &path, Entry *out)
{
    const QString resolved = Resolve(path);
    int best = -1;
    for (const Entry &entry : Read()) {
        const QString point = entry.mountPoint;
        // The added slash keeps "/mnt/a" from holding "/mnt/ab". The root is tested by itself,
        // since "/" plus a slash would match nothing.
        const bool holds = resolved == point || point == QLatin1String("/")
                           || resolved.startsWith(point + QLatin1Char('/'));
        // On equal length the later entry wins, because a mount made over the same point hides the
        // earlier one.
        if (holds && point.size() >= best) {
            best = point.size();
            *out = entry;
        }
    }
    return best >= 0;
}

bool MountTable::IsNetworkFileSystem(const QString &fsType)
{
    static const QStringList kNetwork{QStringLiteral("nfs"),
                                      QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"),
                                      QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"),
                                      QStringLiteral("fuse.sshfs"),
                                      QStringLiteral("9p"),
                                      QStringLiteral("ceph"),
                                      QStringLiteral("glusterfs"),
                                      QStringLiteral("davfs")};
    // The match is exact and case-sensitive, so a FUSE type counts only when its full name is
    // listed.
    return kNetwork.contains(fsType);
}
