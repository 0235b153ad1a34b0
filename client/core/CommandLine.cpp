#include "CommandLine.h"

#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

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

void AddUploadPaths(const QString &text)
{
    for (const QString &path : NormaliseUploadPaths(text))
        DataCenter::GetInstance()->AddUploadArg(path);
}

// The form of earlier versions: the arguments joined by blanks. Each
// "--upload_task=" part takes the paths from the whole message after its
// first 14 characters, so that paths with blanks survive when the option
// comes first and alone.
bool ApplyBlankJoinedMessage(const QString &message)
{
    for (const QString &part : message.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("--exit"))
            return true;
        if (part.startsWith(kUploadTask))
            AddUploadPaths(message.mid(kUploadTask.size()));
    }
    return false;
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
        if (arg.startsWith(kUploadTask))
            AddUploadPaths(arg.mid(kUploadTask.size()));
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
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact));
}

bool ForwardedArguments(const QString &message, QStringList *args)
{
    if (!message.startsWith(QLatin1Char('[')))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    QStringList list;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return false;
        list.append(value.toString());
    }
    *args = list;
    return true;
}

bool ApplyForwardedMessage(const QString &message)
{
    QStringList args;
    if (!ForwardedArguments(message, &args))
        return ApplyBlankJoinedMessage(message);
    for (const QString &arg : qAsConst(args)) {
        if (arg == QLatin1String("--exit"))
            return true;
        if (arg.startsWith(kUploadTask))
            AddUploadPaths(arg.mid(kUploadTask.size()));
    }
    return false;
}
