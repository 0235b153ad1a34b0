/*
 * Decides where a web address opens. OpenUrl parses it, refuses schemes other than http and https,
 * applies the switches and then picks the document viewer or the system browser. The viewer's
 * start function sits in one shared slot that SetDocViewerStarter fills.
 */
#include "DesktopLinks.h"

#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "platform/widgets/FileRevealer.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
DocViewerStarter &Starter()
{
    // Built on first use, so a caller that runs early still finds the slot, at first empty.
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
    // An empty user ID in the filled record counts as signed out.
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return !login.userId.isEmpty();
}
} // namespace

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
    // The switches go first, so the host test below sees the address that will really be opened.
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
