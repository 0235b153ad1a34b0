#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The mounts of this process (/proc/self/mountinfo): which file system and
// which device hold a path.
class MountTable
{
public:
    struct Entry
    {
        QString mountPoint;
        QString fsType;
        // "major:minor" of the device.
        QString device;
        QString source;
    };

    static QList<Entry> Parse(const QByteArray &mountinfo);
    static QList<Entry> Read();
    // The mount holding path: the last one mounted at the longest mount point
    // that contains it. False when none does.
    static bool Find(const QString &path, Entry *out);
    // Shares reached over the network, by file-system type.
    static bool IsNetworkFileSystem(const QString &fsType);
    // The absolute path with its existing part's links resolved, as the mount
    // table names it.
    static QString Resolve(const QString &path);

private:
    static QString Unescape(const QByteArray &field);
};
