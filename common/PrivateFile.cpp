#include "PrivateFile.h"

#include <QFile>

void PrivateFile::Restrict(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        file.open(QIODevice::WriteOnly);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
