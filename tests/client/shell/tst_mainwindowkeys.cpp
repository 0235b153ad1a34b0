// The main window's keys, drops and clipboard offscreen against the fake
// service: each shortcut acting on the visible page, the view modes wrapping
// around, Escape leaving full screen, dropped folders and files turned into
// upload paths, and a share link in the clipboard reaching the window's own
// received-shares page.
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/FileOperator.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/ShareDialogs.h"
#include "client/core/DataCenter.h"
#include "client/share/CReceiveView.h"
#include "client/share/CRecycleView.h"
#include "client/share/CShareView.h"
#include "client/share/ReceiveUI.h"
#include "client/share/RecycleUI.h"
#include "client/share/ShareUI.h"
#include "client/shell/CLeftCtrlBar.h"
#include "client/shell/ClipboardShareLinks.h"
#include "client/shell/MainWindow.h"
#include "client/shell/SettingDialog.h"
#include "client/transferui/FileTransferUI.h"
#include "client/transferui/TransferHostedPage.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/WidgetSetup.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeShareHelpers.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace FilesPageFixture;

namespace {
// Upper limit in milliseconds for the QTRY waits on listings that arrive asynchronously. A wait
// ends as soon as its condition holds, so a generous value costs time only when a test is failing.
const int kWait = 20000;

// Stands for the received-shares and offline-task pages the transfer page
// hosts: records what the main window asks of them.
class RecordingPage : public QWidget, public TransferHostedPage
{
    Q_OBJECT
public:
    // Keeps the calls in the order they came. The tests compare the whole list, so a command
    // delivered twice fails just as a missing one does.
    QStringList calls;

    // The two update calls leave no entry, so layout passes while the window shows cannot disturb
    // the exact comparison of calls.
    void UpdateView() override {}
    void UpdateLayout() override {}
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }
    void SelectAll() override { calls.append(QStringLiteral("SelectAll")); }
    void DeleteSelected() override { calls.append(QStringLiteral("DeleteSelected")); }
    void OpenSelected() override { calls.append(QStringLiteral("OpenSelected")); }
    void CopyLink() override { calls.append(QStringLiteral("CopyLink")); }
    // The bool goes into the text as a number: SelectPrevious(true) is recorded as
    // "SelectPrevious(1)" and SelectPrevious(false) as "SelectPrevious(0)". The expected rows of
    // transferPageKeys_data are written in that form.
    void SelectPrevious(bool extend) override
    {
        calls.append(QStringLiteral("SelectPrevious(%1)").arg(extend));
    }
    void SelectNext(bool extend) override
    {
        calls.append(QStringLiteral("SelectNext(%1)").arg(extend));
    }
};
} // namespace

// One fake service lives for the whole run, while session and window are made anew for each test
// row: init() starts the session, the test itself calls Window(), and cleanup() takes both down.
// Data a page lists at once is therefore put into the service before Window() is called.
class TestMainWindowKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    FilesWindowFixture::Session m_session;
    // Filled by Window() and emptied in cleanup(), so a test must call Window() before it touches
    // the window or the recording pages.
    std::unique_ptr<MainWindow> m_window;
    // Plain pointers that are set afresh by each Window() call and mean nothing outside the test
    // that made the call.
    RecordingPage *m_links = nullptr;
    // Not to be used after Window(true): the page is then scheduled for deletion and never becomes
    // part of the window.
    RecordingPage *m_receive = nullptr;
    // Parent of the dialog answerers, which end with the test that made them.
    QObject m_answerers;

    // realReceivePage keeps the window's own received-shares page.
    MainWindow &Window(bool realReceivePage = false)
    {
        m_window = std::make_unique<MainWindow>();
        // The window's own sign-out and exit would restart the test.
        disconnect(m_window.get(), &MainWindow::logout, m_window.get(), &MainWindow::onlogout);
        m_links = new RecordingPage;
        m_receive = new RecordingPage;
        m_window->Transfers()->SetLinkTaskUI(m_links);
        if (realReceivePage)
            m_receive->deleteLater();
        else
            m_window->Transfers()->SetReceiveUI(m_receive);
        // The tests judge pages by isVisible(), which is false for every child of a hidden window,
        // so the window has to be shown even though it is drawn offscreen.
        m_window->show();
        return *m_window;
    }

    // Sends press and release to the window itself, not to the widget with the focus. This tests
    // the window's own key table; how a key travels up from an inner widget is tested in
    // returnInAFindBar(), which clicks on the inner widgets directly.
    static void Key(MainWindow &window, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(&window, key, modifiers);
    }

    // Walks the pages in the order of their numbers and returns the first visible one. PageCount,
    // which is no page, is the answer when none shows, so a comparison with a real page then
    // fails. A page without a widget is skipped.
    static MainWindow::Page VisiblePage(const MainWindow &window)
    {
        for (int page = 0; page < MainWindow::PageCount; ++page) {
            QWidget *widget = window.PageWidget(MainWindow::Page(page));
            if (widget && widget->isVisible())
                return MainWindow::Page(page);
        }
        return MainWindow::PageCount;
    }

    // The transfer page showing the offline-task tab.
    void ShowLinkTasks(MainWindow &window)
    {
        window.ShowTransferPage();
        window.Transfers()->ShowLinkTaskPage();
        // Has to come last: switching to the tab may itself call the page, and such calls must not
        // count as results of the key pressed next.
        m_links->calls.clear();
    }

    // Makes a folder holding the given number of small text files and returns its id as decimal
    // text, the form in which the views name folders. For example, two files give 文件0.txt and
    // 文件1.txt. Callers that nest folders turn the text back into a number for the parent.
    QString Folder(const QString &name, int files, qint64 parent = 0)
    {
        const qint64 id = m_api->AddFolder(name, parent);
        for (int i = 0; i < files; ++i)
            m_api->AddFile(QStringLiteral("文件%1.txt").arg(i), "x", id);
        return QString::number(id);
    }

    // True once the view stands in the given folder, its first page of entries is loaded and no
    // load timer is pending. Keys and selections sent earlier could act on a list that is still
    // about to change. The id is a numeric text for service folders and a path with a closing
    // slash for local ones.
    static bool Shows(CFileView *view, const QString &cid)
    {
        return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
               && !view->IsLoadTimerRunningForTest();
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
        SetVip(true);
        // QSignalSpy stores signal arguments as QVariant and looks their types up by name. The
        // first argument of logout() is read back as uint8_t, so that name must be registered
        // before any spy on the signal is created.
        qRegisterMetaType<uint8_t>("uint8_t");
    }

    // Runs before each data row. When the session does not start, Qt Test skips the row's test
    // function instead of running it against a half-ready state.
    void init() { QVERIFY(m_session.Start()); }

    void cleanup()
    {
        qDeleteAll(m_answerers.children());
        // The window is destroyed while the session still runs, since its pages work on that
        // session. The logout details sit in a singleton that outlives both, so they are cleared
        // last and cannot leak into the next row.
        m_window.reset();
        m_session.Stop();
        DataCenter::GetInstance()->SetLogoutInfo(false, QString());
    }

    // Each row starts on a page other than the one it expects, so a key that does nothing cannot
    // pass. The entry column is the navigator item that must be marked afterwards, and tab is -1
    // where no transfer tab is checked.
    void pageKeys_data()
    {
        QTest::addColumn<bool>("fromFiles");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("tab");
        const int ctrl = Qt::ControlModifier;
        const int none = -1;
        QTest::newRow("Ctrl+1 the files")
            << false << int(Qt::Key_1) << ctrl << int(MainWindow::FilesPage)
            << int(MainWindow::HomeEntry) << none;
        QTest::newRow("Ctrl+2 the transfers")
            << true << int(Qt::Key_2) << ctrl << int(MainWindow::TransferPage)
            << int(MainWindow::TransferEntry) << none;
        QTest::newRow("Ctrl+3 the share records")
            << true << int(Qt::Key_3) << ctrl << int(MainWindow::SharePage)
            << int(MainWindow::ShareEntry) << none;
        // The recycle bin goes under HomeEntry, as the files do, so here page and navigator entry
        // do not pair up one to one.
        QTest::newRow("Ctrl+4 the recycle bin")
            << false << int(Qt::Key_4) << ctrl << int(MainWindow::RecyclePage)
            << int(MainWindow::HomeEntry) << none;
        QTest::newRow("Ctrl+U uploads")
            << true << int(Qt::Key_U) << ctrl << int(MainWindow::TransferPage)
            << int(MainWindow::TransferEntry) << int(TransferUI::UploadTab);
        QTest::newRow("Ctrl+D downloads")
            << true << int(Qt::Key_D) << ctrl << int(MainWindow::TransferPage)
            << int(MainWindow::TransferEntry) << int(TransferUI::DownloadTab);
        QTest::newRow("Ctrl+J received shares")
            << true << int(Qt::Key_J) << ctrl << int(MainWindow::TransferPage)
            << int(MainWindow::TransferEntry) << int(TransferUI::ReceiveTab);
        QTest::newRow("Ctrl+L offline tasks")
            << true << int(Qt::Key_L) << ctrl << int(MainWindow::TransferPage)
            << int(MainWindow::TransferEntry) << int(TransferUI::LinkTaskTab);
    }

    void pageKeys()
    {
        QFETCH(bool, fromFiles);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(int, entry);
        QFETCH(int, tab);
        MainWindow &window = Window();
        // A new window opens on the files page, so only the rows that start elsewhere need to
        // switch.
        if (!fromFiles)
            window.ShowTransferPage();
        Key(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(VisiblePage(window)), page);
        QCOMPARE(window.Navigator()->IndexOf(window.Navigator()->CurrentItem()), entry);
        if (tab >= 0) {
            TransferUI *transfers = window.Transfers();
            // The tab number from the row is used as the index, so this order must follow the
            // values of the upload, download, receive and link-task tabs in TransferUI. A
            // reordered enum would compare against the wrong page.
            QWidget *pages[] = {transfers->UploadPage(),
                                transfers->DownloadPage(),
                                transfers->ReceivePage(),
                                transfers->LinkTaskPage()};
            QCOMPARE(transfers->VisiblePage(), pages[tab]);
        }
    }

    // Keys on the transfer page reach its visible tab; those of the files
    // page alone reach nothing.
    void transferPageKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("calls");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const int none = Qt::NoModifier;
        // Each row names everything the visible tab may receive for the key, in order. Left and
        // Right are expected to act as Up and Down, and Shift turns the step into an extension of
        // the selection.
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << QStringList{"Refresh"};
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QStringList{"SelectAll"};
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << QStringList{"CopyLink"};
        QTest::newRow("Del") << int(Qt::Key_Delete) << none << QStringList{"DeleteSelected"};
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << QStringList{"OpenSelected"};
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << alt << QStringList{"OpenSelected"};
        QTest::newRow("Up") << int(Qt::Key_Up) << none << QStringList{"SelectPrevious(0)"};
        QTest::newRow("Left") << int(Qt::Key_Left) << none << QStringList{"SelectPrevious(0)"};
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << QStringList{"SelectPrevious(1)"};
        QTest::newRow("Shift+Left")
            << int(Qt::Key_Left) << shift << QStringList{"SelectPrevious(1)"};
        QTest::newRow("Down") << int(Qt::Key_Down) << none << QStringList{"SelectNext(0)"};
        QTest::newRow("Right") << int(Qt::Key_Right) << none << QStringList{"SelectNext(0)"};
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << QStringList{"SelectNext(1)"};
        QTest::newRow("Shift+Right") << int(Qt::Key_Right) << shift << QStringList{"SelectNext(1)"};
        // An empty list means that the key must not arrive at the tab in any form.
        QTest::newRow("Ctrl+V, files only") << int(Qt::Key_V) << ctrl << QStringList{};
        QTest::newRow("Alt+Up, files only") << int(Qt::Key_Up) << alt << QStringList{};
        // Ctrl+1 alone would open the files page. With Shift added it must match nothing, which
        // shows that the modifiers have to fit exactly; the check of the visible page in
        // transferPageKeys() is what catches a loose match.
        QTest::newRow("Ctrl+Shift+1 matches nothing")
            << int(Qt::Key_1) << (ctrl | shift) << QStringList{};
    }

    void transferPageKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, calls);
        MainWindow &window = Window();
        ShowLinkTasks(window);
        // Read before the key so that a key leaking through to the hidden files page would show as
        // a changed view mode.
        const int mode = window.FilesPageWidget()->GetBrowser()->GetViewMode();
        Key(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_links->calls, calls);
        QCOMPARE(VisiblePage(window), MainWindow::TransferPage);
        QCOMPARE(window.FilesPageWidget()->GetBrowser()->GetViewMode(), mode);
    }

    // The modes are numbered 1 to 3 and form a ring. Ctrl+Left from 1 gives 3 and Ctrl+Right from
    // 3 gives 1, while the two rows that start at 2 cover the plain step in each direction.
    void viewModesWrap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("Ctrl+Left from the first to the third") << 1 << int(Qt::Key_Left) << 3;
        QTest::newRow("Ctrl+Left from the second") << 2 << int(Qt::Key_Left) << 1;
        QTest::newRow("Ctrl+Right from the third to the first") << 3 << int(Qt::Key_Right) << 1;
        QTest::newRow("Ctrl+Right from the second") << 2 << int(Qt::Key_Right) << 3;
    }

    void viewModesWrap()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        MainWindow &window = Window();
        FileSystemUI *files = window.FilesPageWidget();
        files->ChangeView(from);
        Key(window, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(files->GetBrowser()->GetViewMode(), to);
        // Not on another page.
        ShowLinkTasks(window);
        // A second press would change the mode in every row if it got through: after going from 1
        // to 3, another Ctrl+Left would give 2. An unchanged value therefore proves that the key
        // was ignored on the transfer page.
        Key(window, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(files->GetBrowser()->GetViewMode(), to);
    }

    // The files page comes first: its keys act on its list and never on the
    // transfer page behind it.
    void filesPageKeys()
    {
        // The list folder sits inside another one so that Alt+Up has a known parent to go to. The
        // outer folder holds no files, which leaves the inner folder as its only entry for the way
        // back.
        const QString outer = Folder(QStringLiteral("外层"), 0);
        const QString folder = Folder(QStringLiteral("键盘"), 4, outer.toLongLong());
        MainWindow &window = Window();
        FileSystemUI *files = window.FilesPageWidget();
        files->OpenDir(folder);
        CFileView *view = files->GetBrowser()->GetListView();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder), kWait);
        // Makes the recording page the current tab without bringing the transfer page to the
        // front. A key wrongly passed on to the transfers would then be recorded.
        window.Transfers()->ShowLinkTaskPage();
        m_links->calls.clear();

        // With nothing selected, the first Down picks one row, Shift+Down extends the selection to
        // two, and Ctrl+A takes all four files.
        Key(window, Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(view->GetSelectedIds().size(), 1);
        Key(window, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view->GetSelectedIds().size(), 2);
        Key(window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->GetSelectedIds().size(), 4);
        QVERIFY(m_links->calls.isEmpty());

        Key(window, Qt::Key_Up, Qt::AltModifier);
        // The folder asked for is checked directly after the key, without a wait, so the request
        // must be made while the key is handled. Only the listing itself arrives later, and the
        // next step waits for it because an entry must be present to be selected.
        QCOMPARE(FileViewFixture::ModelRequest().cid, outer);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, outer), kWait);
        view->SetItemSelected(folder, true);
        Key(window, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(FileViewFixture::ModelRequest().cid, folder);
        QVERIFY(m_links->calls.isEmpty());
    }

    // The files page's commands on a selected file: what reaches the service
    // or the dialog that opens first (declined here).
    void filesCommandKeys_data()
    {
        // Key and modifiers share one int, and filesCommandKeys() splits them again. An empty
        // dialog or request column means that none may occur, so every row also tests for surplus
        // effects.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QByteArray>("request");
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+D stars")
            << QList<int>{Qt::Key_D | alt} << QString() << QByteArray("/pc/ufile/star");
        QTest::newRow("Ctrl+C, Ctrl+V copies") << QList<int>{Qt::Key_C | ctrl, Qt::Key_V | ctrl}
                                               << QString() << QByteArray("/pc/ufile/copy");
        QTest::newRow("Ctrl+X, Ctrl+V moves") << QList<int>{Qt::Key_X | ctrl, Qt::Key_V | ctrl}
                                              << QString() << QByteArray("/pc/ufile/move");
        // Runs after the copy and move rows, so it also requires that nothing they put aside for
        // pasting is carried over into a new window.
        QTest::newRow("Ctrl+V alone pastes nothing")
            << QList<int>{Qt::Key_V | ctrl} << QString() << QByteArray();
        QTest::newRow("Del asks first")
            << QList<int>{Qt::Key_Delete} << QStringLiteral("MyMessageBox") << QByteArray();
        QTest::newRow("Alt+M picks the target")
            << QList<int>{Qt::Key_M | alt} << QStringLiteral("CNetPathDlg") << QByteArray();
        QTest::newRow("Alt+S asks before sharing")
            << QList<int>{Qt::Key_S | alt} << QStringLiteral("MyMessageBox") << QByteArray();
    }

    void filesCommandKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, dialog);
        QFETCH(QByteArray, request);
        const QString folder = Folder(QStringLiteral("命令"), 2);
        MainWindow &window = Window();
        FileSystemUI *files = window.FilesPageWidget();
        files->OpenDir(folder);
        CFileView *view = files->GetBrowser()->GetListView();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder), kWait);
        // The commands work on the selection, and any of the two files will do. Shows() has
        // already held, so the list has a first entry to take.
        view->SetItemSelected(view->GetEntriesForTest().first()->GetId(), true);
        // Agreed before: Alt+S comes straight to the confirmation.
        m_api->Service().Edit(
            [](FakeState &state) { state.Record(FakeApi::kUserId).shareAgreementAccepted = true; });
        ShareDialogs::ForgetAgreementForTest();
        // Opening the folder has sent requests of its own. Dropping them here leaves only those
        // caused by the keys for the check at the end.
        m_api->Service().ClearRequests();
        QString opened;
        // A modal dialog runs its own event loop inside the key click, so the test's next
        // statement waits until the dialog is gone. This timer keeps firing in that inner loop and
        // is what closes the dialog. It must not outlive the test, as it writes to a local
        // variable.
        auto *answer = new QTimer(&m_answerers);
        connect(answer, &QTimer::timeout, this, [answer, &opened] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // Stops at the first dialog, so one dialog per row is answered. A command that
                // opened a second one would wait in it, and a new row of that kind needs a timer
                // that goes on.
                answer->stop();
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->reject();
            }
        });
        answer->start(20);
        for (int key : keys) {
            // Takes the combined int apart with Qt's modifier mask. Alt+D is 0x08000044, which
            // splits into the key 0x44 and the modifier 0x08000000. Delete, 0x01000007, lies
            // wholly below the mask and keeps its full value.
            Key(window,
                Qt::Key(key & ~Qt::KeyboardModifierMask),
                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        }
        QCOMPARE(opened, dialog);
        // The changes a command can make; a declined question makes none.
        const QList<QByteArray> changes{
            "/pc/ufile/star", "/pc/ufile/copy", "/pc/ufile/move", "/pc/rb/delete"};
        // Only POSTs to the change paths are collected, so listings and other background requests
        // do not matter. No row expects /pc/rb/delete; it is in the list so that a declined Del
        // which deleted all the same would be caught.
        QStringList posted;
        for (const FakeRequest &sent : m_api->Service().Requests()) {
            if (sent.method == QStringLiteral("POST") && changes.contains(sent.path))
                posted.append(QString::fromLatin1(sent.path));
        }
        // Compares the whole list: one request exactly where the row names one, and none
        // otherwise.
        QCOMPARE(posted, request.isEmpty() ? QStringList() : QStringList{request});
    }

    // The recycle bin's list takes the selection keys while it shows.
    void recyclePageKeys()
    {
        QStringList ids;
        for (const char *name : {"旧合同.pdf", "旧报表.xlsx"})
            ids.append(QString::number(m_api->AddFile(QString::fromUtf8(name), "x")));
        QString error;
        // The bin is filled through the client's own delete operation, which reports failure in
        // error. This happens before the window exists, so the page's first load already finds
        // both files.
        QVERIFY2(FileOperator::GetInstance()->DeleteFiles(ids, &error), qPrintable(error));
        MainWindow &window = Window();
        Key(window, Qt::Key_4, Qt::ControlModifier);
        auto *recycle = qobject_cast<RecycleUI *>(window.PageWidget(MainWindow::RecyclePage));
        QVERIFY(recycle && recycle->isVisible());
        CRecycleView *view = recycle->GetView();
        QTRY_VERIFY_WITH_TIMEOUT(view->CheckData() && view->GetNode().GetChildren().size() == 2,
                                 kWait);
        Key(window, Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(view->GetSelectedIds().size(), 1);
        Key(window, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view->GetSelectedIds().size(), 2);
        // Up without Shift drops the extended selection of two rows and leaves a single one.
        Key(window, Qt::Key_Up, Qt::NoModifier);
        QCOMPARE(view->GetSelectedIds().size(), 1);
        Key(window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->GetSelectedIds().size(), 2);
        QVERIFY(m_links->calls.isEmpty());
    }

    // The step keys on every list page of the window, through its own
    // pages: two Downs select the second row alone, Shift+Up takes the
    // first one in.
    void stepKeysOnTheListPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("recycle bin") << "recycle";
        QTest::newRow("my shares") << "shares";
        QTest::newRow("received shares") << "received";
    }

    void stepKeysOnTheListPages()
    {
        QFETCH(QString, page);
        // Each branch sets the same three variables: the window, the list under its common base
        // class, and a test for loaded data. The data test is a closure because CheckData() and
        // the node are reached through the concrete view type. The key steps below are then the
        // same for all pages.
        std::function<bool()> listed;
        CListView *list = nullptr;
        MainWindow *window = nullptr;
        if (page == QLatin1String("recycle")) {
            QStringList ids;
            for (const char *name : {"旧合同.pdf", "旧报表.xlsx"})
                ids.append(QString::number(m_api->AddFile(QString::fromUtf8(name), "x")));
            QString error;
            QVERIFY2(FileOperator::GetInstance()->DeleteFiles(ids, &error), qPrintable(error));
            window = &Window();
            Key(*window, Qt::Key_4, Qt::ControlModifier);
            auto *recycle = qobject_cast<RecycleUI *>(window->PageWidget(MainWindow::RecyclePage));
            QVERIFY(recycle && recycle->isVisible());
            CRecycleView *view = recycle->GetView();
            listed = [view] {
                return view->CheckData() && view->GetNode().GetChildren().size() >= 2;
            };
            list = view;
        } else if (page == QLatin1String("shares")) {
            for (const char *code : {"s1", "s2"}) {
                FakeShare share;
                share.title = QString::fromLatin1(code);
                FakeShareHelpers::AddShare(m_api->Service(), FakeApi::kUserId, code, share);
            }
            window = &Window();
            // This page is opened through the navigator instead of by its key, unlike the other
            // two branches.
            window->Navigator()->SelectIndex(MainWindow::ShareEntry);
            auto *shares = qobject_cast<ShareUI *>(window->PageWidget(MainWindow::SharePage));
            QVERIFY(shares && shares->isVisible());
            CShareView *view = shares->GetView();
            listed = [view] {
                return view->CheckData() && view->GetNode().GetChildren().size() >= 2;
            };
            list = view;
        } else {
            const QList<qint64> files = {m_api->AddFile(QStringLiteral("收到的一.txt"), "1"),
                                         m_api->AddFile(QStringLiteral("收到的二.txt"), "22")};
            m_api->Service().Edit([&files](FakeState &state) {
                // The history is written before the window is made, so that the page's first
                // listing contains both entries. The counter i keeps the entries distinct: the
                // first value is 1 and then 2, the fifth 1700000000 and then 1700000001.
                QList<FakeHistoryEntry> &history = state.Record(FakeApi::kUserId).receiveHistory;
                for (int i = 0; i < files.size(); ++i)
                    history.append({i + 1, 1, QStringLiteral("sc"), files[i], 1700000000 + i, 1});
                return 0;
            });
            // The real page is needed here. With the default argument a RecordingPage would take
            // its place in the transfer page, and there would be no list to step through.
            window = &Window(true);
            Key(*window, Qt::Key_J, Qt::ControlModifier);
            auto *received = window->Transfers()->findChild<ReceiveUI *>();
            QVERIFY(received && received->isVisible());
            CReceiveView *view = received->GetView();
            listed = [view] {
                return view->CheckData() && view->GetNode().GetChildren().size() >= 2;
            };
            list = view;
        }
        QTRY_VERIFY_WITH_TIMEOUT(listed(), kWait);
        // The steps below count from an empty selection; a row selected on loading would shift
        // every later result.
        QVERIFY(list->GetSelectedIds().isEmpty());
        Key(*window, Qt::Key_Down, Qt::NoModifier);
        const QStringList first = list->GetSelectedIds();
        QCOMPARE(first.size(), 1);
        Key(*window, Qt::Key_Down, Qt::NoModifier);
        const QStringList second = list->GetSelectedIds();
        // Still one row, but a different one, so a plain Down moves the selection and does not add
        // to it. From the second row, Shift+Up then leads back to the first and keeps both: {A},
        // then {B}, then {A, B}.
        QCOMPARE(second.size(), 1);
        QVERIFY(second != first);
        Key(*window, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(list->GetSelectedIds().size(), 2);
        QVERIFY(list->GetSelectedIds().contains(first.first()));
    }

    // The left bar marks the transfers while their page shows, the files
    // otherwise: the marked section has a white face.
    void leftBarMarksTheShownSection()
    {
        MainWindow &window = Window();
        // Draws the button into an image and reads one pixel close to its top left corner, where
        // the background is expected and not the icon or text. The check thus depends on what is
        // painted and not on a state flag.
        const auto face = [](CLabelButton *button) {
            return button->grab().toImage().pixelColor(3, 3);
        };
        CLeftCtrlBar *bar = window.LeftBar();
        const QColor white(Qt::white);
        QCOMPARE(face(bar->GetFileButton()), white);
        QVERIFY(face(bar->GetTransferButton()) != white);
        Key(window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(VisiblePage(window), MainWindow::TransferPage);
        QCOMPARE(face(bar->GetTransferButton()), white);
        QVERIFY(face(bar->GetFileButton()) != white);
        // Coming from the transfers, the share records must move the mark back to the files
        // button, although the files page itself is not showing.
        Key(window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(face(bar->GetFileButton()), white);
        QVERIFY(face(bar->GetTransferButton()) != white);
    }

    // The my-shares list loads when its entry is picked, takes the list keys
    // while it shows, and the window's toasts.
    void sharePageKeys()
    {
        for (const char *code : {"s1", "s2"}) {
            FakeShare share;
            share.title = QString::fromLatin1(code);
            // The code turns up again in the copied link, where Ctrl+C must yield ?password=k9m2#
            // as part of the text.
            share.receiveCode = QStringLiteral("k9m2");
            FakeShareHelpers::AddShare(m_api->Service(), FakeApi::kUserId, code, share);
        }
        MainWindow &window = Window();
        window.Navigator()->SelectIndex(MainWindow::ShareEntry);
        auto *shares = qobject_cast<ShareUI *>(window.PageWidget(MainWindow::SharePage));
        QVERIFY(shares && shares->isVisible());
        CShareView *view = shares->GetView();
        QTRY_VERIFY_WITH_TIMEOUT(view->CheckData() && view->GetNode().GetChildren().size() == 2,
                                 kWait);
        Key(window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->GetSelectedIds().size(), 2);
        QVERIFY(shares->GetToolBar()->HasSelection());
        // Emptied first, so that the text found afterwards can only stem from this key press.
        QApplication::clipboard()->clear();
        Key(window, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("?password=k9m2#")));
        // Looks the label up on every call, so each comparison sees the text of the latest toast.
        const auto toast = [shares] {
            return shares->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
        };
        QCOMPARE(toast(), QStringLiteral("复制成功"));
        // A message given to the window must appear in the toast of the page that is showing. The
        // text differs from the copy message before it, so an unchanged label cannot pass.
        window.ShowNotifyMessage(QStringLiteral("来自主窗口"), 0);
        QCOMPARE(toast(), QStringLiteral("来自主窗口"));
        // Delete asks before it cancels; declined, the shares stay.
        QStringList asked;
        // The question blocks inside the key click until it is closed, so the timer has to be
        // running before Delete is pressed. The text is noted before the box is rejected, and the
        // list comparison also shows that the question came once.
        auto *answer = new QTimer(&m_answerers);
        connect(answer, &QTimer::timeout, [answer, &asked] {
            if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget())) {
                asked.append(box->findChild<QLabel *>(QStringLiteral("textLabel"))->text());
                box->reject();
                answer->stop();
            }
        });
        answer->start(20);
        Key(window, Qt::Key_Delete, Qt::NoModifier);
        QCOMPARE(asked, QStringList{QStringLiteral("确定取消分享吗？取消后将删除此分享记录！")});
        QCOMPARE(FakeShareHelpers::ShareCodes(m_api->Service(), FakeApi::kUserId).size(), 2);
        // Selects everything again so that the refresh has a selection to clear; otherwise the
        // empty check after Ctrl+R would prove nothing.
        Key(window, Qt::Key_A, Qt::ControlModifier);
        Key(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(view->GetSelectedIds().isEmpty());
        QCOMPARE(toast(), QStringLiteral("刷新成功"));
        QVERIFY(m_links->calls.isEmpty());
    }

    // Ctrl+F reaches the files page's find bar whichever page shows.
    void findBarFromAnyPage()
    {
        MainWindow &window = Window();
        CFileView *view = window.FilesPageWidget()->GetCurrentView();
        QVERIFY(view);
        Key(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(view->GetFindWnd()->isVisible());
        // The same key closes the bar again. This is why a test that wants the bar open must press
        // Ctrl+F once and not twice.
        Key(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(view->GetFindWnd()->isHidden());
        ShowLinkTasks(window);
        Key(window, Qt::Key_F, Qt::ControlModifier);
        // Here isVisible() would be false in any case, because the files page around the bar is
        // hidden behind the transfers. isHidden() looks at the bar's own state only and so shows
        // that the key reached it.
        QVERIFY(!view->GetFindWnd()->isHidden());
        QVERIFY(m_links->calls.isEmpty());
    }

    // Return where a find bar shows: on the files page it goes on to the
    // window and the found folder opens; in the upload picker the bar only
    // finds and the picker stays open, while Return in its list confirms it.
    void returnInAFindBar_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("inBar");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("files page's find bar: the found folder opens")
            << false << true << true << false;
        QTest::newRow("picker's find bar: it finds, the picker stays")
            << true << true << false << false;
        QTest::newRow("picker's list: the picker confirms") << true << false << false << true;
    }

    // Both kinds of view go through the same steps: open a folder with several entries, press
    // Return in the bar or in the list, and compare. Only the origin of the entries differs, a
    // temporary directory for the picker and the fake service for the files page.
    void returnInAFindBar()
    {
        QFETCH(bool, picker);
        QFETCH(bool, inBar);
        QFETCH(bool, opens);
        QFETCH(bool, confirms);
        const QString name = QStringLiteral("目标甲");
        QTemporaryDir disk;
        QString shown;
        QString target;
        if (picker) {
            QVERIFY(QDir(disk.path()).mkpath(name + QStringLiteral("/里面")));
            QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("别的")));
            // The picker names local folders by their path with a closing slash, so both ids are
            // built that way. With a disk path of /tmp/x they are /tmp/x/ and /tmp/x/目标甲/; without
            // the slash, waiting for the folder would run into the timeout.
            shown = disk.path() + QLatin1Char('/');
            target = shown + name + QLatin1Char('/');
            // Set before the dialog is made, because the picker is expected to open in this
            // directory by itself; no OpenDir() call follows for it.
            DataCenter::GetInstance()->SetLocalRootPath(shown);
        } else {
            shown = Folder(QStringLiteral("外层"), 2);
            target = Folder(name, 1, shown.toLongLong());
            // A second folder that does not match the searched name, so the find bar has to tell
            // the target from another entry.
            Folder(QStringLiteral("别的"), 0, shown.toLongLong());
        }
        MainWindow &window = Window();
        // The dialog has the window as its parent but is owned here. It is deleted when the test
        // function ends, before cleanup() destroys the window, and so removes itself from the
        // parent in time and is not deleted twice.
        std::unique_ptr<CNetPathDlg> dialog;
        CFileView *view = nullptr;
        if (picker) {
            dialog = std::make_unique<CNetPathDlg>(&window, true, QStringList());
            // Shown without exec(), so the test keeps control and can look at the dialog after
            // Return, whether it closed or stayed open.
            dialog->show();
            view = dialog->GetPage()->GetCurrentView();
        } else {
            window.FilesPageWidget()->OpenDir(shown);
            view = window.FilesPageWidget()->GetBrowser()->GetListView();
        }
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, shown), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(target), kWait);

        if (inBar) {
            // Ctrl+F where the focus is, in the list; one press leaves the bar shown.
            QTest::keyClick(view->findChild<QListWidget *>(), Qt::Key_F, Qt::ControlModifier);
            QCoreApplication::processEvents();
            auto *edit = view->GetFindWnd()->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
            QVERIFY(edit && edit->isVisible());
            edit->setText(name);
            // Sent to the edit field and not to the window. Whether Return goes further up from
            // there, to the window or to the picker, is exactly what differs between the rows.
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            view->SetItemSelected(target, true);
            QTest::keyClick(view->findChild<QListWidget *>(), Qt::Key_Return);
        }

        if (opens) {
            QCOMPARE(FileViewFixture::ModelRequest().cid, target);
            QTRY_VERIFY_WITH_TIMEOUT(Shows(view, target), kWait);
            // The checks below need the dialog, which exists for picker rows only. The one row
            // that opens a folder has none and must leave here; a new row without a picker has to
            // set opens as well.
            return;
        }
        QCOMPARE(view->GetFolder().GetId(), shown);
        // The bar marks its match; the list's tick is the choice.
        QCOMPARE(inBar ? view->MarkedMatchId() : view->GetSelectedIds().value(0), target);
        // A confirmed picker is hidden, has the result Accepted and returns the target. One that
        // stayed open keeps the initial result 0 and gives no path, so a bar that quietly
        // confirmed would fail on all three counts.
        QCOMPARE(dialog->isHidden(), confirms);
        QCOMPARE(dialog->result(), confirms ? int(QDialog::Accepted) : 0);
        QCOMPARE(dialog->GetSelectedPath(), confirms ? QStringList{target} : QStringList());
    }

    // The passive column is the first argument expected in the logout signal, and -1 stands for no
    // signal at all.
    void windowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("passive");
        QTest::newRow("Ctrl+Shift+W signs out and restarts")
            << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl+W is no key") << int(Qt::Key_W) << int(Qt::ControlModifier) << -1;
    }

    void windowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, passive);
        MainWindow &window = Window();
        // Window() has cut the connection to the window's own handler, so the signal is only
        // counted here and nothing is signed out or restarted.
        QSignalSpy logout(&window, &MainWindow::logout);
        Key(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(logout.size(), passive < 0 ? 0 : 1);
        if (passive >= 0) {
            QCOMPARE(logout[0][0].value<uint8_t>(), uint8_t(passive));
            QCOMPARE(logout[0][1].toString(), QString());
        }
    }

    void exitAndSettingsIds()
    {
        MainWindow &window = Window();
        QSignalSpy logout(&window, &MainWindow::logout);
        // Shortcut id 16 is triggered directly instead of by a key. It must send the same logout
        // signal as Ctrl+Shift+W, but with 2 as the first argument where that key sends 1.
        window.ActivateShortcut(16);
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout[0][0].value<uint8_t>(), uint8_t(2));
        Key(window, Qt::Key_H, Qt::AltModifier);
        // Checked for null first: QVERIFY leaves the test on failure, so the next line does not go
        // through a missing dialog.
        QVERIFY(window.Settings());
        QVERIFY(window.Settings()->isVisible());
    }

    void escapeLeavesFullScreen_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("after");
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << int(Qt::WindowNoState);
        QTest::newRow("maximised stays") << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
    }

    void escapeLeavesFullScreen()
    {
        QFETCH(int, state);
        QFETCH(int, after);
        MainWindow &window = Window();
        window.setWindowState(Qt::WindowState(state));
        Key(window, Qt::Key_Escape, Qt::NoModifier);
        QCOMPARE(int(window.windowState()), after);
        // Escape may end the full screen but must not close or hide the window, which it would do
        // in an ordinary dialog.
        QVERIFY(window.isVisible());
    }

    void showFolderFromAnotherPage()
    {
        const QString folder = Folder(QStringLiteral("跳转"), 1);
        MainWindow &window = Window();
        ShowLinkTasks(window);
        // Shortcut id 1 given together with a folder id must both bring the files page to the
        // front and open that folder. The page change is checked at once, while the listing is
        // waited for.
        window.ActivateShortcut(1, folder);
        QCOMPARE(VisiblePage(window), MainWindow::FilesPage);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(window.FilesPageWidget()->GetCurrentView(), folder), kWait);
    }

    void drops_data()
    {
        // The mark %1 stands for the temporary directory in both columns. A dropped folder is
        // expected with exactly one closing slash, whether or not its link had one, and a file
        // without any. Links that do not point to local files are left out of the result.
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("a folder and a file") << QStringList{"file:%1/资料", "file:%1/报告.txt"}
                                             << QStringList{"%1/资料/", "%1/报告.txt"};
        QTest::newRow("a folder named with its slash")
            << QStringList{"file:%1/资料/"} << QStringList{"%1/资料/"};
        QTest::newRow("web links only")
            << QStringList{"https://example.com/a.txt", "ftp://h/b"} << QStringList{};
        QTest::newRow("a web link among files")
            << QStringList{"https://example.com/a.txt", "file:%1/报告.txt"}
            << QStringList{"%1/报告.txt"};
    }

    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, paths);
        QTemporaryDir disk;
        // Nothing in a link such as file:%1/资料 says that it names a folder, so the folder has to
        // exist on the disk for the closing slash to be expected.
        QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("资料")));
        QFile file(disk.filePath(QStringLiteral("报告.txt")));
        // Opening for writing creates the empty file; its content is of no interest.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QList<QUrl> urls;
        for (const QString &url : dropped)
            urls.append(QUrl(url.arg(disk.path())));
        for (QString &path : paths)
            path = path.arg(disk.path());
        MainWindow &window = Window();
        // The files page's own tests upload what it is given.
        disconnect(&window, &MainWindow::selectedPath, window.FilesPageWidget(), nullptr);
        QSignalSpy selected(&window, &MainWindow::selectedPath);
        // Both events hold only a pointer to this object, so it has to stay alive until the drop
        // has been handled.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(
            QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // In a real drag the drop comes only after the enter event was accepted. The test sends
        // both events itself, so acceptance needs a check of its own, and it is required even for
        // web links.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        // The signal is sent once per drop, even when no path is left: the row with web links only
        // expects one signal with an empty list.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0][0].toStringList(), paths);
        QCOMPARE(selected[0][1].toString(), QString());
        QCOMPARE(selected[0][2].toBool(), false);
    }

    void dropWithoutUrlsSendsNothing()
    {
        MainWindow &window = Window();
        QSignalSpy selected(&window, &MainWindow::selectedPath);
        QMimeData data;
        // The text looks like a local path but is not a link, so it must not be taken for a
        // dropped file. Unlike a drop of web links, which sends an empty list, this one must send
        // no signal at all.
        data.setText(QStringLiteral("/home/user/资料"));
        QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(selected.isEmpty());
    }

    // The clipboard offer through the window's own received-shares page:
    // one's own share link offers nothing; a refused link is told once, in
    // the box, without a toast besides.
    void clipboardOfferReachesTheReceivePage_data()
    {
        // An empty box column means that no modal window may open. In the other row it is the text
        // the message box must show.
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("box");
        QTest::newRow("one's own share") << qint64(FakeApi::kUserId) << 1 << QString();
        QTest::newRow("another's cancelled share")
            << qint64(20002) << 4 << QStringLiteral("该分享链接已取消");
    }

    void clipboardOfferReachesTheReceivePage()
    {
        QFETCH(qint64, owner);
        QFETCH(int, state);
        QFETCH(QString, box);
        // The second account must exist before a share can be given to it as owner. It is added in
        // both rows, though the row with one's own share makes no use of it.
        m_api->Service().Edit([](FakeState &fake) {
            fake.AddAccount(20002, QStringLiteral("小王"), QStringLiteral("pw"));
            return 0;
        });
        // Builds a share code of 11 characters from the owner's id, padded with zeros on the
        // right. Owner 20002 gives clip20002, which is 9 characters long, and then clip2000200.
        const QString code = QStringLiteral("clip%1").arg(owner).leftJustified(11, '0');
        FakeShare share;
        share.fileIds = {m_api->AddFolder(QStringLiteral("分享的"))};
        share.state = state;
        FakeShareHelpers::AddShare(m_api->Service(), owner, code, share);
        MainWindow &window = Window(true);
        TransferUI *transfers = window.Transfers();
        QWidget *page = transfers->findChild<QWidget *>(QStringLiteral("ReceiveUI"));
        QVERIFY(page);
        // Every modal window that opens is recorded and closed.
        QStringList opened;
        // Unlike the answerers in the other tests, this timer goes on after the first window, so a
        // second box would be recorded too and fail the comparison. It is a local object and ends
        // with the function, after the list it writes to has been compared.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&opened] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            const auto *text = modal->findChild<QLabel *>(QStringLiteral("textLabel"));
            // Notes the class name, followed by a colon and the text where the window has a label
            // of that name. Any other kind of window appears under its bare class name, so an
            // unexpected dialog can be told from the failure output.
            opened.append(modal->metaObject()->className()
                          + (text ? QLatin1Char(':') + text->text() : QString()));
            modal->close();
        });
        closer.start(20);
        QGuiApplication::clipboard()->setText(QStringLiteral("http://")
                                              + ServiceHosts::Host(ServiceHosts::kWeb)
                                              + QStringLiteral("/s/") + code);
        // Called directly, so the test does not depend on the clipboard's change signal being
        // delivered. The timer stops right afterwards, which means that any box has to open and be
        // closed within this call.
        window.Clipboard()->HandleClipboard();
        closer.stop();
        QCOMPARE(opened,
                 box.isEmpty() ? QStringList()
                               : QStringList{QStringLiteral("MyMessageBox:") + box});
        // The refusal was already told in the box, so no toast below the received-shares page may
        // show as well. The same holds for one's own share, where nothing at all is to be said.
        for (CTipWindow *toast : page->findChildren<CTipWindow *>())
            QVERIFY(toast->isHidden());
    }
};

// Both classes with Q_OBJECT are defined in this source file and not in a header, so their moc
// output has to be included here, after the definitions, for the program to link.
VYN_TEST_MAIN(TestMainWindowKeys)
#include "tst_mainwindowkeys.moc"
