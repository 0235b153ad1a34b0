/*
 * Finds the icon for a path, either from the file itself or from its suffix alone.
 * GetSystemFileIcon picks the way; SuffixPixmap goes from the MIME type's icon to its generic icon
 * to the provider's plain file icon, and keeps the result in the pixmap cache. Being built on
 * QPixmapCache, it belongs on the GUI thread.
 */
#include "SystemFileIcon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmapCache>

namespace {
const int kCachedSide = 128;

QPixmap SuffixPixmap(const QString &suffix)
{
    const QString key = QStringLiteral("suffix:") + suffix;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Matches by name only, so no file has to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("foo.") + suffix,
                                                           QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = GetFileIconProvider()->icon(QFileIconProvider::File);
    pixmap = icon.pixmap(kCachedSide);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
} // namespace

QFileIconProvider *GetFileIconProvider()
{
    static QFileIconProvider provider;
    return &provider;
}

QIcon GetSystemFileIcon(const QString &path)
{
    const QFileInfo info(path);
    // Lower case lets "JPG" and "jpg" share one cache entry.
    const QString suffix = info.suffix().toLower();
    // A path that does not exist has no icon of its own to read and goes by its suffix, even when
    // that is empty or "exe".
    if ((suffix.isEmpty() || suffix == QLatin1String("exe")) && info.exists())
        return GetFileIconProvider()->icon(info);
    return QIcon(SuffixPixmap(suffix));
}
