// The cloud folder picker and the subtitle picker offscreen against the fake
// service, with the file-system thread loading what their pages ask for.
#include "client/browser/CFileItem.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/CNetPathWnd.h"
#include "client/browser/FolderBrowser.h"
#include "client/browser/FolderPickerPage.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CEdit.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/OrderTitleItem.h"
#include "client/widgets/ShortcutManager.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace FileViewFixture;
using namespace FilesPageFixture;

namespace {
// Milliseconds, the upper bound of a polled wait. The waits return as soon as their condition
// holds, so a large value costs time only when a case is about to fail.
const int kWait = 20000;

// True once the view has settled on the folder: it names `cid`, page 0 is loaded and no load timer
// is pending. Loading ends on another thread, so tests poll this instead of checking it once. A
// null view gives false, which lets the poll go on.
bool Shows(CFileView *view, const QString &cid)
{
    return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
           && !view->IsLoadTimerRunningForTest();
}

// Returns the text of the first label in the toast that has any, or an empty string when none has.
// The toast is looked up by object name under the page's browser.
QString ToastText(FolderPickerPage *page)
{
    for (QLabel *label : page->GetBrowser()
                             ->findChild<CTipWindow *>(QStringLiteral("toast"))
                             ->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// One button event as the window system reports it; the application makes
// a press soon after the last one a double-click.
void SendButton(QWidget *window, QPoint at, QEvent::Type type, ulong stamp)
{
    // The buttons held after the event: a press reports the left one as down, a release reports
    // none. The button that changed is passed separately and is the left one in both cases.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    // This entry point takes an explicit timestamp, so the caller's stamps, not the speed of the
    // test machine, decide whether two presses make a double-click.
    qt_handleMouseEvent(window->windowHandle(),
                        at,
                        window->mapToGlobal(at),
                        held,
                        Qt::LeftButton,
                        type,
                        Qt::NoModifier,
                        int(stamp));
    // Lets whatever the handlers posted run before the next button event is sent.
    QCoreApplication::processEvents();
}

// A user's double-click on a row: the pointer comes to rest, then press,
// release, press, release. On the row's name the first click opens the
// folder; the second press then lands on whatever row lies under the
// pointer, which must already show an entry of the folder opened. Away from
// the name the double-click itself opens it.
void DoubleClickRow(CFileView *view, const QString &id, bool onName)
{
    // The row must already be in the view, because the result of `GetItemById` is used without a
    // check. Callers wait for it first.
    auto *list = view->findChild<QListWidget *>();
    auto *row = static_cast<CFileItem *>(view->GetItemById(id));
    QWidget *window = list->window();
    // Written by the lambda on every poll. The value from the successful poll is the point that
    // all four button events use, even after the rows beneath it have changed.
    QPoint at;
    // The list places its rows later than it makes them: the point is taken
    // once the row lies under it.
    const bool placed = QTest::qWaitFor(
        [&] {
            QWidget *target = row->GetName();
            if (onName) {
                at = target->mapTo(window, QPoint(5, target->height() / 2));
            } else {
                // The item's rectangle is in viewport coordinates, so it is mapped from the
                // viewport and not from the list. Twenty pixels in from the right edge keeps the
                // point off the name.
                const QRect rect = list->visualItemRect(row->GetListItem());
                at = list->viewport()->mapTo(window, QPoint(rect.right() - 20, rect.center().y()));
                target = row->GetWidget();
            }
            // `childAt` gives the deepest widget at the point, which may be a child of the target,
            // so descendants count as well. It gives null where no child lies.
            QWidget *under = window->childAt(at);
            return under && (under == target || target->isAncestorOf(under));
        },
        kWait);
    // A failed check here returns from this helper only. The caller has to ask
    // `currentTestFailed()` before it goes on.
    QVERIFY(placed);
    // Far from any earlier press, and close enough to each other.
    static ulong stamp = 1000000;
    // The static stamp grows across calls: the first call sends 1100000 to 1100003, the next
    // 1200000 to 1200003. Within a call the two presses are 2 ms apart and pair up; between calls
    // the gap is far beyond a double-click interval.
    stamp += 100000;
    QTest::mouseMove(window->windowHandle(), at);
    SendButton(window, at, QEvent::MouseButtonPress, stamp);
    SendButton(window, at, QEvent::MouseButtonRelease, stamp + 1);
    // On the name, the second press must wait until the first click has opened the folder. Sent at
    // once it could land on the old row and prove nothing about the new ones.
    if (onName) {
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, id), kWait);
        // A row the list adds for the opened folder sits unplaced over the
        // first one until the list lays its rows out, a pass later.
        CTextLabel *under = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (under = qobject_cast<CTextLabel *>(window->childAt(at))) != nullptr; },
            kWait));
        bool shown = false;
        // The label under the pointer carries its entry's id as data. It must match an entry of
        // the folder now shown; a label left over from the parent's listing would fail here, with
        // its id in the message.
        for (const CNode *entry : view->GetEntriesForTest())
            shown = shown || entry->GetId() == under->GetData().toString();
        QVERIFY2(shown, qPrintable(under->GetData().toString()));
    }
    // Same point as the first press. Off the name the old row still lies there, so this press
    // completes the double-click that opens it.
    SendButton(window, at, QEvent::MouseButtonPress, stamp + 2);
    SendButton(window, at, QEvent::MouseButtonRelease, stamp + 3);
}

// A press on a row away from its name, so that nothing opens.
void PressRow(CFileView *view, const QString &id, Qt::KeyboardModifiers modifiers)
{
    auto *list = view->findChild<QListWidget *>();
    QListWidgetItem *item = view->GetItemById(id)->GetListItem();
    // The click goes to the viewport, whose coordinates `visualItemRect` uses. `modifiers` lets a
    // test add a row to the selection with Ctrl.
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, modifiers, QPoint(rect.right() - 20, rect.center().y()));
}
// The dark pixels of a painted header cell, where its text lies: a mask the
// size of their bounding box, and the box. Columns from `from` on only.
QImage Ink(const QImage &painted, int from, QRect *box)
{
    // The cell paints no background of its own: on white, as the header shows.
    QImage cell(painted.size(), QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter(&cell).drawImage(0, 0, painted);
    const auto dark = [&](int x, int y) {
        // Grey runs from 0 to 255 and white is 255, so the limit of 160 keeps the strokes and
        // drops the pale edges of smoothed text.
        return qGray(cell.pixel(x, y)) < 160;
    };
    // Starts empty, and uniting an empty rectangle with a pixel gives that pixel. Dark pixels at
    // (3, 4) and (7, 6) give a box at (3, 4) that is 5 wide and 3 high. With no dark pixel the box
    // stays empty, which callers check.
    QRect bounds;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = from; x < cell.width(); ++x) {
            if (dark(x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    *box = bounds;
    QImage mask(bounds.size(), QImage::Format_Mono);
    mask.fill(0);
    // The mask is indexed from the corner of the box, so the same text drawn at another offset in
    // its cell gives an equal mask.
    for (int y = 0; y < bounds.height(); ++y) {
        for (int x = 0; x < bounds.width(); ++x)
            mask.setPixel(x, y, dark(bounds.x() + x, bounds.y() + y) ? 1 : 0);
    }
    return mask;
}
} // namespace

// Drives the two pickers as a user would. A case puts entries into the fake service or a temporary
// directory, opens a picker, polls until the worker has brought the listing into the view, and
// then sends clicks or keys. `init` and `cleanup` give each case its own service and worker, while
// the centre's request and the remembered folder outlive a case and are set back by hand.
class TestNetPathDlg : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Declared after the service it loads from, so that default destruction also ends the worker
    // first, in the order `cleanup` uses.
    std::unique_ptr<Worker> m_worker;

    // The worker may have listed the parent before the entry came: it lists
    // the parent again.
    QString Folder(const QString &name, const QString &parent = QStringLiteral("0"))
    {
        // The service numbers its entries while the pages and pickers pass ids as strings, hence
        // the conversion both ways. `parent` must be a decimal id; "0" is the root.
        const QString id = QString::number(m_api->AddFolder(name, parent.toLongLong()));
        Center()->RemoveDirNode(parent);
        return id;
    }

    QString File(const QString &name, const QByteArray &content, const QString &parent = "0")
    {
        // Works as `Folder` does, dropping the parent's known listing after the entry is added.
        // The content matters where a test compares the hash that the picker reports.
        const QString id = QString::number(m_api->AddFile(name, content, parent.toLongLong()));
        Center()->RemoveDirNode(parent);
        return id;
    }

    static CFileView *View(FolderPickerPage *page) { return page->GetCurrentView(); }

    // The path bar's folders as shown, the root first, and their ids.
    static QStringList Crumbs(FolderPickerPage *page, QStringList *ids = nullptr)
    {
        QStringList names;
        const QList<CustomButton *> &buttons
            = page->GetBrowser()
                  ->findChild<CPathNavigator *>(QStringLiteral("widgetPath"))
                  ->GetButtons();
        // Folder buttons sit at the even positions, so the loop steps over the ones between. The
        // bar keeps unused buttons hidden, and the first hidden one ends the path: with buttons 0
        // and 2 shown and 4 hidden, two names come back. `ids` is appended to, so it should be
        // passed in empty.
        for (int i = 0; i < buttons.size(); i += 2) {
            if (buttons.at(i)->isHidden())
                break;
            names.append(buttons.at(i)->GetShownText());
            if (ids)
                ids->append(buttons.at(i)->GetData().toString());
        }
        return names;
    }

    // Keeps the order of the view's entries, which several tests compare as well as the content.
    static QStringList ShownIds(CFileView *view)
    {
        QStringList ids;
        for (const CNode *entry : view->GetEntriesForTest())
            ids.append(entry->GetId());
        return ids;
    }

    // Sets the remembered folder as a confirmed picker would. It has to run before the picker is
    // built, because the constructor already requests that folder.
    static void Choose(const QString &cid)
    {
        SettingManager::GetInstance()->SetLastSelectedCid(cid);
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
        ShortcutManager::GetInstance()->Init(nullptr);
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        // The service has to answer before the worker starts, since the worker loads from it.
        QVERIFY(m_api->IsRunning());
        // Listings left from the case before describe entries of a service that is gone.
        Center()->ClearDirNodes();
        // Earlier cases leave other ids in the request, such as "4711" or "000_Vyn". Going back to
        // the root keeps `ModelRequest()` checks independent of the order of the cases.
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        Center()->SetHiddenState(QStringLiteral("0"), 0);
        // An accepted cloud picker stores its choice, and the next picker would open there instead
        // of at the root.
        Choose(QStringLiteral("0"));
        SetVip(true);
        m_worker = std::make_unique<Worker>();
    }

    void cleanup()
    {
        // The worker goes first, so that its thread has ended before the service it talks to is
        // destroyed.
        m_worker.reset();
        m_api.reset();
    }

    void opensOnTheFolderChosenLast_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("opensInIt");
        QTest::newRow("still there") << false << true;
        QTest::newRow("deleted since") << true << false;
    }

    // The first picker stores the pressed folder and the second has to open there. In the "deleted
    // since" row the folder is gone by then: the second picker falls back to "0" and stores that
    // too, so the dead id is not tried again.
    void opensOnTheFolderChosenLast()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, opensInIt);
        const QString chosen = Folder(QStringLiteral("视频"));
        Folder(QStringLiteral("照片"));
        {
            // The inner scope destroys the first picker before the second is built, so the two
            // never hold the shared request at the same time.
            CNetPathDlg dialog(nullptr, false, QStringList());
            dialog.show();
            QTRY_VERIFY_WITH_TIMEOUT(Shows(View(dialog.GetPage()), "0"), kWait);
            PressRow(View(dialog.GetPage()), chosen, Qt::NoModifier);
            dialog.OnBtnClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.GetSelectedPath(), QStringList{chosen});
        }
        QCOMPARE(SettingManager::GetInstance()->GetLastSelectedCid(), chosen);
        // The folder is removed from the service alone and the centre's listing is left as it was.
        // The picker has to find out by itself that the id no longer exists.
        if (deleted)
            m_api->Service().Edit(
                [&](FakeState &state) { state.RemoveEntry(chosen.toLongLong()); });
        CNetPathDlg again(nullptr, false, QStringList());
        again.show();
        const QString expected = opensInIt ? chosen : QStringLiteral("0");
        // The request must be right as soon as the dialog is shown, before the listing arrives;
        // the loaded view is waited for afterwards.
        QCOMPARE(ModelRequest().cid, expected);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(again.GetPage()), expected), kWait);
        QCOMPARE(SettingManager::GetInstance()->GetLastSelectedCid(), expected);
    }

    void confirmChooses_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("folder shown, no row selected") << "shown";
        QTest::newRow("search page, no row selected") << "search";
        QTest::newRow("a selected folder row wins") << "row";
    }

    void confirmChooses()
    {
        QFETCH(QString, situation);
        const QString parent = Folder(QStringLiteral("资料"));
        const QString child = Folder(QStringLiteral("资料备份"), parent);
        Choose(parent);
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        FolderPickerPage *page = dialog.GetPage();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(page), parent), kWait);
        QString expected = parent;
        if (situation == QLatin1String("search")) {
            page->GetBrowser()->Search(QStringLiteral("资料"));
            // A search puts this id into the request. It names no real folder, so confirming has
            // to return the folder that was searched from, and the comparison with `parent` below
            // would fail if the search id leaked out.
            QCOMPARE(ModelRequest().cid, QStringLiteral("000_Vyn"));
        } else if (situation == QLatin1String("row")) {
            // The child is selected while its parent is the folder shown, so the two candidates
            // differ and the expected id tells which one won.
            PressRow(View(page), child, Qt::NoModifier);
            expected = child;
        }
        dialog.OnBtnClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedPath(), QStringList{expected});
        QCOMPARE(SettingManager::GetInstance()->GetLastSelectedCid(), expected);
    }

    void nothingChosenKeepsTheDialogOpenButReturnAccepts()
    {
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        FolderPickerPage *page = dialog.GetPage();
        // Results without the folder searched in, and a view that shows no folder.
        Center()->SetFileListRequest(QStringLiteral("000_Vyn"), 0, QString(), QString(), 0, 0);
        // With an empty folder id here and the search id in the request, neither the view nor the
        // request offers a folder to fall back on.
        View(page)->SetNavPosition(QString(), 0, true, QString(), QString(), 0);
        dialog.OnBtnClick();
        // An open dialog has result 0, but so has a rejected one. The visibility check after it
        // tells them apart.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.GetSelectedPath().isEmpty());
        // Return takes another way than `OnBtnClick` here: it accepts although nothing was found
        // to choose. An accepted dialog can therefore come back with an empty path list, and
        // callers must allow for that.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.GetSelectedPath().isEmpty());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("firstRowSelected");
        QTest::newRow("Return confirms") << int(Qt::Key_Return) << true << false << false;
        QTest::newRow("Enter confirms") << int(Qt::Key_Enter) << true << false << false;
        QTest::newRow("Escape rejects") << int(Qt::Key_Escape) << false << false << false;
        // Down is handled by the page's shortcuts. The dialog stays open and the first row becomes
        // selected, which is the single folder the test made.
        QTest::newRow("a shortcut reaches the page") << int(Qt::Key_Down) << false << true << true;
        QTest::newRow("another key does nothing") << int(Qt::Key_Z) << false << true << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        QFETCH(bool, open);
        QFETCH(bool, firstRowSelected);
        const QString only = Folder(QStringLiteral("唯一"));
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(dialog.GetPage()), "0"), kWait);
        QTest::keyClick(&dialog, Qt::Key(key));
        // The result alone cannot separate "rejected" from "still open", as both are 0. The `open`
        // column covers that difference.
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.isVisible(), open);
        QCOMPARE(View(dialog.GetPage())->GetSelectedIds(),
                 firstRowSelected ? QStringList{only} : QStringList());
        // No row was selected when Return or Enter was pressed, so the choice is the folder shown,
        // the root.
        if (accepted)
            QCOMPARE(dialog.GetSelectedPath(), QStringList{"0"});
    }

    void closeButtonRejects()
    {
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        // The click does not wait for the listing: closing must work while the page is still
        // loading.
        QTest::mouseClick(dialog.GetPage()->GetCloseButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // The page's confirm button reaches the picker that embeds it.
    void confirmButtonChooses()
    {
        const QString chosen = Folder(QStringLiteral("目标"));
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(dialog.GetPage()), "0"), kWait);
        PressRow(View(dialog.GetPage()), chosen, Qt::NoModifier);
        QTest::mouseClick(dialog.GetPage()->GetOkButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedPath(), QStringList{chosen});

        const QString file = File(QStringLiteral("电影.srt"), "s");
        // The dialog above stored `chosen` when it was accepted. Without this the subtitle window
        // would open in that folder and never list the file at the root.
        Choose(QStringLiteral("0"));
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        window.show();
        CFileView *view = View(window.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0") && view->GetItemById(file), kWait);
        PressRow(view, file, Qt::NoModifier);
        // The spy is connected before the click, as the signal is expected to have been sent by
        // the time the click returns.
        QSignalSpy picked(&window, &CNetPathWnd::selSubtitles);
        QTest::mouseClick(window.GetPage()->GetOkButton(), Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), file);
        QVERIFY(window.isHidden());
    }

    void theFilesPageGetsItsRequestBack()
    {
        const QString other = Folder(QStringLiteral("别处"));
        Choose(other);
        // The last argument is the view mode, which is read back below together with the id. Both
        // must survive the picker.
        Center()->SetFileListRequest(QStringLiteral("4711"), 0, QString(), QString(), 0, 1);
        {
            // The dialog is never shown. Building it takes the shared request over, and destroying
            // it at the end of the scope puts the former one back.
            CNetPathDlg dialog(nullptr, false, QStringList());
            QCOMPARE(ModelRequest().cid, other);
        }
        QCOMPARE(ModelRequest().cid, QStringLiteral("4711"));
        QCOMPARE(ModelRequest().viewMode, 1);
    }

    // The upload picker's top level: the home folder first, then "/" and the
    // mounts. The path bar names the place it shows; 根目录 is the top only.
    void localPickerStartsAtHome()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("文档")));
        // A local folder's id is its path with a slash at the end. Leaving the slash out would
        // make the id comparisons below fail.
        const QString homeId = home.path() + QLatin1Char('/');
        const QByteArray savedHome = qgetenv("HOME");
        // Restores the variable even when a failed check leaves the function early, so that later
        // cases do not look for a home in a deleted directory.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
        qputenv("HOME", home.path().toUtf8());
        // "root/" is the id of the picker's own top level. It differs from "/", the root of the
        // file system, which is one of the entries listed in it.
        Center()->SetLocalRootPath(QStringLiteral("root/"));
        CNetPathDlg dialog(nullptr, true, QStringList());
        dialog.show();
        FolderPickerPage *page = dialog.GetPage();
        CFileView *view = View(page);
        QTRY_VERIFY_WITH_TIMEOUT(!ShownIds(view).isEmpty(), kWait);
        const QStringList top = ShownIds(view);
        QCOMPARE(top.first(), homeId);
        // `indexOf` gives -1 for a missing entry and 0 for the first, so this one comparison
        // demands that "/" is listed and comes after the home folder.
        QVERIFY(top.indexOf(QStringLiteral("/")) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(Crumbs(page), QStringList{QStringLiteral("根目录")}, kWait);

        view->OpenItem(QStringLiteral("/"));
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, QStringLiteral("/")), kWait);
        // Opening a local folder also moves the centre's local root path.
        QCOMPARE(Center()->GetLocalRootPath(), QStringLiteral("/"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Crumbs(page), (QStringList{QStringLiteral("根目录"), QStringLiteral("/")}), kWait);

        // Stands for a click on the first crumb and leads back to the top level.
        page->GetBrowser()->OnPathClicked(QStringLiteral("root/"));
        // `value(0)` gives an empty string while the list is still empty, so the poll can run
        // before the entries arrive.
        QTRY_VERIFY_WITH_TIMEOUT(ShownIds(view).value(0) == homeId, kWait);
        view->OpenItem(homeId);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, homeId), kWait);
        QCOMPARE(ShownIds(view), QStringList{homeId + QStringLiteral("文档/")});
        QStringList ids;
        const QStringList names = Crumbs(page, &ids);
        QCOMPARE(ids.first(), QStringLiteral("root/"));
        QCOMPARE(ids.last(), homeId);
        // The top is named once: the home folder must appear under a name of its own and not as a
        // second 根目录.
        QCOMPARE(names.count(QStringLiteral("根目录")), 1);
        QCOMPARE(names.first(), QStringLiteral("根目录"));
    }

    // Inside local folders whose names hold "_" (a home folder such as
    // /home/john_doe) the path bar names every level, in the list and in
    // the columns.
    void uploadPickerPathBarFollowsEveryLevel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("list") << 1;
        QTest::newRow("columns") << 3;
    }

    void uploadPickerPathBarFollowsEveryLevel()
    {
        QFETCH(int, mode);
        QTemporaryDir disk;
        QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("john_doe/my_docs/tax_2024")));
        const QString top = disk.path() + QLatin1Char('/');
        Center()->SetLocalRootPath(top);
        CNetPathDlg dialog(nullptr, true, QStringList());
        dialog.show();
        FolderPickerPage *page = dialog.GetPage();
        page->GetBrowser()->ChangeView(mode);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(page), top), kWait);
        QString folder = top;
        // Goes one level down on each round, with `folder` growing from the top to
        // ".../john_doe/", then ".../john_doe/my_docs/" and so on. The view is fetched anew each
        // time, so nothing depends on one view staying current when a folder opens in column mode.
        for (const char *name : {"john_doe", "my_docs", "tax_2024"}) {
            const QString child = folder + QLatin1String(name) + QLatin1Char('/');
            CFileView *view = View(page);
            QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(child), kWait);
            view->OpenItem(child);
            QTRY_VERIFY_WITH_TIMEOUT(Shows(View(page), child), kWait);
            folder = child;
            // A long path shows its last folders after "...".
            QTRY_COMPARE_WITH_TIMEOUT(Crumbs(page).last(), QString::fromLatin1(name), kWait);
            QStringList ids;
            const QStringList names = Crumbs(page, &ids);
            // However much of the middle is shortened, the first crumb stays the top level and the
            // last one the folder shown.
            QCOMPARE(names.first(), QStringLiteral("根目录"));
            QCOMPARE(ids.first(), QStringLiteral("root/"));
            QCOMPARE(ids.last(), folder);
        }
        // 确定 with nothing ticked still picks the folder shown.
        dialog.OnBtnClick();
        QCOMPARE(dialog.GetSelectedPath(), QStringList{folder});
    }

    // Return and keypad Enter, pressed where the focus is (the list), confirm
    // each picker with the ticked row: the upload picker, the move picker
    // and the subtitle window. Return opens nothing there.
    void returnInTheListConfirms_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Qt reports the Enter of the number pad as `Key_Enter` with this modifier. A handler that
        // compares the modifiers with none would miss it, so the rows carry it along.
        const int keypad = Qt::KeypadModifier;
        for (const char *picker : {"upload", "move", "subtitle"}) {
            QTest::newRow(QByteArray(picker).append(": Return").constData())
                << QString::fromLatin1(picker) << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::newRow(QByteArray(picker).append(": keypad Enter").constData())
                << QString::fromLatin1(picker) << int(Qt::Key_Enter) << keypad;
        }
    }

    void returnInTheListConfirms()
    {
        QFETCH(QString, picker);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Declared before the window, so that the directory outlives the picker that lists it.
        QTemporaryDir disk;
        QString ticked;
        std::unique_ptr<QWidget> window;
        if (picker == QLatin1String("upload")) {
            // The ticked folder has a folder inside, so that opening it by mistake would be
            // possible and visible. The comparison with `shown` at the end catches that.
            QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("a_b/inner")));
            Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
            ticked = disk.path() + QStringLiteral("/a_b/");
            window = std::make_unique<CNetPathDlg>(nullptr, true, QStringList());
        } else if (picker == QLatin1String("move")) {
            ticked = Folder(QStringLiteral("目标"));
            Folder(QStringLiteral("里面"), ticked);
            window = std::make_unique<CNetPathDlg>(nullptr, false, QStringList());
        } else {
            ticked = File(QStringLiteral("电影.srt"), "s");
            window = std::make_unique<CNetPathWnd>(nullptr, false, QStringList{".srt", ".ass"});
        }
        // Exactly one of the two casts succeeds, and the rest of the test branches on which.
        auto *dialog = qobject_cast<CNetPathDlg *>(window.get());
        auto *subtitles = qobject_cast<CNetPathWnd *>(window.get());
        FolderPickerPage *page = dialog ? dialog->GetPage() : subtitles->GetPage();
        std::unique_ptr<QSignalSpy> picked;
        if (subtitles)
            picked = std::make_unique<QSignalSpy>(subtitles, &CNetPathWnd::selSubtitles);
        window->show();
        // Qt reports no focus widget without an active window, and nothing here activates the
        // window by itself.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        CFileView *view = View(page);
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(ticked), kWait);
        const QString shown = view->GetFolder().GetId();
        PressRow(view, ticked, Qt::NoModifier);
        QCOMPARE(view->GetSelectedIds(), QStringList{ticked});
        auto *list = view->findChild<QListWidget *>();
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // The key is sent to the focused list, not to the window, so it has to find its way from
        // there to the picker as a real one would. The list must not use it up by opening the row.
        QTest::keyClick(
            QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (dialog) {
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(dialog->GetSelectedPath(), QStringList{ticked});
        } else {
            QCOMPARE(picked->size(), 1);
            QCOMPARE(picked->at(0).at(0).toString(), ticked);
        }
        QVERIFY(window->isHidden());
        QCOMPARE(view->GetFolder().GetId(), shown);
    }

    // The new folder's name editor keeps its Return: the name is made and
    // the move picker stays open, its list showing the new folder.
    void returnInTheNameEditorMakesTheFolder()
    {
        CNetPathDlg dialog(nullptr, false, QStringList());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        FolderPickerPage *page = dialog.GetPage();
        CFileView *view = View(page);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0"), kWait);
        QTest::mouseClick(page->GetBrowser()->GetNewFolderButton(), Qt::LeftButton);
        // The button adds a row at once, under a provisional id and with its name editor open.
        const QString placeholder = IdOf(*view, QStringLiteral("新建文件夹"));
        QVERIFY(!placeholder.isEmpty());
        auto *row = qobject_cast<CFileItem *>(view->GetItemById(placeholder));
        QVERIFY(row);
        CEdit *editor = row->GetName()->GetEditor();
        QTRY_VERIFY(editor->isVisible());
        // Waits for the focus as well, because the key below goes to whatever widget has it.
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        editor->setText(QStringLiteral("新的目标"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Had the Return gone on to the dialog, the dialog would have been accepted and hidden by
        // now.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!IdOf(*view, QStringLiteral("新的目标")).isEmpty(), kWait);
        // A provisional id begins with a brace. The row must by now carry the id the service gave
        // the folder, since a later move needs a real target.
        QVERIFY(!IdOf(*view, QStringLiteral("新的目标")).startsWith(QLatin1Char('{')));
    }

    // The row that comes to lie under the pointer in the folder the
    // double-click opened stays unticked: 确定 would choose it instead.
    void doubleClickEntersAndTicksNothing_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("onName");
        QTest::newRow("upload picker, row") << true << false;
        QTest::newRow("upload picker, name") << true << true;
        QTest::newRow("cloud picker, row") << false << false;
        QTest::newRow("cloud picker, name") << false << true;
    }

    void doubleClickEntersAndTicksNothing()
    {
        QFETCH(bool, local);
        QFETCH(bool, onName);
        QTemporaryDir disk;
        QString folder;
        if (local) {
            // The opened folder needs entries of its own, so that a row comes to lie under the
            // resting pointer. `mkpath` makes the outer folder along with the inner one.
            QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("甲/bin")));
            QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("甲/etc")));
            Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
            folder = disk.path() + QStringLiteral("/甲/");
        } else {
            folder = Folder(QStringLiteral("甲"));
            Folder(QStringLiteral("bin"), folder);
            Folder(QStringLiteral("etc"), folder);
        }
        CNetPathDlg dialog(nullptr, local, QStringList());
        dialog.show();
        // The button events go through the window's native handle, so the window must be exposed
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CFileView *view = View(dialog.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(folder), kWait);
        DoubleClickRow(view, folder, onName);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder) && view->GetEntriesForTest().size() == 2,
                                 kWait);
        // The selection is checked in three places: the view's list of ids, the row's own state
        // and its check box. A tick left in one of them alone would still mislead the user or the
        // confirm button.
        QCOMPARE(view->GetSelectedIds(), QStringList());
        for (const QString &id : ShownIds(view)) {
            auto *row = static_cast<CFileItem *>(view->GetItemById(id));
            QVERIFY(row);
            QVERIFY2(!row->IsSelected() && !row->GetCheckButton()->IsChecked(), qPrintable(id));
        }
        // With nothing ticked the picker chooses the folder it shows.
        dialog.OnBtnClick();
        QCOMPARE(dialog.GetSelectedPath(), QStringList{folder});
    }

    // The refresh button of the upload picker lists the folder again: a file
    // saved meanwhile can be chosen.
    void uploadPickerRefreshShowsNewFiles()
    {
        QTemporaryDir disk;
        QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("甲")));
        const QString folder = disk.path() + QLatin1Char('/');
        Center()->SetLocalRootPath(folder);
        CNetPathDlg dialog(nullptr, true, QStringList());
        dialog.show();
        CFileView *view = View(dialog.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder), kWait);
        QCOMPARE(ShownIds(view), QStringList{folder + QStringLiteral("甲/")});
        // Made after the first listing was checked, so it can come into view only through a new
        // listing. Opening for writing and closing leaves an empty file, which is enough.
        QFile later(folder + QStringLiteral("新.txt"));
        QVERIFY(later.open(QIODevice::WriteOnly));
        later.close();
        QTest::mouseClick(dialog.GetPage()->GetBrowser()->findChild<CLabelButton *>(
                              QStringLiteral("refreshButton")),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            ShownIds(view),
            (QStringList{folder + QStringLiteral("甲/"), folder + QStringLiteral("新.txt")}),
            kWait);
        // Refreshing must stay in the same folder and not fall back to the top level.
        QCOMPARE(Center()->GetLocalRootPath(), folder);
    }

    void selectionModes_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("chosen");
        QTest::newRow("cloud: one row") << false << 1;
        QTest::newRow("local: both, in selection order") << true << 2;
    }

    void selectionModes()
    {
        QFETCH(bool, local);
        QFETCH(int, chosen);
        QTemporaryDir disk;
        QString first;
        QString second;
        if (local) {
            QDir(disk.path()).mkdir(QStringLiteral("甲"));
            QDir(disk.path()).mkdir(QStringLiteral("乙"));
            Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
            // The row pressed first is the folder made second. The expected order is thus the
            // order of pressing and not that of creation.
            first = disk.path() + QStringLiteral("/乙/");
            second = disk.path() + QStringLiteral("/甲/");
        } else {
            second = Folder(QStringLiteral("甲"));
            first = Folder(QStringLiteral("乙"));
        }
        CNetPathDlg dialog(nullptr, local, QStringList());
        dialog.show();
        CFileView *view = View(dialog.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(first) && view->GetItemById(second), kWait);
        PressRow(view, first, Qt::NoModifier);
        // The same Ctrl press has two outcomes. The upload picker adds the row and returns both
        // ids; the cloud picker moves its single selection and returns the second id alone.
        PressRow(view, second, Qt::ControlModifier);
        dialog.OnBtnClick();
        const QStringList expected = chosen == 2 ? QStringList{first, second} : QStringList{second};
        QCOMPARE(dialog.GetSelectedPath(), expected);
        // A local path must not replace the remembered cloud folder, which still holds the value
        // from `init`.
        if (local)
            QCOMPARE(SettingManager::GetInstance()->GetLastSelectedCid(), QStringLiteral("0"));
    }

    void headings_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("heading");
        QTest::newRow("folder") << false << QStringList() << "选择目标文件夹:";
        QTest::newRow("local") << true << QStringList() << "选择文件或文件夹:";
        QTest::newRow("subtitle") << false << QStringList{".srt", ".ass", ".saa"}
                                  << "选择字幕文件:";
    }

    void headings()
    {
        QFETCH(bool, local);
        QFETCH(QStringList, extensions);
        QFETCH(QString, heading);
        std::unique_ptr<QWidget> window;
        // The extensions decide which class is built: with none it is the dialog, with some it is
        // the subtitle window. Both share the object name, title and sizes checked below and
        // differ in their caption.
        if (extensions.isEmpty())
            window = std::make_unique<CNetPathDlg>(nullptr, local, extensions);
        else
            window = std::make_unique<CNetPathWnd>(nullptr, local, extensions);
        QCOMPARE(window->objectName(), QStringLiteral("CNetPathWnd"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vyn文件"));
        QCOMPARE(window->size(), QSize(800, 700));
        QCOMPARE(window->minimumSize(), QSize(550, 350));
        auto *caption = window->findChild<QLabel *>(QStringLiteral("captionLabel"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), heading);
    }

    // The upload picker's source cannot sort: its heads are plain, and paint
    // the same titles in the same ink as the move picker's sortable heads.
    void plainHeadsShowTheirTitles()
    {
        QTemporaryDir disk;
        Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
        CNetPathDlg upload(nullptr, true, QStringList());
        CNetPathDlg move(nullptr, false, QStringList());
        // Both pickers are shown and exposed before anything is grabbed, so that the heads have
        // their final sizes and are painted as on screen.
        for (CNetPathDlg *dialog : {&upload, &move}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        }
        FolderBrowser *plain = upload.GetPage()->GetBrowser();
        FolderBrowser *sortable = move.GetPage()->GetBrowser();
        const QStringList titles{"名称", "大小", "类型", "修改时间"};
        for (int i = 0; i < titles.size(); ++i) {
            const QImage shown = plain->GetTitle(i)->grab().toImage();
            QRect box;
            const QImage ink = Ink(shown, 0, &box);
            QVERIFY2(!box.isEmpty(), qPrintable(titles.at(i)));
            // The sortable head's title is its first ink; its sort mark follows.
            QRect sortableBox;
            // This first pass is needed only for the left edge of the ink. Its box also takes in
            // the sort mark and is too wide to compare.
            Ink(sortable->GetTitle(i)->grab().toImage(), 0, &sortableBox);
            QVERIFY(!sortableBox.isEmpty());
            QRect titleBox;
            // Cuts the sortable head down to the width of the plain title. If the plain ink is 24
            // wide and the sortable ink starts at x = 10, columns 10 to 33 remain, which leaves
            // out a mark further right.
            const QImage title = Ink(sortable->GetTitle(i)->grab().toImage().copy(
                                         QRect(sortableBox.x(), 0, box.width(), shown.height())),
                                     0,
                                     &titleBox);
            // Compared before the masks, because a difference in size is reported with its numbers
            // while the mask comparison says only that the title differs.
            QCOMPARE(titleBox.size(), box.size());
            QVERIFY2(ink == title, qPrintable(titles.at(i)));
        }
    }

    void subtitleChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        // The ending is in lower case although the file name is not, so the extension is matched
        // without regard to case. A name with no listed extension adds nothing and the bare hash
        // is reported.
        QTest::newRow("upper-case .ASS") << "Movie.ASS"
                                         << "___ass";
        QTest::newRow(".srt") << "电影.srt"
                              << "___srt";
        QTest::newRow("not a subtitle") << "notes.txt"
                                        << "";
    }

    void subtitleChoice()
    {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        // The file name is part of the content, so each data row has a hash of its own.
        const QByteArray content = "1\n00:00:01,000 --> 00:00:02,000\n" + name.toUtf8();
        const QString folder = Folder(QStringLiteral("字幕"));
        const QString file = File(name, content, folder);
        Choose(folder);
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        // Handed through unchanged as the third argument of the signal, so the receiver can tell
        // which item the subtitle was picked for.
        window.SetPid(QStringLiteral("video-7"));
        window.show();
        CFileView *view = View(window.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, folder), kWait);
        // The picker lists subtitles only; a file of another kind is chosen by id.
        view->SetItemSelected(file, true);
        QSignalSpy chosen(&window, &CNetPathWnd::selSubtitles);
        window.OnBtnClick();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), file);
        // The second argument is the folder the file lies in. The file is put in a subfolder so
        // that this id differs from the root's.
        QCOMPARE(chosen.at(0).at(1).toString(), folder);
        QCOMPARE(chosen.at(0).at(2).toString(), QStringLiteral("video-7"));
        // Hash and ending are joined into one string: for "Movie.ASS" it is the hash of the
        // content followed by "___ass".
        QCOMPARE(chosen.at(0).at(3).toString(), FakeRouteHelpers::Sha1Hex(content) + ending);
        QVERIFY(window.isHidden());
    }

    void subtitleWindowWarnsWithoutAFile_data()
    {
        QTest::addColumn<bool>("folderSelected");
        QTest::newRow("a folder selected") << true;
        QTest::newRow("nothing selected") << false;
    }

    void subtitleWindowWarnsWithoutAFile()
    {
        QFETCH(bool, folderSelected);
        const QString inner = Folder(QStringLiteral("第一季"));
        // A subtitle is on offer in both rows, so the warning is caused by the selection and not
        // by an empty list.
        File(QStringLiteral("电影.srt"), "s");
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        window.show();
        CFileView *view = View(window.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0"), kWait);
        if (folderSelected)
            PressRow(view, inner, Qt::NoModifier);
        QSignalSpy chosen(&window, &CNetPathWnd::selSubtitles);
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(chosen.size(), 0);
        // Unlike the folder picker, this window does not take a selected folder, or the folder
        // shown, as an answer. It stays open and gives the same message in both cases.
        QVERIFY(window.isVisible());
        QCOMPARE(ToastText(window.GetPage()), QStringLiteral("请选择一个字幕文件"));
    }

    // The subtitle window's keys: Ctrl+F opens the find bar, Return there
    // marks the match, the next Return ticks it and the one after chooses it.
    void subtitleWindowFindsByKeys()
    {
        const QString file = File(QStringLiteral("movie.srt"), "s");
        // A second file that does not match the search text, so that marking the right one is more
        // than marking the only row.
        File(QStringLiteral("other.ass"), "a");
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CFileView *view = View(window.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0") && view->GetItemById(file), kWait);
        auto *list = view->findChild<QListWidget *>();
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QSignalSpy chosen(&window, &CNetPathWnd::selSubtitles);
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(),
                     view->GetFindWnd()->findChild<QLineEdit *>(QStringLiteral("lineEdit")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("movie"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The match is marked but not yet selected. The selection follows with the next Return.
        QCOMPARE(view->MarkedMatchId(), file);
        // The bar gave the focus up: the keys go to the window.
        QCOMPARE(QApplication::focusWidget(), nullptr);
        // The first Return after the search turns the mark into a selection and must not send the
        // signal yet. With the row selected, the second one confirms it.
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(view->GetSelectedIds(), QStringList{file});
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), file);
        QVERIFY(window.isHidden());
    }

    void subtitleWindowHidesAndKeepsItsPage()
    {
        const QString season = Folder(QStringLiteral("第二季"));
        File(QStringLiteral("Movie.ASS"), "a", season);
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        window.show();
        FolderPickerPage *page = window.GetPage();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(page), "0"), kWait);
        page->GetBrowser()->OpenDir(season);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(View(page), season), kWait);
        // The files page behind moves on while the window is hidden.
        QTest::mouseClick(page->GetCloseButton(), Qt::LeftButton);
        QVERIFY(window.isHidden());
        // Changes the shared request while the window is hidden. The window has to take this newer
        // request as the one to give back later, not the one from before its first show.
        Center()->SetFileListRequest(QStringLiteral("4711"), 0, QString(), QString(), 0, 1);
        // Closing a window that is already hidden must change nothing.
        window.close();
        QVERIFY(window.isHidden());
        window.show();
        // Showing the window again puts its own folder back into the request. The page kept its
        // place, so no listing is waited for here.
        QCOMPARE(ModelRequest().cid, season);
        QCOMPARE(View(page)->GetDirId(), season);
        // Each hide returns the request, not only the first one or the destructor.
        window.hide();
        QCOMPARE(ModelRequest().cid, QStringLiteral("4711"));
    }

    void otherKeysLeaveTheSubtitleWindowAlone()
    {
        const QString file = File(QStringLiteral("电影.srt"), "s");
        CNetPathWnd window(nullptr, false, {".srt", ".ass", ".saa"});
        window.show();
        CFileView *view = View(window.GetPage());
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, "0"), kWait);
        PressRow(view, file, Qt::NoModifier);
        QSignalSpy chosen(&window, &CNetPathWnd::selSubtitles);
        QTest::keyClick(&window, Qt::Key_Z);
        // Escape rejects the folder dialog, but the subtitle window ignores it and keeps the
        // selection.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(view->GetSelectedIds(), QStringList{file});
        // Shows that the selection was still usable and that the spy would have recorded a signal
        // from the keys before.
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
    }
};

// The generated meta-object code is included at the end because the class with `Q_OBJECT` is
// defined in a source file and not in a header.
VYN_TEST_MAIN(TestNetPathDlg)
#include "tst_netpathdlg.moc"
