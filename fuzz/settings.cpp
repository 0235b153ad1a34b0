// The main client's own files as a damaged or hand-edited disk may leave
// them: the settings file with the saved sign-in it holds (first byte even)
// and the saved-accounts file the login dialog lists (odd).

#include "FuzzSupport.h"
#include "client/core/SettingManager.h"
#include "client/login/AccountLoginView.h"
#include "client/records/LoginInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

// Qt keeps read settings files by path and reads one again only when its time
// or size changed: every input gets a time of its own.
void Put(const QString &path, const QByteArray &bytes)
{
    static qint64 stamp = QDateTime::currentMSecsSinceEpoch() - 86400000;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp += 1000),
                     QFileDevice::FileModificationTime);
}

void Settings(const QByteArray &bytes)
{
    SettingManager settings;
    Put(settings.GetSettingsFilePath(), bytes);
    const qint64 speed = settings.GetDownloadSpeed();
    Check(speed == 0 || (speed >= 1024 && speed <= 26214400));
    for (const int tasks : {settings.GetDownloadTasks(), settings.GetUploadTasks()})
        Check(tasks >= 1 && tasks <= 5);
    settings.GetUploadSpeed();
    settings.GetNotifyDownload();
    settings.GetNotifyUpdate();
    settings.GetUseLastDownloadPath();
    settings.GetConfirmBeforeDownload();
    settings.GetAutoShutdown();
    settings.GetAwayModeBlockSleep();
    settings.GetUploadFilter();
    settings.GetDownloadPath(true);
    settings.GetLoginTime();
    settings.GetLastSelectedCid();
    settings.GetLogSwitch();
    // The saved sign-in, read as the login dialog reads it.
    LoginInfo login;
    login.FromJson(QString::fromUtf8(QByteArray::fromBase64(settings.GetLoginInfo().toUtf8())));
}

void Accounts(const QByteArray &bytes)
{
    Put(SettingManager::GetInstance()->GetAccountFilePath(), bytes);
    AccountLoginView view(nullptr, 300);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start(true);
    FuzzSupport::Input input(data, size);
    if (input.Byte() % 2 == 0)
        Settings(input.Rest());
    else
        Accounts(input.Rest());
    return 0;
}
