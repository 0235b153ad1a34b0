/*
 * Reads a folder's files in name order and keys each picture by its lower-cased base name.
 */
#include "ImageFolder.h"

#include <QDir>

QMap<QString, QPixmap> LoadImageFolder(const QString &folder)
{
    QMap<QString, QPixmap> images;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        int end = name.lastIndexOf(QLatin1Char('@'));
        if (end < 0)
            end = name.lastIndexOf(QLatin1Char('.'));
        // A name with neither '@' nor '.' gives no key and is skipped.
        if (end < 0)
            continue;
        images.insert(name.left(end).toLower(), QPixmap(dir.filePath(name)));
    }
    return images;
}
