/*
 * Small file helpers that report failure through their result.
 */
#include "TestFiles.h"

#include <QFile>

QByteArray TestFiles::Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestFiles::FillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(4096, 'f');
    // QFile buffers writes, so flush is what brings a full disk to light inside the loop.
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    // The loop also ends on other write errors, which count as true here.
    return filler.error() != QFileDevice::NoError;
}
