#include "LockFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// The user's own runtime folder: in the shared temporary folder another user
// could take the name first and keep the program from starting.
QString RuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).absolutePath() + QLatin1Char('/');
}
} // namespace

QString LockFilePath(const QString &program, const char *appId)
{
    return RuntimeFolder() + program + QLatin1Char('_') + QLatin1String(appId)
           + QStringLiteral("-lockfile");
}

QString LocalServerPath(const char *appId)
{
    return RuntimeFolder() + QLatin1String(appId);
}
