#pragma once

#include <QStringList>

// The places the upload picker offers at its top: the user's home folder
// first, then the root and the mounted volumes the user can read, each as a
// folder path ending in "/".
class LocalDrives
{
public:
    static QStringList List();

private:
    static bool IsSystemArea(const QString &rootPath);
};
