#include "LockFiles.h"

#include <QDir>
#include <QStandardPaths>

// The user's own runtime folder: in the shared temporary folder another user
// could take the name first and keep the program from starting.
QString LockFilePath(const QString &program, const char *appId)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).absolutePath() + QLatin1Char('/') + program + QLatin1Char('_')
           + QLatin1String(appId) + QStringLiteral("-lockfile");
}
