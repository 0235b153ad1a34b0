/*
 * Turns command-line arguments into settings and pending uploads, for a first start and for
 * arguments handed over by a later one. ParseCommandLine works on the argument list directly;
 * ApplyForwardedMessage first splits a message back into arguments and takes only exit and upload
 * paths from it, so switches need ApplySwitches. Both send paths through NormaliseUploadPaths
 * before they reach DataCenter.
 */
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
    // "--e=2" has five characters and gives 2; "--e=12" has six and is ignored as a whole.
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
        // Arguments before "--exit" have already taken effect by now; those after it are not read.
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

void ApplySwitches(const QStringList &args, SettingManager *settings)
{
    for (const QString &arg : args)
        ApplySwitch(arg, settings);
}

QStringList NormaliseUploadPaths(const QString &text)
{
    QString paths = text;
    paths.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList result;
    for (QString path : paths.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The disk is asked here, so a folder that does not exist at this moment keeps its path
        // without the slash.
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

QStringList SplitForwardedMessage(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    // Text that is not valid JSON gives a null document, which is no array, and falls through to
    // the splitting at blanks.
    if (document.isArray()) {
        QStringList args;
        for (const QJsonValue &value : document.array())
            args.append(value.toString());
        return args;
    }
    QStringList args;
    int at = 0;
    while (at < message.size()) {
        if (message.at(at) == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        int end = message.indexOf(QLatin1Char(' '), at);
        // With "--upload_task=C:/a b|D:/c --n=1" the first argument ends before " --", which keeps
        // the blank in "a b"; the next round skips the separating blank and reads "--n=1".
        if (message.midRef(at).startsWith(kUploadTask))
            end = message.indexOf(QLatin1String(" --"), at);
        if (end < 0)
            end = message.size();
        args.append(message.mid(at, end - at));
        at = end;
    }
    return args;
}

QStringList UploadTaskPaths(const QString &argument)
{
    if (!argument.startsWith(kUploadTask))
        return {};
    return NormaliseUploadPaths(argument.mid(kUploadTask.size()));
}

bool ApplyForwardedMessage(const QString &message)
{
    for (const QString &arg : SplitForwardedMessage(message)) {
        if (arg == QLatin1String("--exit"))
            return true;
        for (const QString &path : UploadTaskPaths(arg))
            DataCenter::GetInstance()->AddUploadArg(path);
    }
    return false;
}
