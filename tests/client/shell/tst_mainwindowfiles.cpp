// The main window's navigator, label panel and search box driving the files
// page offscreen against the fake service: "文件首页" brings a search, label
// or filter list back to its folder's listing, and the search box keeps its
// text only while the list shown is that text's results.
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/records/FileListRequest.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/MainWindow.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/WidgetSetup.h"
#include "client/widgets/myLineEdit.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QLineEdit>
#include <QListWidget>

#include <memory>

using namespace FilesPageFixture;

namespace {
// Upper bound in milliseconds for each polled wait. The QTRY macros return as soon as their
// condition holds, so only a failing wait lasts the full 20 seconds.
const int kWait = 20000;

// Returns a copy of the request DataCenter holds at the moment of the call. A copy taken earlier
// does not follow later changes, which is what lets findBarCloses compare the request before and
// after a key press.
FileListRequest ModelRequest()
{
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    return request;
}

// True once the view is on the folder with this id, its first page is loaded and its load timer
// has stopped. A null view gives false instead of a crash, so the call can be polled while no view
// exists yet.
bool Shows(CFileView *view, const QString &cid)
{
    return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
           && !view->IsLoadTimerRunningForTest();
}

// A navigator or label-panel entry as the pointer presses it.
void Press(NaviatorItem *item)
{
    // The point is in the item's own coordinates: 10 pixels in from the left edge and halfway
    // down. The item must not be null, as its height is read here.
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(10, item->height() / 2));
}
} // namespace

// Members are destroyed in reverse order, so the window goes before the session and the session
// before the fake service. Keep m_window declared last.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // One object for the whole run, started in init() and stopped in cleanup(), so each data row
    // runs in its own started session.
    FilesWindowFixture::Session m_session;
    std::unique_ptr<MainWindow> m_window;

    // Call once per row, after adding the files the row needs. The reference stays valid until
    // cleanup() resets m_window. The single label set here is the row PressLabel takes as the
    // first.
    MainWindow &Window()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->LabelPanel()->SetLabels(
            {{QStringLiteral("300"), QStringLiteral("旅行"), QStringLiteral("#43BA80"), 0}});
        return *m_window;
    }

    static FileSystemUI &Files(MainWindow &window) { return *window.FilesPageWidget(); }

    // Finds the entry by its position in the navigator, which has to equal the enum value. Returns
    // null if no item has that index, and callers hand the result straight to Press, so ask only
    // for entries the navigator has.
    static NaviatorItem *Entry(MainWindow &window, MainWindow::NavigatorEntry entry)
    {
        for (auto *item : window.Navigator()->findChildren<NaviatorItem *>()) {
            if (window.Navigator()->IndexOf(item) == int(entry))
                return item;
        }
        return nullptr;
    }

    static myLineEdit *SearchBox(MainWindow &window)
    {
        // The lookup goes by object name and gives null if the box is renamed.
        return window.TopBar()->findChild<myLineEdit *>(QStringLiteral("searchEdit"));
    }

    // Puts the text into the top bar's box and presses Return.
    static void TypeSearch(MainWindow &window, const QString &text)
    {
        // setText replaces whatever an earlier search left in the box, and only the Return is sent
        // as a key event, so that key is what starts the search.
        myLineEdit *box = SearchBox(window);
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The label panel's row for the one label the window was given.
    static void PressLabel(MainWindow &window) { Press(window.LabelPanel()->GetRows().first()); }

private slots:
    // Runs once, before all rows. If a QVERIFY fails here, QtTest runs none of the test functions.
    // The fake service has to be up before init() starts the first session.
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
        SetVip(true);
    }

    void init() { QVERIFY(m_session.Start()); }

    // QtTest calls this after a row that failed as well. The window is destroyed first, so it
    // never outlives the session it was built in.
    void cleanup()
    {
        m_window.reset();
        m_session.Stop();
    }

    void filesEntryShowsTheListing_data()
    {
        // Each row says where to start, which list to open over it, whether to visit the
        // transfers, and where the files entry must lead. For example, true, "label", false, true
        // opens the folder, presses the label and expects the folder again, while the starred row
        // also starts in the folder but expects the root, "0".
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("fromTransfers");
        QTest::addColumn<bool>("toFolder");
        QTest::newRow("label list at the root") << false << "label" << false << false;
        QTest::newRow("search at the root") << false << "search" << false << false;
        QTest::newRow("label list begun in a folder") << true << "label" << false << true;
        QTest::newRow("document filter in a folder") << true << "filter" << false << true;
        QTest::newRow("starred list") << true << "starred" << false << false;
        QTest::newRow("label list, back from the transfers") << false << "label" << true << false;
        // A folder's own listing stays: the entry does not climb to the root.
        QTest::newRow("folder listing") << true << "none" << false << true;
    }

    void filesEntryShowsTheListing()
    {
        QFETCH(bool, inFolder);
        QFETCH(QString, list);
        QFETCH(bool, fromTransfers);
        QFETCH(bool, toFolder);
        const QString folder = QString::number(m_api->AddFolder(QStringLiteral("旅行照片")));
        m_api->AddFile(QStringLiteral("海边.jpg"), "x", folder.toLongLong());
        MainWindow &window = Window();
        FileSystemUI &files = Files(window);
        // Wait until the root listing has settled, so that the next step does not overlap the
        // first load.
        QTRY_VERIFY_WITH_TIMEOUT(Shows(files.GetCurrentView(), QStringLiteral("0")), kWait);
        if (inFolder) {
            files.OpenDir(folder);
            QTRY_VERIFY_WITH_TIMEOUT(Shows(files.GetCurrentView(), folder), kWait);
        }
        // The value "none" matches no branch and leaves the folder's own listing in place.
        if (list == QLatin1String("label"))
            PressLabel(window);
        else if (list == QLatin1String("search"))
            TypeSearch(window, QStringLiteral("海边"));
        else if (list == QLatin1String("filter"))
            files.OnFilter(1);
        else if (list == QLatin1String("starred"))
            Press(Entry(window, MainWindow::StarEntry));
        // Search, label, filter and starred lists carry an underscore in their cid, where a
        // folder's cid is a bare number. There is no wait, so the request has to change within the
        // press itself.
        if (list != QLatin1String("none"))
            QVERIFY(ModelRequest().cid.contains(QLatin1Char('_')));
        if (fromTransfers) {
            Press(Entry(window, MainWindow::TransferEntry));
            QVERIFY(files.isHidden());
        }

        // The checks up to the view's own request run without polling: the press must update the
        // model and the view at once and agree on the cid. Only the loading of the rows is waited
        // for afterwards.
        Press(Entry(window, MainWindow::HomeEntry));
        const QString expected = toFolder ? folder : QStringLiteral("0");
        const FileListRequest request = ModelRequest();
        QCOMPARE(request.cid, expected);
        QVERIFY(request.key.isEmpty());
        QCOMPARE(request.filterType, 0);
        QVERIFY(files.isVisible());
        QCOMPARE(files.GetCurrentView()->GetRequest().cid, expected);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(files.GetCurrentView(), expected), kWait);
        // The highlight has to move back too, also in the rows that had pressed the starred or
        // transfer entry.
        QCOMPARE(window.Navigator()->CurrentItem(), Entry(window, MainWindow::HomeEntry));
        // The path bar's leave button is the new-folder button again.
        QVERIFY(files.GetBrowser()->GetNewFolderButton()->text().isEmpty());
    }

    void searchBoxFollowsTheList_data()
    {
        // The first column is what happens after a search for 报告, the second the text the box must
        // then hold. It is empty where another list has replaced the results.
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("box");
        QTest::newRow("a label's list") << "label"
                                        << "";
        QTest::newRow("the starred list") << "starred"
                                          << "";
        // A filter of the search's results is still that text's list.
        QTest::newRow("a filter of the results") << "filter"
                                                 << "报告";
        QTest::newRow("the results themselves") << "none"
                                                << "报告";
    }

    void searchBoxFollowsTheList()
    {
        QFETCH(QString, then);
        QFETCH(QString, box);
        MainWindow &window = Window();
        FileSystemUI &files = Files(window);
        TypeSearch(window, QStringLiteral("报告"));
        QCOMPARE(ModelRequest().key, QStringLiteral("报告"));
        if (then == QLatin1String("label"))
            PressLabel(window);
        else if (then == QLatin1String("starred"))
            Press(Entry(window, MainWindow::StarEntry));
        else if (then == QLatin1String("filter"))
            files.OnFilter(2);
        // Holds for the "none" row as well, since the search's own list has such a cid.
        QVERIFY(ModelRequest().cid.contains(QLatin1Char('_')));
        // Row updates of the shown list leave the box as it is.
        QTRY_VERIFY_WITH_TIMEOUT(!files.GetCurrentView()->IsLoadTimerRunningForTest(), kWait);
        QCOMPARE(SearchBox(window)->text(), box);
    }
    // The files page's find bar, opened with Ctrl+F and showing a find's
    // count: Escape in it, or after the find wherever the focus went, closes
    // the bar and nothing else, and a search or 退出搜索 puts another list
    // in the view, which the bar no longer serves.
    void findBarCloses_data()
    {
        // Selects the branch at the end of findBarCloses. "exit search" is the fallback there and
        // also needs a search before the find.
        QTest::addColumn<QString>("how");
        // What the two files of the row have in their names, and no other has.
        QTest::addColumn<QString>("key");
        QTest::newRow("Escape in the bar") << "escape"
                                           << "alpha";
        QTest::newRow("Escape after the find") << "escape after"
                                               << "delta";
        QTest::newRow("a search") << "search"
                                  << "bravo";
        QTest::newRow("退出搜索") << "exit search"
                                  << "charlie";
    }

    void findBarCloses()
    {
        QFETCH(QString, how);
        QFETCH(QString, key);
        // Two names share the key, so a find for "alpha" meets "alpha weekly.txt" and "alpha
        // monthly.txt" and the bar reads "1/2".
        m_api->AddFile(key + QStringLiteral(" weekly.txt"), "a");
        m_api->AddFile(key + QStringLiteral(" monthly.txt"), "b");
        MainWindow &window = Window();
        FileSystemUI &files = Files(window);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(files.GetCurrentView(), QStringLiteral("0")), kWait);
        // Leaving a search needs one to be open. Both results must be in the view before the find,
        // or the count would fall short of two.
        if (how == QLatin1String("exit search")) {
            TypeSearch(window, key);
            QTRY_VERIFY_WITH_TIMEOUT(Shows(files.GetCurrentView(), ModelRequest().cid)
                                         && files.GetCurrentView()->GetEntriesForTest().size() == 2,
                                     kWait);
        }
        // Taken after any search above, because the last check compares this pointer with the view
        // shown at the end.
        CFileView *view = files.GetCurrentView();
        CFindWnd *bar = view->GetFindWnd();
        auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        // The shortcut goes to the file list, not to the bar, which has to open from there.
        QTest::keyClick(view->findChild<QListWidget *>(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QTest::keyClicks(edit, key);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("position"))->text(),
                 QStringLiteral("1/2"));
        const FileListRequest before = ModelRequest();
        // The find's Return moved the focus away, so it is put back to test Escape inside the bar.
        if (how == QLatin1String("escape")) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape);
            QVERIFY(!bar->isVisible());
            QVERIFY(window.isVisible());
            QCOMPARE(ModelRequest().cid, before.cid);
        } else if (how == QLatin1String("escape after")) {
            // Return took the focus off the bar.
            QVERIFY(!edit->hasFocus());
            // No widget may have the focus at this point, in which case the window itself gets the
            // key.
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : static_cast<QWidget *>(&window), Qt::Key_Escape);
            QVERIFY(!bar->isVisible());
            QVERIFY(window.isVisible());
            QCOMPARE(ModelRequest().cid, before.cid);
        } else if (how == QLatin1String("search")) {
            // The same key is searched, so the bar has to close because the list changed, even
            // though its text would still match. It must be hidden before the results arrive.
            TypeSearch(window, key);
            QVERIFY(ModelRequest().cid.contains(QLatin1Char('_')));
            QVERIFY(!bar->isVisible());
        } else {
            // While search results are shown this button leaves the search. The search began at
            // the root, so the request returns to "0".
            QTest::mouseClick(files.GetBrowser()->GetNewFolderButton(), Qt::LeftButton);
            QCOMPARE(ModelRequest().cid, QStringLiteral("0"));
            QVERIFY(!bar->isVisible());
        }
        // The view object is kept throughout, so the bar was really hidden and did not just vanish
        // with a replaced view.
        QVERIFY(files.GetCurrentView() == view);
    }
};

VYN_TEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindowfiles.moc"
