// What the pages ask of the main client, and the web engine's downloads.
#include "BridgeRecords.h"
#include "JsInterface.h"
#include "MainWindow.h"
#include "common/AppIds.h"
#include "common/Clock.h"
#include "common/Communication.h"
#include "common/CompanionStartup.h"
#include "common/ServiceHosts.h"

#include <QProcess>
#include <QWebEngineDownloadItem>

namespace docviewer {
namespace {
bool IsServiceCookie(const QNetworkCookie &cookie)
{
    QString domain = cookie.domain();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    return ServiceHosts::IsServiceHost(domain);
}
} // namespace

void MainWindow::NotifyDownload(const SubAppInfo &record)
{
    if (record.taskCount <= 0)
        return;
    if (record.taskCount > SUB_APP_TASK_CAPACITY) {
        ShowMessage(QStringLiteral("一次最多只能添加%1个下载任务").arg(SUB_APP_TASK_CAPACITY), 1);
        return;
    }
    SendToMainClient(record);
    ShowMessage(QStringLiteral("已经添加到下载列表"), 0);
}

void MainWindow::NotifyPlay(const QString &pickCode)
{
    SendToMainClient(BridgeRecords::Play(pickCode));
}

void MainWindow::NotifyUpload(const SubAppInfo &record)
{
    SendToMainClient(record);
}

void MainWindow::SendToMainClient(const SubAppInfo &record)
{
    if (!IsAppRunning(QString::fromLatin1(kMainProgramName), QString::fromLatin1(AppIds::kMain))) {
        QProcess process;
        StartMainApp(process);
    }
    // With no main client connected the record is lost, as a started one
    // connects only later.
    m_server->Write(record.Encode());
}

void MainWindow::onCookieAdded(QNetworkCookie cookie)
{
    const QString name = QString::fromUtf8(cookie.name());
    if (name != QLatin1String("download")) {
        m_cookies.Add(cookie);
        return;
    }
    const QString value = QString::fromUtf8(cookie.value());
    // Only the service's pages may ask for downloads, and one request is
    // reported again for as long as the cookie lives.
    if (IsServiceCookie(cookie) && m_downloadCookie.Take(value, Clock::NowSecs()))
        JsInterface().DownloadTask(value);
}

void MainWindow::onCookieRemoved(QNetworkCookie cookie)
{
    m_cookies.Remove(cookie);
}

void MainWindow::onDownloadRequested(QWebEngineDownloadItem *pItem)
{
    if (pItem->url().toString().contains(QLatin1String("blob:http"))) {
        // A blob lives only in the page: the engine saves it, then it is reported.
        connect(pItem, &QWebEngineDownloadItem::finished, this, &MainWindow::onDownloadFinished);
        pItem->accept();
        return;
    }
    // Not accepted: the main client downloads it, not the engine.
    SendDownloadUrl(pItem);
}

void MainWindow::onDownloadFinished()
{
    if (auto *item = qobject_cast<QWebEngineDownloadItem *>(sender()))
        SendDownloadUrl(item);
}

void MainWindow::SendDownloadUrl(QWebEngineDownloadItem *item)
{
    const QString address = item->url().toString();
    NotifyDownload(BridgeRecords::DownloadUrl(
        address, item->downloadFileName(), item->totalBytes(), m_cookies.TextFor(item->url())));
}

} // namespace docviewer
