#include "LockFiles.h"

#include <QDir>

QString LockFilePath(const QString &program, const char *appId)
{
    return QDir(QDir::tempPath()).absolutePath() + QLatin1Char('/') + program + QLatin1Char('_')
           + QLatin1String(appId) + QStringLiteral("-lockfile");
}
