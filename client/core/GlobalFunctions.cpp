/*
 * Answers questions about the program and the machine it runs on, and hands URL rewriting and
 * process exit on to ServiceHosts and ProcessExit. No function keeps anything between calls, so
 * settings and network adapters are read afresh each time.
 */
#include "GlobalFunctions.h"

#include "SettingManager.h"
#include "common/Logger.h"
#include "common/ProcessExit.h"
#include "common/ServiceHosts.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUrl>

void ApplyUrlSwitches(QUrl *url)
{
    SettingManager *settings = SettingManager::GetInstance();
    ServiceHosts::ApplySwitches(url, settings->GetEnvironment() == 1, settings->GetUseHttps());
}

QString GetAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("2.0.10.2") : version;
}

QString GetMachineId(bool removeColons)
{
    QString ethernet;
    QString wifi;
    // Both flags must be set, so the id can change between calls as a cable or Wi-Fi connects.
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if ((flags & wanted) != wanted || (flags & QNetworkInterface::IsLoopBack))
            continue;
        // The first usable adapter of each kind wins; later ones are ignored.
        if (nic.type() == QNetworkInterface::Ethernet && ethernet.isEmpty())
            ethernet = nic.hardwareAddress();
        else if (nic.type() == QNetworkInterface::Wifi && wifi.isEmpty())
            wifi = nic.hardwareAddress();
    }
    // Wi-Fi is preferred when both kinds were found. With neither, the caller gets an empty string
    // and must cope with it.
    QString id = wifi.isEmpty() ? ethernet : wifi;
    if (id.isEmpty())
        Logger::GetInstance()->Write(LOG_INFO, "ID IS EMPTY!!!");
    if (removeColons)
        id.remove(QLatin1Char(':'));
    return id;
}

QString GetHostName()
{
    return QHostInfo::localHostName();
}

QString GetKernelVersion()
{
    return QSysInfo::kernelVersion();
}

void TerminateSelf()
{
    ProcessExit::Now(0);
}
