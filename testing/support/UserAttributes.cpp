/*
 * Asks the kernel by setting an attribute on a temporary file, which is removed on return.
 */
#include "UserAttributes.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/xattr.h>

bool UserAttributes::Unsupported(const QString &folder)
{
    QTemporaryFile scratch(folder + QStringLiteral("/attributes-XXXXXX"));
    if (!scratch.open())
        return false;
    const QByteArray path = QFile::encodeName(scratch.fileName());
    const int result = ::setxattr(path.constData(), "user.vyn.probe", "1", 1, 0);
    // Other errors, such as a full disk, do not count.
    return result != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP);
}
