#include "TestFiles.h"

#include <QFile>

QByteArray TestFiles::Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
