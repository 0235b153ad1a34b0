// Gallery entries of the document viewer: a preview page of the gallery's fake
// service, the toast while the service still produces a preview, and a page of
// the website as the fake service answers it.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/shell/WebPages.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/LockFiles.h"
#include "common/widgets/CTipWindow.h"
#include "docviewer/MainWindow.h"
#include "docviewer/MyWebEngineView.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>

namespace {
struct Sample
{
    QString cookie;
    QString pickCode;
    QString name;
};

// The account's login, made once.
QString Cookie()
{
    static const QString cookie = [] {
        FakeService &service = GalleryService::Api().Service();
        return QString::fromLatin1(
            service.Edit([](FakeState &state) { return state.SignIn(FakeApi::kUserId); })
                .CookieText());
    }();
    return cookie;
}

// The account's sample documents.
Sample Document(bool ready)
{
    const QString cookie = Cookie();
    const QByteArray text = "项目周报\n\n一、本周完成：文档预览、脚本桥与弹出窗口。\n"
                            "二、下周计划：与主程序联调，补充测试。\n三、风险：无。\n";
    const QString name = ready ? QStringLiteral("项目周报.txt") : QStringLiteral("设计说明.txt");
    const qint64 id = GalleryService::Api().AddFile(
        name,
        text,
        0,
        ready ? QVariantMap() : QVariantMap{{QStringLiteral("preview_polls"), 1000000}});
    return {cookie, GalleryService::Api().PickCode(id), name};
}

void PumpUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

docviewer::MainWindow *NewWindow()
{
    // The viewer closes once the main client is gone; here the gallery stands in for it.
    static QLockFile *mainLock = [] {
        auto *lock = new QLockFile(LockFilePath(QStringLiteral("Vyn"), AppIds::kMain));
        lock->tryLock(0);
        return lock;
    }();
    Q_UNUSED(mainLock)
    qputenv("QT_QUICK_BACKEND", "software");
    auto *window = new docviewer::MainWindow;
    window->show();
    return window;
}

QWidget *Viewer(bool ready)
{
    const Sample sample = Document(ready);
    docviewer::MainWindow *window = NewWindow();
    DocViewerInfo record;
    record.userId = QString::number(FakeApi::kUserId);
    record.cookie = sample.cookie;
    record.fileId = sample.pickCode.mid(2);
    record.pickCode = sample.pickCode;
    record.fileName = sample.name;
    record.clientVersion = QStringLiteral("36.0.0");
    bool loaded = false;
    QObject::connect(window->WebView(), &QWebEngineView::loadFinished, window, [&](bool) {
        loaded = window->WebView()->url().path() == QLatin1String("/document/preview");
    });
    window->onReadyRead(record.Encode());
    if (ready)
        PumpUntil([&] { return loaded; }, 30000);
    else
        PumpUntil([&] { return window->Toast()->isVisible(); }, 30000);
    // The engine draws its first frame after the load.
    PumpUntil([] { return false; }, 500);
    return window;
}

// The navigator's 最近浏览, as the main client hands it to the viewer.
QWidget *WebPageViewer()
{
    docviewer::MainWindow *window = NewWindow();
    DocViewerInfo record;
    record.userId = QString::number(FakeApi::kUserId);
    record.cookie = Cookie();
    record.url = WebPageUrl(WebPage::Recently);
    record.clientVersion = QStringLiteral("36.0.0");
    window->onReadyRead(record.Encode());
    PumpUntil([window] { return window->WebView()->title() == QStringLiteral("最近浏览"); }, 30000);
    // The engine draws its first frame after the load.
    PumpUntil([] { return false; }, 500);
    return window;
}

VYN_GALLERY(
    "docviewer_window", [] { return Viewer(true); }, Gallery::Program::DocViewer);
VYN_GALLERY(
    "docviewer_generating", [] { return Viewer(false); }, Gallery::Program::DocViewer);
VYN_GALLERY(
    "docviewer_web_page", [] { return WebPageViewer(); }, Gallery::Program::DocViewer);
} // namespace
