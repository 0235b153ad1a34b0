/*
 * Forwards page calls to the main window as records, dropping them when there is no window or the
 * host check fails.
 */
#include "JsInterface.h"

#include "BridgeRecords.h"
#include "MainWindow.h"
#include "common/ServiceHosts.h"

#include <QWebEnginePage>

namespace docviewer {

JsInterface::JsInterface(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_hasPage(page)
{}

bool JsInterface::FromService() const
{
    // m_page turns null once its page is destroyed; m_hasPage tells that case, which is refused,
    // from an object built without a page.
    if (!m_hasPage)
        return true;
    return m_page && ServiceHosts::IsServiceHost(m_page->url().host());
}

void JsInterface::DownloadTask(QString str)
{
    MainWindow *window = FindMainWindow();
    if (window && FromService())
        window->NotifyDownload(BridgeRecords::Download(str));
}

void JsInterface::UploadTask(QString str)
{
    MainWindow *window = FindMainWindow();
    if (window && FromService())
        window->NotifyUpload(BridgeRecords::Upload(str));
}

} // namespace docviewer
