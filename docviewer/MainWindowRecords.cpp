// The main client's records and what they open: previews, web pages and local PDF files.
#include "CLoginData.h"
#include "CPreviewThread.h"
#include "DocAddress.h"
#include "DocRecord.h"
#include "MainWindow.h"
#include "MyWebEngineView.h"
#include "PageScript.h"

#include <QFileInfo>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <utility>

namespace docviewer {
namespace {
const QString kLocalFileWait = QStringLiteral("正在生成预览...");
// Looked for in the address the record carried, not in the one the view ends up showing.
const QLatin1String kReportPage("ct=public_report&ac=report_H5&channel=shareFile");
constexpr int kPreviewPollMs = 200;
constexpr int kLocalFileMs = 300;
} // namespace

void MainWindow::onReadyRead(QByteArray ba)
{
    // The channel hands on whole records with a user id, one at a time.
    DocViewerInfo record;
    // Data that does not decode is dropped, leaving the current page and login as they were.
    if (DocViewerInfo::Decode(ba, &record))
        HandleRecord(record);
}

void MainWindow::HandleRecord(const DocViewerInfo &record)
{
    const DocEntry entry{record.fileId, record.pickCode, record.fileName, record.url};
    // The address is read before anything new loads, because "EXITAPPEAL" is judged by the page on
    // show now.
    const DocRequest request = DocRecord::Read(record.cookie, entry, m_view->url().toString());
    m_pageData = request.pageData;
    m_recordUrl = record.url;
    CLoginData *hub = CLoginData::GetInstance();
    // The hub must hold the login before a load begins: onLoadStarted reads the cookie text back
    // from it and sets the cookies again.
    hub->SetLoginData({{QStringLiteral("cookie"), request.cookieText}}, record.userId);
    hub->SetSwitches(record.settingsFlags);
    hub->SetUserAgent(record.clientVersion);
    switch (request.action) {
    case DocRequest::Exit:
        close();
        break;
    case DocRequest::OpenEntry:
        // The first request of the page must already carry the login.
        PutCookies(request.cookieText);
        AddHistory(entry);
        ShowEntry(entry);
        break;
    case DocRequest::LoadAddress:
        PutCookies(request.cookieText);
        Navigate(DocAddress::WebUrl(entry.url));
        BringToFront();
        break;
    case DocRequest::Nothing:
        break;
    }
}

void MainWindow::AddHistory(const DocEntry &entry)
{
    // The margin depends only on the number of entries, so a repeat of the newest one leaves it
    // alone. It goes from 180 to 220 with the second entry.
    if (m_history.Add(entry))
        SetDragMargin(m_history.DragMargin());
}

void MainWindow::ShowEntry(const DocEntry &entry)
{
    // A new entry ends the waits of the one before, whose late preview or
    // file would otherwise replace it.
    StopTimer(&m_previewTimer);
    StopTimer(&m_localFileTimer);
    m_name = entry.name;
    m_url = entry.url;
    // Forgetting the last message lets the new entry show the same text again, such as the wait
    // for a local file.
    m_lastMessage.clear();
    if (!entry.name.isEmpty()) {
        m_view->stop();
        // Set before any address is loaded, so that the LoadUrl call further down has its address
        // held back by Navigate. An address still held for an earlier entry is discarded.
        m_clearing = true;
        m_afterClear.clear();
        m_view->load(QUrl(QStringLiteral("about::blank")));
    }
    if (!m_url.isEmpty()) {
        // False means a local PDF that does not exist yet; CheckLocalFile then tries again every
        // 300 ms.
        if (!LoadUrl(m_url))
            RestartTimer(&m_localFileTimer, kLocalFileMs);
    } else {
        // Created for the first entry without an address and reused by later ones.
        if (!m_preview)
            m_preview = std::make_unique<CPreviewThread>();
        if (!entry.fileId.isEmpty() && !entry.pickCode.isEmpty()) {
            m_fileId = entry.fileId;
            m_pickCode = entry.pickCode;
            m_preview->Start(m_fileId, m_pickCode);
            RestartTimer(&m_previewTimer, kPreviewPollMs);
        }
    }
    BringToFront();
}

bool MainWindow::LoadUrl(const QString &address)
{
    if (!DocAddress::IsLocalPdf(address)) {
        Navigate(DocAddress::WebUrl(address));
        return true;
    }
    const QString path = DocAddress::LocalPath(address);
    if (!QFileInfo::exists(path))
        return false;
    // fromLocalFile takes the text as a plain path, so a "#" or "%" in a file name stays part of
    // the name.
    Navigate(QUrl::fromLocalFile(path));
    return true;
}

// The engine can drop a load started while the blank page that clears the
// old one is still on its way: that page then stays. Such a load waits.
void MainWindow::Navigate(const QUrl &url)
{
    // Only one address is held, so the latest call wins.
    if (m_clearing)
        m_afterClear = url;
    else
        m_view->load(url);
}

void MainWindow::PutCookies(const QString &cookieText)
{
    QWebEngineCookieStore *store = m_profile->cookieStore();
    for (const QNetworkCookie &cookie : PageCookies::Parse(cookieText, PageCookies::LoginDomain()))
        store->setCookie(cookie);
}

void MainWindow::PollPreview()
{
    if (!m_preview)
        return;
    QString address;
    QString message;
    bool generating = false;
    // Until there is a result for the current pick code the timer simply keeps running.
    if (!m_preview->GetResult(m_pickCode, &address, &message, &generating))
        return;
    if (!address.isEmpty()) {
        LoadUrl(address);
        StopTimer(&m_previewTimer);
    } else if (!message.isEmpty() && message != m_lastMessage) {
        // The poll runs five times a second, so a message pops up only when it differs from the
        // last. Polling goes on after it; only an address ends it.
        ShowMessage(message, generating ? 0 : 1);
        m_lastMessage = message;
    }
}

void MainWindow::CheckLocalFile()
{
    if (LoadUrl(m_url)) {
        StopTimer(&m_localFileTimer);
    } else if (m_lastMessage != kLocalFileWait) {
        // The first miss shows the toast, and later ones stay silent while the timer goes on
        // looking.
        ShowMessage(kLocalFileWait, 0);
        m_lastMessage = kLocalFileWait;
    }
}

void MainWindow::onLoadStarted()
{
    QMap<QString, QString> login;
    QString userId;
    CLoginData::GetInstance()->GetLoginData(&login, &userId);
    QWebEngineProfile *profile = m_profile;
    profile->setHttpUserAgent(m_pageUserAgent);
    QWebEngineCookieStore *store = profile->cookieStore();
    // This slot runs at every load start; the unique connection keeps a cookie from being reported
    // once more for each page loaded.
    connect(store,
            &QWebEngineCookieStore::cookieAdded,
            this,
            &MainWindow::onCookieAdded,
            Qt::UniqueConnection);
    connect(store,
            &QWebEngineCookieStore::cookieRemoved,
            this,
            &MainWindow::onCookieRemoved,
            Qt::UniqueConnection);
    PutCookies(login.value(QStringLiteral("cookie")));
    PageScript::InjectPageScripts(profile);
}

void MainWindow::onLoadFinished(bool ok)
{
    Q_UNUSED(ok)
    if (m_clearing && m_view->url().scheme() == QLatin1String("about")) {
        // The flag falls before the held address is loaded, so that page's own finish takes the
        // normal path below. exchange empties the member as well, and the blank page never reaches
        // the report script.
        m_clearing = false;
        if (!m_afterClear.isEmpty())
            m_view->load(std::exchange(m_afterClear, QUrl()));
        return;
    }
    // The main client has made the data safe inside this string literal.
    if (!m_pageData.isEmpty() && m_recordUrl.contains(kReportPage))
        m_view->page()->runJavaScript(QStringLiteral("getListData(\"%1\"); ").arg(m_pageData));
}

} // namespace docviewer
