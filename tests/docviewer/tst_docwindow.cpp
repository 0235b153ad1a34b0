#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/shell/CompanionChannel.h"
#include "client/shell/CompanionHub.h"
#include "docviewer/MainWindow.h"
#include "docviewer/MyMainWindow.h"
#include "docviewer/MyWebEngineView.h"
#include "testing/docviewer/DocTestMain.h"
#include "testing/docviewer/FakeDocService.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/fakeservice/FakeDocumentRoutes.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TransferEngineFixture.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

using namespace docviewer;

namespace {
// A host outside vyn.example, for the tests that its cookies and its script calls stay out of the
// replies.
const QString kForeign = QStringLiteral("files.other.example");
// A download list with a single entry: %1 is the name, %2 the pick code.
const QString kDownloadList = QStringLiteral(R"({"list":[{"n":"%1","pc":"%2","is_dir":0}]})");

// The page does the encoding when the script runs. The text stands between single quotes
// unescaped, so it must hold no single quote, backslash or line break; the double quotes of the
// JSON list are fine.
QString Js(const QString &text)
{
    return QStringLiteral("encodeURIComponent('%1')").arg(text);
}

void Page(FakeService &service, const QString &label, const QByteArray &path, const QString &body)
{
    // The body is captured by value, since the route is served long after this call has returned.
    service.AddRoute(
        QStringLiteral("GET"),
        label,
        path,
        [body](const FakeRequest &, FakeReply &reply) {
            reply.contentType = "text/html; charset=utf-8";
            reply.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "</head><body>%1</body></html>")
                             .arg(body)
                             .toUtf8();
        },
        FakeService::Access::Open);
}

void WritePdf(const QString &path)
{
    QPdfWriter writer(path);
    // Declared after the writer and so destroyed before it: the painting has ended when the writer
    // closes, and the file is complete once the function returns.
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("本地文件"));
}
} // namespace

class TestDocWindow : public QObject
{
    Q_OBJECT

private:
    FakeDocService *m_fake = nullptr;
    MainLockHolder *m_lock = nullptr;
    MainWindow *m_window = nullptr;
    // Null after saveAsEndsWithTheFile, which gives the channel to a hub.
    FakeMain *m_main = nullptr;
    QSignalSpy *m_messages = nullptr;
    qint64 m_doc = 0;
    qint64 m_video = 0;

    // Builds the record the main client would send. The file id is the pick code without its first
    // two characters, so "pc1" gives "1". Without a pick code the id and the name stay empty too,
    // and only the address tells the viewer what to show.
    DocViewerInfo Record(const QString &pickCode, const QString &url = QString()) const
    {
        DocViewerInfo record;
        record.userId = QString::number(FakeDocService::kUserId);
        record.cookie = m_fake->CookieText();
        record.fileId = pickCode.isEmpty() ? QString() : pickCode.mid(2);
        record.pickCode = pickCode;
        record.fileName = pickCode.isEmpty() ? QString() : QStringLiteral("计划书.txt");
        record.url = url;
        record.clientVersion = QStringLiteral("36.0.0");
        return record;
    }

    QString Url() const { return m_window->WebView()->url().toString(); }

    // A page counts as shown once its script has set its title.
    void WaitForPage(const QString &url, const QString &title)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(
            Url() == url && m_window->WebView()->title() == title,
            qPrintable(Url() + QLatin1Char(' ') + m_window->WebView()->title()),
            30000);
    }

    // Goes straight to an address: the record carries no pick code, so no preview is asked for.
    void Open(const QString &url, const QString &title)
    {
        m_main->SendDocument(Record(QString(), url));
        WaitForPage(url, title);
    }

    // Sends a pick code without an address, so the viewer has to get the preview address from the
    // service first.
    void OpenPreview()
    {
        const QString preview = QStringLiteral("http://www.vyn.example/document/preview?pickcode=")
                                + m_fake->PickCode(m_doc);
        // Already on the preview, so no record is sent. Tests can call this first whatever page
        // the one before left, but only a call that really navigates brings new requests and
        // toasts.
        if (Url() == preview)
            return;
        m_main->SendDocument(Record(m_fake->PickCode(m_doc)));
        WaitForPage(preview, QStringLiteral("计划书.txt - 文档预览"));
    }

    void RunScript(const QString &script) { m_window->WebView()->page()->runJavaScript(script); }

    // Waits for the next reply and returns it.
    SubAppInfo NextReply(int before)
    {
        // QTRY_VERIFY leaves its function with a plain return, which does not compile in one that
        // returns a value, hence the lambda. After a time-out the test is already marked as
        // failed, and value() below gives an empty reply instead of reading past the end.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(m_main->Replies().size() > before, 30000);
        }();
        return m_main->Replies().value(before);
    }

    // A service page's download call: once it arrives, everything sent before it has.
    void Barrier(const QString &pickCode)
    {
        OpenPreview();
        // Counted after the preview has opened, so replies that arrived during the navigation are
        // not seen here. A test that must rule those out takes its own count before the page
        // loads.
        const int before = m_main->Replies().size();
        RunScript(QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                                 " c.objects.JsInterface.DownloadTask(%1); });")
                      .arg(Js(kDownloadList.arg(QStringLiteral("barrier"), pickCode))));
        const SubAppInfo reply = NextReply(before);
        // Replies keep their order, so a call still under way from an earlier page would take this
        // place and show a different pick code.
        QCOMPARE(reply.tasks.value(0).pickCode, pickCode);
        QCOMPARE(m_main->Replies().size(), before + 1);
    }

    // Counts the popups that still exist, shown or hidden; it drops to 0 only when they are
    // deleted.
    int Popups() const { return m_window->findChildren<MyMainWindow *>().size(); }

private slots:
    void initTestCase()
    {
        m_fake = new FakeDocService;
        QVERIFY(m_fake->IsRunning());
        // The service says "generating" twice before it gives the address, which
        // previewLoadsWithTheLogin needs for its toast.
        m_doc = m_fake->AddFile(QStringLiteral("计划书.txt"),
                                "第一章 总则\n本计划说明年度目标。",
                                {{"preview_polls", 2}});
        m_video = m_fake->AddFile(QStringLiteral("片段.mp4"), "mp4");
        // The title is set after the cookie, so waiting for "set" means the cookie is in place.
        Page(m_fake->Service(),
             kForeign,
             "/cookie",
             "<script>document.cookie='foreign=1';document.title='set';</script>");
        // Tries every way out a page has: both calls on the channel object, the download cookie
        // and a window on the play address. The title comes last, so "called" means all of them
        // have been tried.
        Page(m_fake->Service(),
             kForeign,
             "/bridge",
             QStringLiteral("<script>new QWebChannel(qt.webChannelTransport, function (c) {"
                            " c.objects.JsInterface.DownloadTask(%1);"
                            " c.objects.JsInterface.UploadTask('x');"
                            " document.cookie = 'download=' + %2;"
                            " window.open('http://vynplay.example/?pickcode=evil');"
                            " document.title = 'called'; });</script>")
                 .arg(Js(kDownloadList.arg(QStringLiteral("evil"), QStringLiteral("pcEvil"))),
                      Js(kDownloadList.arg(QStringLiteral("evil2"), QStringLiteral("pcEvil2")))));
        // Without qt there is no transport for a web channel, so browserInterface has to pass the
        // download on another way.
        Page(m_fake->Service(),
             QStringLiteral("www"),
             "/noqt",
             QStringLiteral("<script>qt = undefined; browserInterface.CreateDownloadTask(%1);"
                            "document.title = 'asked';</script>")
                 .arg(Js(
                     kDownloadList.arg(QStringLiteral("cookie.txt"), QStringLiteral("pcCookie")))));
        // The lock stands for a running main client, so it is held before the window exists. The
        // spy is attached before show(), so that a message shown early is not missed.
        m_lock = new MainLockHolder;
        QVERIFY(m_lock->Hold());
        m_window = new MainWindow;
        m_messages = new QSignalSpy(m_window, &MainWindow::messageShown);
        m_window->show();
        m_main = new FakeMain(CompanionProgram::DocViewer);
        m_main->Connect();
        QTRY_VERIFY(m_main->IsConnected());
    }

    void cleanupTestCase()
    {
        // The window goes before the lock and the service it depends on. The spy goes before the
        // window it watches. m_main may be null by now, which delete accepts.
        delete m_main;
        delete m_messages;
        delete m_window;
        delete m_lock;
        delete m_fake;
    }

    void previewLoadsWithTheLogin()
    {
        // This must be the first test: OpenPreview really navigates here, and the single history
        // entry checked at the end holds only while no other page has been opened.
        m_messages->clear();
        OpenPreview();
        // The service answered "generating" twice: one toast.
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->at(0).at(0).toString(), FakeDocumentRoutes::GeneratingMessage());
        QCOMPARE(m_messages->at(0).at(1).toInt(), 0);
        const QList<FakeRequest> pages
            = m_fake->RequestsTo(QStringLiteral("www"), "/document/preview");
        QVERIFY(!pages.isEmpty());
        // The very first page request already carries the user, so the login cookie from the
        // record was set before the page was loaded, not after.
        QCOMPARE(pages.first().userId, FakeDocService::kUserId);
        QVERIFY(pages.first().Header("User-Agent").endsWith("AppleWebKit VynDesktop/2.0.10.2"));
        QCOMPARE(m_window->History().Entries().size(), 1);
    }

    void pageDownloadCall()
    {
        OpenPreview();
        // The count is taken before the script runs; the reply at that index is then the one this
        // call caused.
        const int before = m_main->Replies().size();
        m_messages->clear();
        RunScript(QStringLiteral("download()"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, qint32(CMD_DOWNLOAD));
        QCOMPARE(reply.taskCount, 1);
        QCOMPARE(reply.tasks.value(0).text, QStringLiteral("计划书.txt"));
        QCOMPARE(reply.tasks.value(0).pickCode, m_fake->PickCode(m_doc));
        // Nothing fixes whether the toast or the reply comes first, so the toast is waited for as
        // well.
        QTRY_COMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->at(0).at(0).toString(), QStringLiteral("已经添加到下载列表"));
    }

    void pageWithoutChannelUsesTheCookie()
    {
        const int before = m_main->Replies().size();
        Open(QStringLiteral("http://www.vyn.example/noqt"), QStringLiteral("asked"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, qint32(CMD_DOWNLOAD));
        QCOMPARE(reply.tasks.value(0).pickCode, QStringLiteral("pcCookie"));
        // Moves on to the preview and sends one more download; a repeat of the cookie's download
        // arriving from then on would show up as an extra reply.
        Barrier(QStringLiteral("pcAfterCookie"));
    }

    void playLinkInNewWindow()
    {
        OpenPreview();
        const int before = m_main->Replies().size();
        RunScript(QStringLiteral("document.getElementById('play').click()"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, qint32(CMD_PLAY));
        QCOMPARE(reply.textB, m_fake->PickCode(m_video));
        // The link opens a new window, so a popup may exist at this point, but the user must not
        // see it. It is then expected to be deleted.
        for (MyMainWindow *popup : m_window->findChildren<MyMainWindow *>())
            QVERIFY(!popup->isVisible());
        QTRY_COMPARE(Popups(), 0);
        // The pick code is taken from the link itself: the play host is never asked for a page.
        for (const FakeRequest &request : m_fake->Service().Requests())
            QVERIFY(!request.host.contains(QLatin1String("vynplay")));
    }

    void downloadLinkInNewWindow()
    {
        // Plants a cookie of another host first. Without it, the check below that no foreign
        // cookie is handed over would pass even if all cookies were sent.
        Open(QStringLiteral("http://files.other.example/cookie"), QStringLiteral("set"));
        OpenPreview();
        const int before = m_main->Replies().size();
        RunScript(QStringLiteral("document.getElementById('save').click()"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, qint32(CMD_DOWNLOAD_URL));
        const QString address = QStringLiteral("http://www.vyn.example/document/download?pickcode=")
                                + m_fake->PickCode(m_doc);
        // The text is the address, the separator "!@@@!" and then the cookies. The separator has
        // five characters, hence the 5 added to the address length when the cookies are cut out.
        QVERIFY2(reply.textB.startsWith(address + QStringLiteral("!@@@!")),
                 qPrintable(reply.textB));
        const QString cookies = reply.textB.mid(address.size() + 5);
        QVERIFY2(cookies.contains(QStringLiteral("SEID=")), qPrintable(cookies));
        QVERIFY2(!cookies.contains(QStringLiteral("foreign")), qPrintable(cookies));
        // The size is the engine's: -1 while it does not know it yet.
        QVERIFY2(QRegularExpression(QStringLiteral("^计划书\\.txt!@@@!-?\\d+$"))
                     .match(reply.tasks.value(0).text)
                     .hasMatch(),
                 qPrintable(reply.tasks.value(0).text));
        QTRY_COMPARE(Popups(), 0);
    }

    void foreignPageReachesNothing()
    {
        // That nothing arrives cannot be waited for, so the barrier's own download marks the end.
        // Counting from before the page loads, 3 replies must become exactly 4; a call let through
        // from the foreign page would make it 5.
        const int before = m_main->Replies().size();
        Open(QStringLiteral("http://files.other.example/bridge"), QStringLiteral("called"));
        Barrier(QStringLiteral("pcAfterForeign"));
        QCOMPARE(m_main->Replies().size(), before + 1);
        QTRY_COMPARE(Popups(), 0);
    }

    void rendererCrashReloads()
    {
        OpenPreview();
        // A reload keeps the address, so a further request for the page is the sign to look for.
        const int loads = m_fake->RequestsTo(QStringLiteral("www"), "/document/preview").size();
        const qint64 pid = m_window->WebView()->page()->renderProcessPid();
        // The engine gives 0 when there is no renderer process, and kill() with 0 would signal the
        // test's whole process group.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_fake->RequestsTo(QStringLiteral("www"), "/document/preview").size() > loads, 20000);
    }

    void loadUrl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("web address with .pdf") << "web";
        QTest::newRow("local PDF that appears later") << "later";
        QTest::newRow("missing local PDF") << "missing";
    }
    void loadUrl()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报告.pdf"));
        m_messages->clear();
        if (kind == QLatin1String("web")) {
            const QString url = QStringLiteral("http://www.vyn.example/document/pdf/%1.pdf")
                                    .arg(m_fake->PickCode(m_doc));
            // The address is loaded right behind the blank page that clears
            // the old one: it must still be the page the view ends on.
            QList<QUrl> finished;
            // Ends the connection when this case returns. It is declared after the list, so it is
            // destroyed first and the lambda cannot write to a list that is gone.
            QObject context;
            connect(m_window->WebView(), &QWebEngineView::loadFinished, &context, [&] {
                finished << m_window->WebView()->url();
            });
            // The record has both a pick code and an address, and the address is what gets loaded.
            m_main->SendDocument(Record(QStringLiteral("pc1"), url));
            const QByteArray pdfPath = QUrl(url).path().toUtf8();
            QTRY_VERIFY_WITH_TIMEOUT(!m_fake->RequestsTo(QStringLiteral("www"), pdfPath).isEmpty(),
                                     20000);
            // The request alone does not show that the page stayed, since a load can be replaced
            // after it was sent. A finished load with this address does.
            QTRY_VERIFY_WITH_TIMEOUT(finished.contains(QUrl(url)), 20000);
            // The ending .pdf alone must not start the waiting for a file: a web address gives no
            // "generating" toast.
            QCOMPARE(m_messages->count(), 0);
            return;
        }
        // The directory is new and empty, so the file is missing in both remaining cases when the
        // record arrives.
        m_main->SendDocument(Record(QStringLiteral("pc%1").arg(kind), path));
        QTRY_COMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->at(0).at(0).toString(), QStringLiteral("正在生成预览..."));
        if (kind == QLatin1String("later")) {
            // Written only after the toast was seen, so the viewer has already found the file
            // missing and must notice it by looking again.
            WritePdf(path);
            QTRY_COMPARE_WITH_TIMEOUT(m_window->WebView()->url(), QUrl::fromLocalFile(path), 20000);
        } else {
            // Polling goes on without another toast; a file that appears is still shown.
            QVERIFY(m_window->WebView()->url() != QUrl::fromLocalFile(path));
        }
        QCOMPARE(m_messages->count(), 1);
    }

    // 另存为 on a text preview with the main client on the channel: the
    // viewer hands the file over before it knows its size, and the file
    // still ends in the download folder with its bytes, once, under its name.
    void saveAsEndsWithTheFile()
    {
        // Declared first so that the folder outlives the engine and the hub that write into it.
        QTemporaryDir folder;
        SettingManager *settings = SettingManager::GetInstance();
        // The folder is set before the stores are loaded and the engine starts. The last used path
        // is switched off so that it cannot take the place of this one.
        settings->SetDownloadPath(folder.path());
        settings->SetUseLastDownloadPath(false);
        TransferEngineFixture::LoadStores();
        TransferEngineFixture::RunningDownloads engine;
        OpenPreview();
        // The main client's hub in place of the stand-in.
        delete m_main;
        m_main = nullptr;
        CompanionHub::Timing timing;
        // One hour, far beyond the test's length: the hub's own timers stay out of the way and the
        // test makes the checks itself.
        timing.companionCheckMs = 3600000;
        timing.companionUploadMs = 3600000;
        CompanionHub hub(timing, nullptr);
        // The comma makes each retry run a check first and then read the state; reading alone
        // would wait for a timer that is an hour away.
        QTRY_VERIFY_WITH_TIMEOUT(
            (hub.CheckCompanionChannels(), hub.DocViewerChannel()->isConnected()), 30000);
        m_messages->clear();
        RunScript(QStringLiteral("document.getElementById('save').click()"));
        const auto tasks = [] {
            QList<TransferFileInfo> all;
            DataCenter::GetInstance()->GetAllTasks(false, &all);
            return all;
        };
        // The list is read anew on each retry, and the test for an empty list comes first because
        // first() needs an entry.
        QTRY_VERIFY_WITH_TIMEOUT(
            !tasks().isEmpty() && tasks().first().status == TASK_STATUS_FILE_FINISHED, 30000);
        QCOMPARE(tasks().size(), 1);
        const QString name = QStringLiteral("计划书.txt");
        QCOMPARE(tasks().first().name, name);
        // Hidden files are listed too, so a partial or temporary file left behind would fail the
        // comparison.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(TestFiles::Read(folder.filePath(name)),
                 QByteArray("第一章 总则\n本计划说明年度目标。"));
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->at(0).at(0).toString(), QStringLiteral("已经添加到下载列表"));
    }
};

VYN_DOC_TEST_MAIN(TestDocWindow)
#include "tst_docwindow.moc"
