/*
 * Lists starting folders for browsing: home first, then the root and mounted volumes that pass the
 * filters. Paths get a closing slash before they are compared, so duplicates and system areas can
 * be recognised by plain text.
 */
#include "LocalDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

QStringList LocalDrives::List()
{
    QStringList drives;
    // The user's files are where an upload starts most often.
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    const QFileInfo homeInfo(home);
    if (homeInfo.isDir() && homeInfo.isReadable())
        drives.append(home);
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // The root goes in front to keep its place after home; when it turns up again among the
    // mounted volumes, the contains test drops it.
    volumes.prepend(QStorageInfo::root());
    for (const QStorageInfo &volume : qAsConst(volumes)) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        QString root = volume.rootPath();
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        const QFileInfo info(root);
        // Containers bind single files such as /etc/hosts; only folders are drives.
        if (drives.contains(root) || IsSystemArea(root) || !info.isDir() || !info.isReadable())
            continue;
        drives.append(root);
    }
    return drives;
}

bool LocalDrives::IsSystemArea(const QString &rootPath)
{
    // Removable media are commonly mounted here, so this exception must come before the "/run/"
    // match below.
    if (rootPath.startsWith(QLatin1String("/run/media/")))
        return false;
    for (const char *area : {"/proc/", "/sys/", "/dev/", "/run/", "/snap/", "/boot/"}) {
        if (rootPath.startsWith(QLatin1String(area)))
            return true;
    }
    return false;
}
