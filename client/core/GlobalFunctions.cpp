#include "GlobalFunctions.h"

#include "DataCenter.h"
#include "SettingManager.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "platform/FileRevealer.h"
#include "platform/ProcessExit.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTextDocument>
#include <QUrl>

namespace {
DocViewerStarter &Starter()
{
    static DocViewerStarter starter;
    return starter;
}

// The login travels only to the service's own web pages.
bool IsServicePage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && ServiceHosts::IsServiceHost(url.host());
}

bool IsSignedIn()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return !login.userId.isEmpty();
}
} // namespace

void ApplyUrlSwitches(QUrl *url)
{
    SettingManager *settings = SettingManager::GetInstance();
    ServiceHosts::ApplySwitches(url, settings->GetEnvironment() == 1, settings->GetUseHttps());
}

void SetDocViewerStarter(DocViewerStarter starter)
{
    Starter() = starter;
}

bool OpenUrl(QString url, QString extra)
{
    QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Links come from service texts; any other scheme could start a local
        // program or open a local file.
        Logger::GetInstance()->Write(LOG_INFO, "OpenUrl refused an address that is not a web page");
        return false;
    }
    ApplyUrlSwitches(&address);
    if (Starter() && IsSignedIn() && IsServicePage(address))
        Starter()(address.toString(), extra);
    else
        QDesktopServices::openUrl(address);
    return true;
}

void OpenInExplorer(QString path)
{
    FileRevealer::Reveal(path);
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
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if ((flags & wanted) != wanted || (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (nic.type() == QNetworkInterface::Ethernet && ethernet.isEmpty())
            ethernet = nic.hardwareAddress();
        else if (nic.type() == QNetworkInterface::Wifi && wifi.isEmpty())
            wifi = nic.hardwareAddress();
    }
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

QString ElideTextWithFont(QString text, QFont font, int mode, int width)
{
    return QFontMetrics(font).elidedText(text, static_cast<Qt::TextElideMode>(mode), width, 0);
}

QString ElideText(QString text, int mode, int width)
{
    return ElideTextWithFont(text, QGuiApplication::font(), mode, width);
}

int GetTextWidthWithFont(QFont font, QString text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int GetTextWidth(QString text)
{
    return GetTextWidthWithFont(QGuiApplication::font(), text);
}

int GetHtmlTextWidth(QString html)
{
    QTextDocument document;
    document.setHtml(html);
    return GetTextWidth(document.toPlainText());
}

int GetDateTextWidth()
{
    return GetTextWidth(QStringLiteral("2020-09-15 11:07"));
}

int GetFontHeight(QFont font)
{
    return QFontMetrics(font).height();
}

int GetAppFontHeight()
{
    return GetFontHeight(QGuiApplication::font());
}

void TerminateSelf()
{
    ProcessExit::Now(0);
}
