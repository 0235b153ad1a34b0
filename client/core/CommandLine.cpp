#include "CommandLine.h"

#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"

#include <QFileInfo>

namespace {
const QString kUploadTask = QStringLiteral("--upload_task=");

// A switch is exactly "--x=" and one character; a non-digit reads as 0.
bool SwitchValue(const QString &arg, const char *name, int *value)
{
    if (arg.size() != 5 || !arg.startsWith(QLatin1String(name)))
        return false;
    *value = arg.right(1).toInt();
    return true;
}

void ApplySwitch(const QString &arg, SettingManager *settings)
{
    int value = 0;
    if (SwitchValue(arg, "--e=", &value))
        settings->SetEnvironment(value);
    else if (SwitchValue(arg, "--h=", &value))
        settings->SetUseHttps(value != 0);
    else if (SwitchValue(arg, "--n=", &value))
        settings->SetEncodeRequests(value != 0);
    else if (SwitchValue(arg, "--l=", &value))
        settings->SetLogLevel(value);
}
} // namespace

bool ParseCommandLine(const QStringList &args, SettingManager *settings)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--exit"))
            return true;
        ApplySwitch(arg, settings);
        if (arg.startsWith(kUploadTask)) {
            for (const QString &path : NormaliseUploadPaths(arg.mid(kUploadTask.size())))
                DataCenter::GetInstance()->AddUploadArg(path);
        }
    }
    return false;
}

QStringList NormaliseUploadPaths(const QString &text)
{
    QString paths = text;
    paths.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList result;
    for (QString path : paths.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (QFileInfo(path).isDir() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        result.append(path);
    }
    return result;
}

QString ForwardedMessage(const QStringList &args)
{
    return args.join(QLatin1Char(' '));
}

bool ApplyForwardedMessage(const QString &message)
{
    for (const QString &part : message.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("--exit"))
            return true;
        if (part.startsWith(kUploadTask)) {
            for (const QString &path : NormaliseUploadPaths(message.mid(kUploadTask.size())))
                DataCenter::GetInstance()->AddUploadArg(path);
        }
    }
    return false;
}
