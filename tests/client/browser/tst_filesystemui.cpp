// The files page offscreen against the fake service, with the file-system
// thread loading what the page asks for: view modes, the empty prompt, the
// layout, navigation and the history, search, filter, sorting and keys.
#include "client/browser/CColumWidget.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderPickerPage.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/ShortcutInfo.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QThread>

using namespace FileViewFixture;
using namespace FilesPageFixture;

namespace {
// An upper bound in milliseconds; the polling macros go on as soon as their condition holds.
const int kWait = 20000;
// The browser's owners in the tables.
const int kMainPage = 1;

// The first label of the toast that has text, or an empty string when none has. It reads the
// labels whether or not the toast is visible at that moment.
QString ToastText(FolderBrowser &page)
{
    const QList<QLabel *> labels
        = page.findChild<CTipWindow *>(QStringLiteral("toast"))->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// The four column headings from left to right; an empty string is a heading the view mode leaves
// blank.
QStringList Titles(FolderBrowser &page)
{
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        titles.append(page.GetTitle(i)->GetTitle());
    return titles;
}
} // namespace

// Each test gets its own service and listing worker and builds one page on a host widget. A call
// on the page changes the current request at once, so ModelRequest() is compared right after it.
// What a view shows arrives later through the worker and has to be waited for, mostly with
// Shows().
class TestFileSystemUI : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Talks to m_api, so it has to be destroyed before the service.
    std::unique_ptr<Worker> m_worker;
    // Parent and owner of the page under test; resetting it deletes the page and its browser.
    std::unique_ptr<QWidget> m_host;
    // Borrowed from the page inside m_host, never deleted here.
    FolderBrowser *m_page = nullptr;

    // Makes the host larger than the wanted page: 235 pixels go to the left, 62 above and 2 are
    // left below. The reference stays valid until m_host is replaced or reset, so a test calls
    // this once.
    FileSystemUI &Page(QSize size = QSize(1000, 700))
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(size.width() + 235, size.height() + 64);
        auto *page = new FileSystemUI(m_host.get());
        // The page takes its size from the host, which therefore has to be resized first.
        page->UpdateLayout();
        Show(page->GetBrowser());
        return *page;
    }

    // The browser as the cloud folder picker holds it.
    FolderBrowser &Picker()
    {
        // The picker page itself stays with the host; callers get its browser, the part it shares
        // with the main page.
        m_host = std::make_unique<QWidget>();
        m_host->resize(1004, 704);
        auto *page = new FolderPickerPage(
            m_host.get(), std::make_unique<CloudFolderSource>(), true, QStringList());
        page->UpdateLayout();
        Show(page->GetBrowser());
        return *page->GetBrowser();
    }

    // Owner 1 gives the main page, any other value the picker.
    FolderBrowser &Browser(int owner)
    {
        if (owner == kMainPage)
            return *Page().GetBrowser();
        return Picker();
    }

    // The host is shown and not just the browser, because isVisible() is true for a child only
    // when its ancestors are shown too.
    void Show(FolderBrowser *page)
    {
        m_page = page;
        m_host->show();
    }

    // Adds a folder to the service and returns its id as text. A child name ending in a slash
    // becomes a subfolder without the slash, others become files: {"a/", "b.txt"} gives folder "a"
    // and file "b.txt". Tests call it before making the page, so the first listing already has the
    // folder.
    QString Folder(const QString &name, const QStringList &children, const QString &parent = "0")
    {
        const qint64 id = m_api->AddFolder(name, parent.toLongLong());
        for (const QString &child : children) {
            if (child.endsWith(QLatin1Char('/')))
                m_api->AddFolder(child.chopped(1), id);
            else
                m_api->AddFile(child, "x", id);
        }
        return QString::number(id);
    }

    // Waits until the page's list shows the folder with its first page.
    static bool Shows(CFileView *view, const QString &cid)
    {
        // A null view counts as not showing yet, so this can be polled while the current view
        // changes. The timer check keeps a test from reading the entries while the view still
        // waits for a load.
        return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
               && !view->IsLoadTimerRunningForTest();
    }

    // A new listing worker whose first listing, the root's, the fake
    // service holds until the test releases it.
    bool HoldRootListing()
    {
        // The old worker has to be gone before the fault is set, or it could use up the single
        // hold. Clearing the cached folders makes the new worker ask for the root again, as the
        // current request is still the root's from init().
        m_worker.reset();
        Center()->ClearDirNodes();
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QStringLiteral("webapi"),
                                  "/pc/ufile/files",
                                  FakeFault::HoldAfter(0).Times(1));
        m_worker = std::make_unique<Worker>();
        // Each test has a new service, so the count starts at 0 and 1 means the root's listing.
        // False means it was not held in time.
        return QTest::qWaitFor([this] { return m_api->Service().HeldCount() == 1; }, kWait);
    }

    int OrderRequests() const
    {
        return m_api->RequestsTo(QStringLiteral("POST"), "/pc/ufile/order").size();
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
    }

    // The shared state is set before the worker is made, because the worker begins at once with
    // the request it finds there. VIP is off by default; tests that depend on it turn it on.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        Center()->SetHiddenState(QStringLiteral("0"), 0);
        Center()->SetShortcuts({});
        SetVip(false);
        m_worker = std::make_unique<Worker>();
    }

    // Taken down from the user of a thing to the thing used: the page first, then the worker, and
    // last the service the worker talks to.
    void cleanup()
    {
        m_host.reset();
        m_page = nullptr;
        m_worker.reset();
        m_api.reset();
    }

    // Modes are 1 for the list, 2 for thumbnails and 3 for columns. Thumbnails use the same list
    // view as mode 1 with layout 1 instead of 0. The layout is not checked for columns, where the
    // list is hidden.
    void changeViewAppliesEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<bool>("columnsShown");
        QTest::addColumn<int>("listLayout");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("list") << 1 << true << false << 0
                              << QStringList{"名称", "大小", "类型", "修改时间"};
        QTest::newRow("thumbnails") << 2 << true << false << 1 << QStringList{"名称", "", "", ""};
        QTest::newRow("columns") << 3 << false << true << 0 << QStringList{"名称", "", "", ""};
    }

    void changeViewAppliesEachMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, listShown);
        QFETCH(bool, columnsShown);
        QFETCH(int, listLayout);
        QFETCH(QStringList, titles);
        Folder(QStringLiteral("文档"), {});
        FileSystemUI &page = Page();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), "0"), kWait);
        // Switching to the mode already applied does nothing, so another one is applied first: 2
        // before mode 1, and 1 before modes 2 and 3.
        page.ChangeView(mode == 1 ? 2 : 1);
        page.ChangeView(mode);
        QCOMPARE(page.GetBrowser()->GetViewMode(), mode);
        QCOMPARE(page.GetBrowser()->GetListView()->isVisible(), listShown);
        QCOMPARE(page.GetBrowser()->GetColumnView()->isVisible(), columnsShown);
        if (listShown)
            QCOMPARE(page.GetBrowser()->GetListView()->GetViewMode(), listLayout);
        QCOMPARE(Titles(*page.GetBrowser()), titles);
        // The history keeps the view mode with the place, so the newest entry must carry the new
        // one.
        QCOMPARE(page.GetBrowser()
                     ->findChild<CNavigate *>(QStringLiteral("history"))
                     ->GetEntries()
                     .last()
                     .viewMode,
                 mode);
    }

    void changeViewToTheAppliedModeChangesNothing()
    {
        FileSystemUI &page = Page();
        page.ChangeView(2);
        // Changed behind the page's back: a second switch to 2 must not undo it.
        page.GetBrowser()->GetListView()->SetViewMode(0, 40, 40);
        page.GetBrowser()->GetTitle(1)->SetTitle(QStringLiteral("x"));
        const int entries = page.GetBrowser()
                                ->findChild<CNavigate *>(QStringLiteral("history"))
                                ->GetEntries()
                                .size();
        // Had the switch run again, the layout would be back at 1, the second title blank and the
        // history possibly longer.
        page.ChangeView(2);
        QCOMPARE(page.GetBrowser()->GetListView()->GetViewMode(), 0);
        QCOMPARE(page.GetBrowser()->GetTitle(1)->GetTitle(), QStringLiteral("x"));
        QCOMPARE(page.GetBrowser()
                     ->findChild<CNavigate *>(QStringLiteral("history"))
                     ->GetEntries()
                     .size(),
                 entries);
    }

    // Columns are laid out along a folder path, which search results do not have. Switching to
    // them therefore ends the search and goes back to the folder it was started in.
    void columnModeLeavesSearch()
    {
        SetVip(true);
        const QString folder = Folder(QStringLiteral("项目"), {"计划.txt"});
        FileSystemUI &page = Page();
        page.OpenDir(folder);
        page.Search(QStringLiteral("计划"));
        QCOMPARE(ModelRequest().cid, QStringLiteral("000_Vyn"));
        page.ChangeView(3);
        QCOMPARE(ModelRequest().cid, folder);
        // The button reads "退出搜索" during a search, so an empty text shows that the search state is
        // gone as well.
        QVERIFY(page.GetBrowser()->GetNewFolderButton()->text().isEmpty());
    }

    // On the main page an empty folder brings up the prompt in list and thumbnail mode. In column
    // mode only an empty root does, and the prompt then takes the place of the columns; an empty
    // folder stays visible as a column. The picker shows no prompt in either of its rows.
    void emptyPrompt_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("promptShown");
        QTest::addColumn<bool>("columnsShown");
        QTest::newRow("list, empty root") << 1 << 1 << "root" << true << false;
        QTest::newRow("list, empty folder") << 1 << 1 << "empty" << true << false;
        QTest::newRow("list, full folder") << 1 << 1 << "full" << false << false;
        QTest::newRow("thumbnails, empty folder") << 1 << 2 << "empty" << true << false;
        QTest::newRow("columns, empty root") << 1 << 3 << "root" << true << false;
        QTest::newRow("columns, empty folder") << 1 << 3 << "empty" << false << true;
        QTest::newRow("picker, empty folder") << 2 << 1 << "empty" << false << false;
        QTest::newRow("picker, empty root") << 2 << 1 << "root" << false << false;
    }

    void emptyPrompt()
    {
        QFETCH(int, owner);
        QFETCH(int, mode);
        QFETCH(QString, where);
        QFETCH(bool, promptShown);
        QFETCH(bool, columnsShown);
        QString cid = QStringLiteral("0");
        if (where != QStringLiteral("root")) {
            // The root then holds the folder and is not empty.
            cid = Folder(QStringLiteral("空的"),
                         where == QStringLiteral("full") ? QStringList{"a.txt"} : QStringList{});
        }
        // Made after the folder, so the root's first listing is the one the row describes.
        FolderBrowser &page = Browser(owner);
        page.ChangeView(mode);
        if (cid != QStringLiteral("0"))
            page.OpenDirById(mode, cid);
        // The current view is fetched anew on each try, because in column mode it can change while
        // the listing arrives.
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetCurrentView(), cid), kWait);
        QCOMPARE(page.GetEmptyPrompt()->isVisible(), promptShown);
        QCOMPARE(page.GetColumnView()->isVisible(), columnsShown);
        if (promptShown) {
            QCOMPARE(page.GetEmptyPrompt()->GetTextLabel()->text(), QStringLiteral("暂无文件"));
            // With nothing listed there is nothing to check, so the box is off.
            QVERIFY(!page.GetCheckBox()->isEnabled());
        }
    }

    // The root's listing reaches the drive after the list view looked for it
    // and before the columns do: the columns find the root empty at once,
    // and the prompt alone must show.
    void columnsOfAnEmptyRootListedMeanwhile()
    {
        QVERIFY(HoldRootListing());
        FileSystemUI &page = Page();
        // From here to the switch no event is handled: the worker thread stores the listing while
        // this thread merely sleeps, and the list view cannot react to it.
        m_api->Service().ReleaseHolds();
        // Without handling events, so that the list view cannot show it first.
        const QDeadlineTimer deadline(kWait);
        while (!Center()->IsDirPageLoaded(QStringLiteral("0"), 0) && !deadline.hasExpired())
            QThread::msleep(10);
        // Tells a loaded root from a loop that ended at its deadline.
        QVERIFY(Center()->IsDirPageLoaded(QStringLiteral("0"), 0));
        FolderBrowser &browser = *page.GetBrowser();
        browser.ChangeView(3);
        QVERIFY(browser.GetEmptyPrompt()->isVisible());
        QVERIFY(!browser.GetColumnView()->isVisible());
    }

    void rootListingAfterAnOpenLeavesTheFolderShown_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("list") << 1;
        QTest::newRow("thumbnails") << 2;
        QTest::newRow("columns") << 3;
    }

    // The root's listing comes only after a folder was opened by id: the
    // page must stay in the folder, whichever view shows it.
    void rootListingAfterAnOpenLeavesTheFolderShown()
    {
        QFETCH(int, mode);
        const QString cid = Folder(QStringLiteral("后到"), {"a.txt"});
        // Called before the page is made, so the list view finds no root listing when it first
        // looks for one.
        QVERIFY(HoldRootListing());
        FileSystemUI &page = Page();
        page.ChangeView(mode);
        page.OpenDirById(mode, cid);
        // Confirms the order this test depends on: the folder is open while the root's listing is
        // still held.
        QVERIFY(!Center()->IsDirPageLoaded(QStringLiteral("0"), 0));
        m_api->Service().ReleaseHolds();
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(QStringLiteral("0"), 0), kWait);
        CColumWidget *columns = page.GetBrowser()->GetColumnView();
        if (mode == 3) {
            // The columns are laid out from the root once it came, and the
            // column the folder was opened in still shows it.
            QTRY_VERIFY_WITH_TIMEOUT(
                columns->GetPath() == QStringList{"0"} && Shows(page.GetCurrentView(), cid), kWait);
            // The path has just the root in it, yet its first column goes on showing the opened
            // folder and remains the current view.
            QCOMPARE(page.GetCurrentView(), columns->GetColumns()[0]);
            QVERIFY(page.GetCurrentView()->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), cid), kWait);
            QVERIFY(!columns->isVisible());
        }
        // The count below cannot tell the two places apart, since the root also has exactly one
        // entry, the folder itself. The request's id and the id checked by Shows() do.
        QCOMPARE(ModelRequest().cid, cid);
        QCOMPARE(page.GetCurrentView()->GetEntriesForTest().size(), 1);
        QVERIFY(!page.GetBrowser()->GetEmptyPrompt()->isVisible());
    }

    // A filter of -1 stands for a search. Searches and type filters offer a button to leave them;
    // the starred view, filter 100, has none.
    void emptySearchAndFilterTexts_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("buttonShown");
        QTest::newRow("search") << -1 << "没有找到与搜索条件匹配的文件"
                                << "退出搜索" << true;
        QTest::newRow("pictures") << 2 << "暂无文件"
                                  << "退出筛选" << true;
        QTest::newRow("starred") << 100 << "暂无文件"
                                 << "" << false;
    }

    void emptySearchAndFilterTexts()
    {
        QFETCH(int, filter);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(bool, buttonShown);
        SetVip(true);
        // A file in the root keeps the prompt away at first, so the prompt seen later comes from
        // the search or filter. As a text file it matches neither the search nor the pictures
        // filter, and it has no star.
        m_api->AddFile(QStringLiteral("说明.txt"), "x");
        FileSystemUI &page = Page();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), "0"), kWait);
        QVERIFY(!page.GetBrowser()->GetEmptyPrompt()->isVisible());
        if (filter < 0)
            page.Search(QStringLiteral("不存在的名字"));
        else
            page.OnFilter(filter);
        // Results live under ids of their own: "000_Vyn" for a search and "555_Vyn" for a filter.
        const QString cid = filter < 0 ? QStringLiteral("000_Vyn") : QStringLiteral("555_Vyn");
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), cid), kWait);
        QVERIFY(page.GetBrowser()->GetEmptyPrompt()->isVisible());
        QCOMPARE(page.GetBrowser()->GetEmptyPrompt()->GetTextLabel()->text(), text);
        QVERIFY(page.GetBrowser()->GetEmptyPrompt()->GetSubTextLabel()->isHidden());
        // The new-folder button doubles as the leaving button, so its text and visibility tell the
        // state of the page.
        QCOMPARE(page.GetBrowser()->GetNewFolderButton()->text(), button);
        QCOMPARE(page.GetBrowser()->GetNewFolderButton()->isVisible(), buttonShown);
        QVERIFY(!page.GetBrowser()
                     ->findChild<CLabelButton *>(QStringLiteral("refreshButton"))
                     ->isEnabled());
    }

    void layoutWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1000") << 1000;
        QTest::newRow("845") << 845;
        QTest::newRow("1333") << 1333;
    }

    // The expected sizes follow from the page width. For 1000 the first title is (1000 - 110) / 3
    // = 296 after integer division, the shortcut bar 600 and the list 994. For 845 they are 245,
    // 445 and 839. The list begins at 135 and is 460 high, which leaves 5 of the 600 pixels below
    // it.
    void layoutWidths()
    {
        QFETCH(int, width);
        FileSystemUI &page = Page(QSize(width, 600));
        QCOMPARE(page.geometry(), QRect(235, 62, width, 600));
        QCOMPARE(page.GetBrowser()->GetTitle(0)->width(), (width - 110) / 3);
        QCOMPARE(
            page.GetBrowser()->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"))->width(),
            width - 400);
        QCOMPARE(page.GetBrowser()->GetListView()->geometry(), QRect(1, 135, width - 6, 460));
    }

    void pathClickMovesAndRecords()
    {
        const QString outer = Folder(QStringLiteral("外层"), {});
        const QString inner = Folder(QStringLiteral("内层"), {"b.txt"}, outer);
        FileSystemUI &page = Page();
        page.OpenDir(inner);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), inner), kWait);
        // Called directly in place of a click on the bar. The request changes at once, while the
        // list follows when the listing is there.
        page.GetBrowser()->OnPathClicked(outer);
        QCOMPARE(ModelRequest().cid, outer);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), outer), kWait);
        // A click in the path is a move like any other: it adds an entry to the history, here with
        // list mode 1, and so there is something to go back to.
        const FileListRequest last = page.GetBrowser()
                                         ->findChild<CNavigate *>(QStringLiteral("history"))
                                         ->GetEntries()
                                         .last();
        QCOMPARE(last.cid, outer);
        QCOMPARE(last.viewMode, 1);
        QVERIFY(page.GetBrowser()
                    ->findChild<CLabelButton *>(QStringLiteral("backButton"))
                    ->isEnabled());
        // The path bar follows the shown folder, its first entry named as the root.
        QTRY_VERIFY_WITH_TIMEOUT(
            !page.GetBrowser()
                    ->findChild<CPathNavigator *>(QStringLiteral("widgetPath"))
                    ->GetButtons()
                    .isEmpty()
                && page.GetBrowser()
                       ->findChild<CPathNavigator *>(QStringLiteral("widgetPath"))
                       ->GetButtons()
                       .first()
                       ->isVisible(),
            kWait);
    }

    // A change of view mode makes a history entry of its own. The entries end with first in mode
    // 1, first in mode 2, second in mode 2. Going back once gives first in mode 2, and going back
    // again gives the same folder in mode 1.
    void backAndForwardRestoreTheViewMode()
    {
        const QString first = Folder(QStringLiteral("一"), {"a.txt"});
        const QString second = Folder(QStringLiteral("二"), {"b.txt"});
        FileSystemUI &page = Page();
        page.OpenDir(first);
        page.ChangeView(2);
        page.OpenDir(second);
        page.GetBrowser()->GoBack();
        QCOMPARE(ModelRequest().cid, first);
        QCOMPARE(page.GetBrowser()->GetViewMode(), 2);
        page.GetBrowser()->GoBack();
        QCOMPARE(ModelRequest().cid, first);
        QCOMPARE(page.GetBrowser()->GetViewMode(), 1);
        // The list view itself has to return to layout 0, not just the mode number kept by the
        // browser.
        QCOMPARE(page.GetBrowser()->GetListView()->GetViewMode(), 0);
        QVERIFY(page.GetBrowser()
                    ->findChild<CLabelButton *>(QStringLiteral("forwardButton"))
                    ->isEnabled());
        // Two steps forward undo the two steps back and reach the newest entry, after which the
        // forward button is off.
        page.GetBrowser()->GoForward();
        page.GetBrowser()->GoForward();
        QCOMPARE(ModelRequest().cid, second);
        QCOMPARE(page.GetBrowser()->GetViewMode(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), second), kWait);
        QVERIFY(!page.GetBrowser()
                     ->findChild<CLabelButton *>(QStringLiteral("forwardButton"))
                     ->isEnabled());
    }

    // In the last row the search starts from a filter view. Its scope must be the folder below the
    // filter, so leaving it leads to the folder and not to the filter results.
    void leavingSearchReturnsToItsScope_data()
    {
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<bool>("throughFilter");
        QTest::newRow("from the root") << false << false;
        QTest::newRow("from a folder") << true << false;
        QTest::newRow("from a filter in a folder") << true << true;
    }

    void leavingSearchReturnsToItsScope()
    {
        QFETCH(bool, inFolder);
        QFETCH(bool, throughFilter);
        SetVip(true);
        const QString folder = Folder(QStringLiteral("资料"), {"报告.docx"});
        FileSystemUI &page = Page();
        if (inFolder)
            page.OpenDir(folder);
        if (throughFilter)
            page.OnFilter(1);
        page.Search(QStringLiteral("报告"));
        const QString scope = inFolder ? folder : QStringLiteral("0");
        QCOMPARE(ModelRequest().scopeId, scope);
        // Polled, because the button gets its text some time after the search call has returned.
        QTRY_COMPARE_WITH_TIMEOUT(
            page.GetBrowser()->GetNewFolderButton()->text(), QStringLiteral("退出搜索"), kWait);
        // The real button is clicked here, so the connection from the button to leaving the search
        // is tested too.
        QTest::mouseClick(page.GetBrowser()->GetNewFolderButton(), Qt::LeftButton);
        QCOMPARE(ModelRequest().cid, scope);
        QCOMPARE(ModelRequest().key, QString());
        // Leaving is recorded as a move, with the scope as the newest entry.
        QCOMPARE(page.GetBrowser()
                     ->findChild<CNavigate *>(QStringLiteral("history"))
                     ->GetEntries()
                     .last()
                     .cid,
                 scope);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), scope), kWait);
        QVERIFY(page.GetBrowser()->GetNewFolderButton()->text().isEmpty());
    }

    void refreshDuringSearchReloadsItsFolder()
    {
        SetVip(true);
        const QString folder = Folder(QStringLiteral("资料"), {"报告.docx"});
        FileSystemUI &page = Page();
        page.OpenDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), folder), kWait);
        page.Search(QStringLiteral("报告"));
        QTRY_COMPARE_WITH_TIMEOUT(
            page.GetBrowser()->GetNewFolderButton()->text(), QStringLiteral("退出搜索"), kWait);
        // Added on the service alone after the folder was listed. The page can show the file only
        // by asking again, not from its cached listing.
        m_api->AddFile(QStringLiteral("新增.txt"), "n", folder.toLongLong());
        page.RefreshView(true);
        // The refresh ends the search: it is the folder behind it that gets reloaded, and the
        // request points there as soon as the call returns.
        QCOMPARE(ModelRequest().cid, folder);
        QTRY_COMPARE_WITH_TIMEOUT(ShownNames(*page.GetBrowser()->GetListView()),
                                  (QStringList{"报告.docx", "新增.txt"}),
                                  kWait);
        QCOMPARE(ToastText(*page.GetBrowser()), QStringLiteral("刷新成功"));
    }

    void refreshingADeletedFolderOpensTheRoot()
    {
        const QString folder = Folder(QStringLiteral("将删除"), {"a.txt"});
        FileSystemUI &page = Page();
        page.OpenDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), folder), kWait);
        // Removed behind the client's back, which still has the folder's listing cached. The
        // refresh has to find out from the service that the folder is gone.
        m_api->Service().Edit([&](FakeState &state) {
            state.RemoveEntry(folder.toLongLong());
            return 0;
        });
        page.RefreshView(true);
        QCOMPARE(ModelRequest().cid, QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), "0"), kWait);
    }

    // A folder opens when it exists and is not hidden, or is hidden while hidden mode is on.
    // Otherwise the root is opened in its place.
    void openingByIdChecksTheFolder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("hiddenMode");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain folder") << "plain" << 0 << true;
        QTest::newRow("hidden folder, hidden mode off") << "hidden" << 0 << false;
        QTest::newRow("hidden folder, hidden mode on") << "hidden" << 1 << true;
        QTest::newRow("unknown id") << "unknown" << 0 << false;
    }

    void openingByIdChecksTheFolder()
    {
        QFETCH(QString, which);
        QFETCH(int, hiddenMode);
        QFETCH(bool, opens);
        QVariantMap fields;
        if (which == QStringLiteral("hidden"))
            fields.insert(QStringLiteral("isp"), 1);
        QString id = QString::number(m_api->AddFolder(QStringLiteral("目标"), 0, fields));
        // The folder is still added, but the id used is one that no folder was given.
        if (which == QStringLiteral("unknown"))
            id = QStringLiteral("987654");
        FileSystemUI &page = Page();
        Center()->SetHiddenState(QStringLiteral("0"), hiddenMode);
        page.OpenDirById(2, id);
        const QString expected = opens ? id : QStringLiteral("0");
        QCOMPARE(ModelRequest().cid, expected);
        // The requested mode 2 is applied even when the folder is refused, and the history records
        // the root with that mode.
        QCOMPARE(page.GetBrowser()->GetViewMode(), 2);
        QCOMPARE(page.GetBrowser()
                     ->findChild<CNavigate *>(QStringLiteral("history"))
                     ->GetEntries()
                     .last()
                     .cid,
                 expected);
        QCOMPARE(page.GetBrowser()
                     ->findChild<CNavigate *>(QStringLiteral("history"))
                     ->GetEntries()
                     .last()
                     .viewMode,
                 2);
    }

    // "F" stands for the id of the test's folder, which is not known until the test has created
    // it. An empty scope goes with a plain folder request, as scopes belong to searches and
    // filters.
    void searchAndFilterRequests_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("cid");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("filter");
        // The spaces around the text are cut off before it becomes the key.
        QTest::newRow("search in a folder") << "folder"
                                            << "search"
                                            << " 预算 "
                                            << "000_Vyn"
                                            << "F"
                                            << "预算" << 0;
        // A new search drops the filter, so the type is 0 again, but keeps the folder as its
        // scope.
        QTest::newRow("search from a filter view") << "filter"
                                                   << "search"
                                                   << "预算"
                                                   << "000_Vyn"
                                                   << "F"
                                                   << "预算" << 0;
        // Nothing is left after trimming, so this counts as leaving the search and leads back to
        // the folder.
        QTest::newRow("blank search leaves") << "search"
                                             << "search"
                                             << "   "
                                             << "F"
                                             << ""
                                             << "" << 0;
        // A label search is an ordinary search whose key is the label followed by a fixed marker.
        QTest::newRow("one-character label") << "root"
                                             << "label"
                                             << "7"
                                             << "000_Vyn"
                                             << "0"
                                             << "7#*&Lable!~#" << 0;
        // The opposite of searching from a filter: the key is kept, so the filter narrows the
        // search results.
        QTest::newRow("filter from a search") << "search"
                                              << "filter"
                                              << "4"
                                              << "555_Vyn"
                                              << "F"
                                              << "预算" << 4;
        QTest::newRow("starred") << "folder"
                                 << "filter"
                                 << "100"
                                 << "555_Vyn"
                                 << "F"
                                 << "" << 100;
        QTest::newRow("filter 0 leaves") << "filter"
                                         << "filter"
                                         << "0"
                                         << "F"
                                         << ""
                                         << "" << 0;
        // The request stays the folder's own and the user gets a toast instead.
        QTest::newRow("filter out of range") << "folder"
                                             << "filter"
                                             << "9"
                                             << "F"
                                             << ""
                                             << "" << 0;
    }

    void searchAndFilterRequests()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, argument);
        QFETCH(QString, cid);
        QFETCH(QString, scope);
        QFETCH(QString, key);
        QFETCH(int, filter);
        SetVip(true);
        const QString folder = Folder(QStringLiteral("财务"), {"预算.xlsx"});
        const auto resolve = [&](QString text) {
            return text == QStringLiteral("F") ? folder : text;
        };
        FileSystemUI &page = Page();
        // Filter and search rows also open the folder first, so that their scope is "F" and not
        // the root.
        if (start != QStringLiteral("root"))
            page.OpenDir(folder);
        if (start == QStringLiteral("filter"))
            page.OnFilter(2);
        if (start == QStringLiteral("search"))
            page.Search(QStringLiteral("预算"));
        if (action == QStringLiteral("search"))
            page.Search(argument);
        else if (action == QStringLiteral("label"))
            page.SearchLabel(argument);
        else
            page.OnFilter(argument.toInt());
        const FileListRequest request = ModelRequest();
        QCOMPARE(request.cid, resolve(cid));
        QCOMPARE(request.scopeId, resolve(scope));
        QCOMPARE(request.key, key);
        QCOMPARE(request.filterType, filter);
        QCOMPARE(request.viewMode, 1);
        // The value 9 occurs only in the row with the filter out of range.
        if (argument == QStringLiteral("9"))
            QCOMPARE(ToastText(*page.GetBrowser()), QStringLiteral("请输入搜索关键字"));
    }

    // Without VIP a search needs at least two characters; with it one is enough.
    void shortSearchNeedsVip_data()
    {
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searches");
        QTest::newRow("one character without VIP") << false << "a" << false;
        QTest::newRow("two characters without VIP") << false << "ab" << true;
        QTest::newRow("one character with VIP") << true << "a" << true;
    }

    void shortSearchNeedsVip()
    {
        QFETCH(bool, vip);
        QFETCH(QString, text);
        QFETCH(bool, searches);
        SetVip(vip);
        FileSystemUI &page = Page();
        page.Search(text);
        // A refused search leaves the request as it was, still at the root.
        QCOMPARE(ModelRequest().cid == QStringLiteral("000_Vyn"), searches);
        if (!searches)
            QCOMPARE(ToastText(*page.GetBrowser()), QStringLiteral("搜索字符要不少于两个字符"));
    }

    // The counterpart of columnModeLeavesSearch(): of the two, the one asked for last wins. The
    // results are shown in list mode 1.
    void searchLeavesColumnMode()
    {
        SetVip(true);
        FileSystemUI &page = Page();
        page.ChangeView(3);
        page.Search(QStringLiteral("报告"));
        QCOMPARE(page.GetBrowser()->GetViewMode(), 1);
        QCOMPARE(ModelRequest().cid, QStringLiteral("000_Vyn"));
    }

    void sortingStoresTheOrderAndReloads()
    {
        // Added as b, a, c, so neither the order of adding nor an ascending sort could pass for
        // the descending order expected below.
        const QString folder = Folder(QStringLiteral("排序"), {"b.txt", "a.txt", "c.txt"});
        FileSystemUI &page = Page();
        page.OpenDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), folder), kWait);
        // Raises the title's signal by name, as a click on the heading would. State 0 means
        // descending and is sent as user_asc=0.
        QMetaObject::invokeMethod(page.GetBrowser()->GetTitle(0), "statechanged", Q_ARG(int, 0));
        // No wait is needed: the order has been sent by the time the signal call returns.
        const QList<FakeRequest> requests
            = m_api->RequestsTo(QStringLiteral("POST"), "/pc/ufile/order");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().plainBody,
                 QByteArray("file_id=") + folder.toLatin1()
                     + "&user_order=file_name&user_asc=0&fc_mix=0");
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), folder), kWait);
        QStringList order;
        for (const CNode *entry : page.GetBrowser()->GetListView()->GetEntriesForTest())
            order.append(entry->GetName());
        QCOMPARE(order, (QStringList{"c.txt", "b.txt", "a.txt"}));
        QCOMPARE(page.GetBrowser()->GetTitle(0)->GetState(), 0);
        // Sorting goes by one heading at a time; -1 marks a heading that is not in use.
        QCOMPARE(page.GetBrowser()->GetTitle(1)->GetState(), -1);
    }

    // A refresh deletes the cached thumbnails of a folder's files, whose names come from the
    // files' ids. An id that would lead out of the thumbnail folder must not cause a deletion.
    void refreshRemovesOnlyCheckedThumbnails()
    {
        // This folder is put straight into the client's data; the service knows nothing of it.
        LocalFolder folder(QStringLiteral("9001"));
        auto *safe = dynamic_cast<CFileNode *>(folder.AddFile(QStringLiteral("abc123"), "a.jpg"));
        auto *unsafe
            = dynamic_cast<CFileNode *>(folder.AddFile(QStringLiteral("../escape"), "b.jpg"));
        // dynamic_cast gives null for a node that is not a file, so both are checked before use.
        QVERIFY(safe && unsafe);
        safe->SetThumbUrl(QStringLiteral("http://thumb/a"));
        unsafe->SetThumbUrl(QStringLiteral("http://thumb/b"));
        folder.Put();
        const QString thumbs = SettingManager::GetInstance()->GetThumbPath();
        QDir().mkpath(thumbs);
        for (const QString &name : {QStringLiteral("abc123"), QStringLiteral("../escape")}) {
            // Opening for writing creates an empty file, which is enough to see whether it gets
            // deleted. It is closed at the end of the loop body.
            QFile file(QDir(thumbs).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FileSystemUI &page = Page();
        page.ReloadFolder(QStringLiteral("9001"), false);
        QVERIFY(!QFile::exists(QDir(thumbs).filePath(QStringLiteral("abc123"))));
        QVERIFY(QFile::exists(QDir(thumbs).filePath(QStringLiteral("../escape"))));
        // The page rightly leaves this file alone, so the test removes it, or it would stay behind
        // outside the thumbnail folder.
        QFile::remove(QDir(thumbs).filePath(QStringLiteral("../escape")));
    }

    // The sort order is stored per folder on the service, and a search result is no such folder,
    // so the heading must send nothing.
    void noSortDuringASearch()
    {
        SetVip(true);
        FileSystemUI &page = Page();
        page.Search(QStringLiteral("报告"));
        QMetaObject::invokeMethod(page.GetBrowser()->GetTitle(1), "statechanged", Q_ARG(int, 1));
        QCOMPARE(OrderRequests(), 0);
    }

    // The service's own reason is shown when the answer has one; without an error text the page
    // falls back to its general message.
    void refusedSortShowsTheReason()
    {
        FileSystemUI &page = Page();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), "0"), kWait);
        m_api->Answer(
            QStringLiteral("POST"), "/pc/ufile/order", Json("{'state':false,'error':'不能排序'}"));
        QMetaObject::invokeMethod(page.GetBrowser()->GetTitle(2), "statechanged", Q_ARG(int, 1));
        QCOMPARE(ToastText(*page.GetBrowser()), QStringLiteral("不能排序"));
        // Takes the place of the first answer, so the second attempt is refused without a reason.
        m_api->Answer(QStringLiteral("POST"), "/pc/ufile/order", Json("{'state':false}"));
        QMetaObject::invokeMethod(page.GetBrowser()->GetTitle(2), "statechanged", Q_ARG(int, 1));
        QCOMPARE(ToastText(*page.GetBrowser()), QStringLiteral("设置排序方式失败！"));
    }

    // A target of -1 means one row down, which depends on how many columns the view has. In the
    // list, right does the same as down, since there is one entry to a row.
    void stepKeys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("list down") << 1 << "down" << 0 << 1;
        QTest::newRow("list right") << 1 << "right" << 0 << 1;
        QTest::newRow("list up") << 1 << "up" << 2 << 1;
        QTest::newRow("thumbnails down") << 2 << "down" << 0 << -1;
        QTest::newRow("thumbnails right") << 2 << "right" << 0 << 1;
        QTest::newRow("thumbnails left") << 2 << "left" << 2 << 1;
    }

    void stepKeys()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QStringList names;
        // Names are padded to two digits, f00.txt to f29.txt, so sorting by name gives the same
        // order as the numbers.
        for (int i = 0; i < 30; ++i)
            names.append(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        const QString folder = Folder(QStringLiteral("多"), names);
        FileSystemUI &page = Page();
        page.ChangeView(mode);
        page.OpenDir(folder);
        CFileView *view = page.GetBrowser()->GetListView();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder), kWait);
        const QList<CNode *> entries = view->GetEntriesForTest();
        // From entry 0 with five columns, for example, the target would be entry 5.
        if (to < 0)
            to = from + view->GetColumns();
        // With a single column of thumbnails, down and right would lead to the same entry and the
        // rows could not tell them apart.
        QVERIFY(view->GetColumns() > 1 || mode == 1);
        view->SetItemSelected(entries[from]->GetId(), true);
        if (key == QStringLiteral("down"))
            page.StepDown(false);
        else if (key == QStringLiteral("up"))
            page.StepUp(false);
        else if (key == QStringLiteral("left"))
            page.StepLeft(false);
        else
            page.StepRight(false);
        // Exactly one id: the step moves the selection and does not extend it.
        QCOMPARE(view->GetSelectedIds(), QStringList{entries[to]->GetId()});
    }

    void leftAndRightMoveBetweenColumns()
    {
        const QString outer = Folder(QStringLiteral("甲"), {});
        const QString inner = Folder(QStringLiteral("乙"), {"c.txt"}, outer);
        FileSystemUI &page = Page();
        // Each column lists a folder the user has been to.
        page.OpenDir(outer);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), outer), kWait);
        page.OpenDir(inner);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetBrowser()->GetListView(), inner), kWait);
        page.ChangeView(3);
        CColumWidget *columns = page.GetBrowser()->GetColumnView();
        // One column for each folder on the way from the root, the last of them current.
        QTRY_COMPARE_WITH_TIMEOUT(columns->GetPath(), (QStringList{"0", outer, inner}), kWait);
        QCOMPARE(page.GetCurrentView(), columns->GetColumns()[2]);
        page.StepLeft(false);
        QCOMPARE(page.GetCurrentView(), columns->GetColumns()[1]);
        // Going left selects the folder that the column to the right shows, so going right leads
        // back to where the user was.
        QCOMPARE(columns->GetColumns()[1]->GetSelectedIds(), QStringList{inner});
        page.StepRight(false);
        QCOMPARE(page.GetCurrentView(), columns->GetColumns()[2]);
    }

    // The picker starts in mode 1 with nothing selected. Going to the previous mode wraps round to
    // 3, and both down keys select one entry. The selection is checked in mode 1 only, so its
    // value has no effect in the first two rows.
    void pickerKeys_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("previous mode wraps") << 11 << 3 << 0 << true;
        QTest::newRow("next mode") << 12 << 2 << 0 << true;
        QTest::newRow("select all") << 17 << 1 << 3 << true;
        QTest::newRow("down") << 26 << 1 << 1 << true;
        QTest::newRow("shift down") << 31 << 1 << 1 << true;
        QTest::newRow("not a page key") << 18 << 1 << 0 << false;
    }

    void pickerKeys()
    {
        QFETCH(int, id);
        QFETCH(int, mode);
        QFETCH(int, selected);
        QFETCH(bool, accepted);
        const QString folder = Folder(QStringLiteral("选"), {"a/", "b/", "c/"});
        FolderBrowser &page = Picker();
        page.OpenDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetListView(), folder), kWait);
        // The key in the event is arbitrary: the page goes by the shortcut id passed along with
        // it.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // Set explicitly, so an event found not accepted afterwards must have been refused by the
        // page.
        event.accept();
        page.OnShortcutActived(&event, id);
        QCOMPARE(event.isAccepted(), accepted);
        QCOMPARE(page.GetViewMode(), mode);
        if (mode == 1)
            QCOMPARE(page.GetListView()->GetSelectedIds().size(), selected);
    }

    // Unlike the picker, the main page does not act on the key in its browser but passes the id on
    // as a signal. The null event shows that this path does without it.
    void mainPageKeysGoToTheWindow()
    {
        FileSystemUI &page = Page();
        QSignalSpy spy(&page, &FileSystemUI::shortcutactive);
        page.GetBrowser()->OnShortcutActived(nullptr, 26);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), 26);
    }

    void shortcutBarAndPopup()
    {
        QStringList ids;
        for (int i = 0; i < 12; ++i)
            ids.append(Folder(QStringLiteral("快捷文件夹%1").arg(i), {}));
        // Stored before the page is made, as the page has the twelve shortcuts right after its
        // construction.
        m_api->Service().Edit([&](FakeState &state) {
            for (int i = 0; i < ids.size(); ++i)
                state.Record(FakeApi::kUserId).shortcuts.append({ids[i].toLongLong(), double(i)});
            return 0;
        });
        // At 800 pixels the bar is 800 - 400 = 400 wide, too narrow for twelve tabs, so some have
        // to go into the popup.
        FileSystemUI &page = Page(QSize(800, 600));
        QCOMPARE(Center()->GetShortcuts()->size(), 12);
        // The bar works out which tabs fit while painting. repaint() does that at once, where
        // update() would wait for the event loop.
        page.GetBrowser()->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"))->repaint();
        const QList<ShortcutBarItem> more
            = page.GetBrowser()
                  ->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"))
                  ->GetMoreItems();
        QVERIFY(!more.isEmpty());
        // Owned by the test and deleted when it returns, before cleanup() deletes the page.
        std::unique_ptr<QMenu> menu(page.GetBrowser()->BuildShortcutMenu());
        QVERIFY(menu);
        // The popup has a fixed width of 600 and may grow to at most 400 in height.
        QCOMPARE(menu->width(), 600);
        QVERIFY(menu->height() <= 400);
        page.GetBrowser()->OnShortcutSelected(ids[3]);
        QCOMPARE(ModelRequest().cid, ids[3]);
    }

    // A shortcut tab opens its folder without the old folder's selection
    // and its count line.
    void shortcutTabLeavesTheSelectionBehind()
    {
        const QString shortcut = Folder(QStringLiteral("快捷"), {QStringLiteral("a.txt")});
        const QString picked = Folder(QStringLiteral("选中的"), {});
        // One shortcut, so the bar has a single tab whose place is easy to hit.
        m_api->Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).shortcuts.append({shortcut.toLongLong(), 0.0});
            return 0;
        });
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, QStringLiteral("0")), kWait);
        auto *count = view->findChild<QLabel *>(QStringLiteral("countLabel"));
        // The folder is selected in the root and not opened, so the count line has text that must
        // be gone after the move.
        view->SetItemSelected(picked, true);
        QCOMPARE(count->text(), QStringLiteral("  选中文件夹：1个 文件：0个"));

        auto *bar = page.GetBrowser()->findChild<CShortcutBar *>(QStringLiteral("widgetShortcut"));
        // The bar places its tabs as it paints them.
        QVERIFY(QTest::qWaitForWindowExposed(bar->window()));
        bar->repaint();
        // The only tab sits at the bar's right end.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 10, bar->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, shortcut), kWait);
        QVERIFY(view->GetSelectedIds().isEmpty());
        QCOMPARE(count->text(), QString());
    }
};

VYN_TEST_MAIN(TestFileSystemUI)
#include "tst_filesystemui.moc"
