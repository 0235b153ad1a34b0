/*
 * Puts one source file on disk for a check to read.
 */
#include "PlantedTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

bool Plant(const QTemporaryDir &tree, const QString &relative, const QString &text)
{
    const QString path = tree.filePath(relative);
    // A failed mkpath is caught below, since open makes no folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
