/*
 * Tests for a folder first, then asks access, which judges by the real user.
 */
#include "FolderAccess.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool FolderAccess::IsWritable(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    return ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}
