#include "TransferTasks.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/TransferQuitWait.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/TranfersDetailWnd.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/QStatusLabel.h"
#include "client/widgets/RowOrderHold.h"
#include "common/CBaseThread.h"
#include "common/DelayTimer.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QWindow>

#include <memory>

using namespace TransferTasks;

namespace {
// A task manager that ignores stop requests until the test lets it go.
QSemaphore s_release;

// initTestCase registers this as the creator for the manager thread type, so a manager that
// ThreadManager starts under that type in this process is one of these.
class StuckManager : public CBaseThread
{
public:
    void run() override
    {
        CBaseThread::run();
        // The semaphore starts at zero, so the thread parks here after the base run. One release()
        // lets exactly one such thread end, so a test that starts a manager owes it one release.
        s_release.acquire();
    }
};
} // namespace

// Qt Test runs the private slots as tests, pairing each with its _data slot. Helpers are therefore
// plain members, and OpenInBrowser is a public slot: it can be called by name without being run as
// a test.
class TestTransferList : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_page;
    // Set by MakeView, and usable only until cleanup drops the page. A test has to call MakeView
    // before it touches this.
    CTransferListView *m_view = nullptr;
    // Text of each question answered so far, with "|option" added when the box offered its tick
    // box.
    QStringList m_boxes;
    QStringList m_opened;

    // Tests add their tasks first and load the list themselves afterwards. The page is made larger
    // than the view, 1100x600 against 1095x580, which leaves a strip at the right and bottom where
    // the pointer is in the window but off the list.
    void MakeView(int direction)
    {
        m_page = std::make_unique<QWidget>();
        m_page->resize(1100, 600);
        m_view = new CTransferListView(m_page.get(), 64, 64, direction);
        m_view->setGeometry(0, 0, 1095, 580);
        m_page->show();
        m_view->UpdateLayout();
    }

    QStringList RowIds()
    {
        QStringList ids;
        m_view->GetItemIds(&ids);
        return ids;
    }

    // The cast is unchecked and callers use the result directly, so ask only for an id that the
    // last refresh has listed.
    CTransferItem *Row(const QString &id)
    {
        return static_cast<CTransferItem *>(m_view->GetItemById(id));
    }

    // Answers the next question: accept (ticking the option when offered) or cancel.
    void AnswerPrompt(bool accept)
    {
        // Call this before the click that raises the question: a modal box holds up the click
        // until it is answered, so nothing placed after the click could answer it.
        DialogTest::WhenModal<MyMessageBox>([this, accept](MyMessageBox *box) {
            auto *option = box->findChild<CheckButton *>(QStringLiteral("tickBox"));
            // A download's delete question is noted as "确定删除所选任务？|option", an upload's without the
            // suffix. isHidden() tells whether the option itself was hidden, whatever the state of
            // its parents.
            m_boxes.append(box->findChild<QLabel *>(QStringLiteral("textLabel"))->text()
                           + (option->isHidden() ? QString() : QStringLiteral("|option")));
            // The tick must be set before accept() closes the box. It shows up as the last field
            // of the remove record: "3::t:1" instead of "3::t:0".
            if (!option->isHidden())
                option->SetChecked(true);
            if (accept)
                box->accept();
            else
                box->reject();
        });
    }

    // Clicks the link at the right end of a status line as the pointer does.
    static void ClickLink(QStatusLabel *line)
    {
        const QPoint at(line->width() * 9 / 10, line->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(line, &move);
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, at);
    }

public slots:
    // Stands in for the system browser.
    void OpenInBrowser(const QUrl &url) { m_opened.append(url.toString()); }

private slots:
    void initTestCase()
    {
        // The addresses expected in statusLinks_data are fixed text starting with http, so domains
        // inherited from the environment and the https setting must not leak into the run.
        qunsetenv("VYN_MAIN_DOMAIN");
        qunsetenv("VYN_TEST_DOMAIN");
        SettingManager::GetInstance()->SetUseHttps(false);
        // Qt calls the handler by its name, so OpenInBrowser has to stay a slot with exactly that
        // spelling. Both schemes are taken over, so that no web link can start a real browser.
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenInBrowser");
        WidgetFixture::UseFixedFont();
        // The view's own tick stays out of the way: the tests tick by hand.
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        TransferQuitWait::SetPassMsForTest(1);
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new StuckManager; });
        OpenStores(QStringLiteral("81"));
    }

    // Runs before each test and each data row. The stores are opened once for all of them, and ids
    // such as "t" and "a" are used again and again.
    void init() { Clear(); }

    // Runs after a failed test too. The view goes first, so it is no longer there when the next
    // init() clears the stores.
    void cleanup()
    {
        m_page.reset();
        m_boxes.clear();
        m_opened.clear();
    }

    // Running tasks first, each group newest first; preview tasks ("pdf")
    // are neither listed nor counted.
    void ordersRunningFirst()
    {
        Add(0, QStringLiteral("s1"), TASK_STATUS_STOPPED);
        Add(0, QStringLiteral("r1"), TASK_STATUS_TRANSFERRING);
        Add(0, QStringLiteral("w1"), TASK_STATUS_WAITING);
        Add(0, QStringLiteral("doc-pdf"), TASK_STATUS_FILE_FINISHED);
        Add(0, QStringLiteral("r2"), TASK_STATUS_TRANSFERRING);
        Add(0, QStringLiteral("f1"), TASK_STATUS_FILE_FINISHED);
        Add(0, QStringLiteral("g1"), TASK_STATUS_FOLDER_FINISHED, QString(), 0);
        Add(1, QStringLiteral("u1"), TASK_STATUS_FILE_FINISHED);
        MakeView(0);
        m_view->Refresh(true);
        // Tasks were added as s1, r1, w1, r2, f1, g1. The running pair comes out as r2, r1 and the
        // rest reversed as g1, f1, w1, s1: waiting, stopped and finished tasks form one group. u1
        // is an upload and stays out of this list.
        QCOMPARE(RowIds(), QStringList({"r2", "r1", "g1", "f1", "w1", "s1"}));
        QCOMPARE(m_view->CountFinished(), 2);
        QCOMPARE(m_view->GetLastFinished(), 2);
        // The store changes: a reload follows it and keeps the order rule.
        SetStatus(0, QStringLiteral("s1"), TASK_STATUS_TRANSFERRING);
        m_view->Refresh(false);
        // s1 joins the running group but lands behind r2 and r1, because place within a group goes
        // by when a task was added, not by when it started.
        QCOMPARE(RowIds(), QStringList({"r2", "r1", "s1", "g1", "f1", "w1"}));
    }

    // While the pointer is over the list, a refresh keeps the rows where they
    // stand (their state still changes), so that a click lands on the task it
    // was aimed at; running tasks come first again once the pointer leaves or
    // the hold's time passes without a click on the list.
    void rowsStayUnderThePointer_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("clicks keep coming") << "click";
        QTest::newRow("no click for the hold's time") << "wait";
        QTest::newRow("the pointer leaves") << "leave";
    }

    void rowsStayUnderThePointer()
    {
        QFETCH(QString, then);
        // The hold is measured on a clock the test moves by hand. The guard puts the real clock
        // back even when a failed check returns early.
        DelayTimer::UseTestClock(true);
        const auto realClock = qScopeGuard([] { DelayTimer::UseTestClock(false); });
        for (const char *id : {"a", "b", "c"})
            Add(0, QString::fromLatin1(id), TASK_STATUS_STOPPED);
        MakeView(0);
        m_view->Refresh(true);
        const QStringList placed{"c", "b", "a"};
        QCOMPARE(RowIds(), placed);
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QWindow *window = m_page->windowHandle();
        auto *list = m_view->findChild<QListWidget *>();
        const QRect rowA = list->visualItemRect(Row(QStringLiteral("a"))->GetListItem());
        // Five pixels in and 32 down from the row's top left corner, 32 being half of the 64 that
        // MakeView passes to the view. The point is translated to page coordinates because the
        // mouse events go to the page and its window.
        const QPoint onA = list->viewport()->mapTo(m_page.get(), rowA.topLeft() + QPoint(5, 32));
        // The pointer comes into the window from outside, over the row.
        QCursor::setPos(m_page->mapToGlobal(QPoint(-50, -50)));
        QTest::mouseMove(m_page.get(), onA);
        QVERIFY(m_view->underMouse());
        SetStatus(0, QStringLiteral("a"), TASK_STATUS_TRANSFERRING);
        // Stops 500 ms short of the full hold, so the tick that follows must take in the new
        // status without moving the row.
        DelayTimer::AdvanceTestClock(RowOrderHold::kHoldMs - 500);
        m_view->TickForTest();
        QCOMPARE(RowIds(), placed);
        // Mode 0 is the running look, where a stopped row has mode 1: the row was repainted
        // although it kept its place.
        QCOMPARE(Row(QStringLiteral("a"))->GetMode(), 0);
        const QStringList runningFirst{"a", "c", "b"};
        if (then == QLatin1String("click")) {
            // The click starts the hold afresh. Another kHoldMs - 500 later the rows still stand,
            // and only the last 500 ms complete a full hold counted from the click.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onA);
            DelayTimer::AdvanceTestClock(RowOrderHold::kHoldMs - 500);
            m_view->TickForTest();
            QCOMPARE(RowIds(), placed);
            DelayTimer::AdvanceTestClock(500);
        } else if (then == QLatin1String("wait")) {
            DelayTimer::AdvanceTestClock(500);
        } else {
            // On the 1100x600 page this is (1098, 598): inside the window but past the view's
            // 1095x580, so the pointer leaves the list and not the window.
            QTest::mouseMove(window, QPoint(m_page->width() - 2, m_page->height() - 2));
        }
        // No branch ticks after its last step, so the new order has to come from the hold ending,
        // not from the next tick.
        QCOMPARE(RowIds(), runningFirst);
    }

    // A task the engine removed leaves the selection with its row, and the
    // page hears of it: its commands never name that task again.
    void removedTaskLeavesTheSelection()
    {
        Add(0, QStringLiteral("a"), TASK_STATUS_STOPPED);
        Add(0, QStringLiteral("b"), TASK_STATUS_STOPPED);
        MakeView(0);
        m_view->Refresh(true);
        m_view->SetItemSelected(QStringLiteral("a"), true);
        m_view->SetItemSelected(QStringLiteral("b"), true);
        // Created after both selections, so the spy sees only the change that the removal causes.
        QSignalSpy changes(m_view, &CListView::selectChange);
        DataCenter::GetInstance()->RemoveTasksFromDB(false, {QStringLiteral("a")}, false);
        m_view->TickForTest();
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("b")});
        QCOMPARE(changes.size(), 1);
        // The signal's second argument agrees with the one id still selected.
        QCOMPARE(changes.last().at(1).toInt(), 1);
    }

    // The first tick after loading takes the count; completions after it
    // are announced once, together.
    void announcesCompletionsOnce()
    {
        Add(1, QStringLiteral("a"), TASK_STATUS_TRANSFERRING);
        Add(1, QStringLiteral("b"), TASK_STATUS_TRANSFERRING);
        Add(1, QStringLiteral("c"), TASK_STATUS_FILE_FINISHED);
        Add(1, QStringLiteral("x-pdf"), TASK_STATUS_TRANSFERRING);
        MakeView(1);
        QSignalSpy success(m_view, &CTransferListView::transferSuccess);
        // This tick sets the starting count at 1, for c, and announces nothing: tasks already
        // finished at loading are not news.
        m_view->TickForTest();
        QCOMPARE(success.count(), 0);
        SetStatus(1, QStringLiteral("a"), TASK_STATUS_FILE_FINISHED);
        SetStatus(1, QStringLiteral("b"), TASK_STATUS_FOLDER_FINISHED);
        SetStatus(1, QStringLiteral("x-pdf"), TASK_STATUS_FILE_FINISHED);
        m_view->TickForTest();
        QCOMPARE(success.count(), 1);
        // The count went from 1 to 3, so one signal carries 2. x-pdf finished as well but is a
        // preview task and adds nothing.
        QCOMPARE(success.at(0).at(0).toInt(), 2);
        m_view->TickForTest();
        QCOMPARE(success.count(), 1);
    }

    // Deleted finished tasks lower the count, so the next completion is
    // still announced.
    void countFollowsDeletions()
    {
        Add(0, QStringLiteral("a"), TASK_STATUS_FILE_FINISHED);
        Add(0, QStringLiteral("b"), TASK_STATUS_FILE_FINISHED);
        Add(0, QStringLiteral("c"), TASK_STATUS_TRANSFERRING);
        MakeView(0);
        QSignalSpy success(m_view, &CTransferListView::transferSuccess);
        m_view->TickForTest();
        // The engine applies the remove record on its own schedule.
        DataCenter::GetInstance()->RemoveTasksFromDB(false, {QStringLiteral("a")}, false);
        m_view->TickForTest();
        // The finished count drops from 2 to 1 here, and a drop is not announced. When c finishes
        // it is 2 again; had the old 2 been kept, that would look like no change and c would go
        // unreported.
        QCOMPARE(success.count(), 0);
        SetStatus(0, QStringLiteral("c"), TASK_STATUS_FILE_FINISHED);
        m_view->TickForTest();
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.at(0).at(0).toInt(), 1);
    }

    // Statuses are given as plain numbers that the row names explain. A record such as "2:t::0"
    // has the task id in its second field. A triggered value of -1 means the button queues a
    // record and emits no action.
    void actionButton_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("triggered");
        QTest::newRow("running download stops") << 0 << 1 << QStringList{"2:t::0"} << -1;
        QTest::newRow("waiting upload stops") << 1 << 0 << QStringList{"2:t::0"} << -1;
        QTest::newRow("stopped download starts") << 0 << 2 << QStringList{"1:t::0"} << -1;
        QTest::newRow("finished download opens its folder") << 0 << 8 << QStringList() << 3;
        QTest::newRow("finished upload opens its cloud folder") << 1 << 16 << QStringList() << 9;
    }

    void actionButton()
    {
        QFETCH(int, direction);
        QFETCH(int, status);
        QFETCH(QStringList, records);
        QFETCH(int, triggered);
        Add(direction, QStringLiteral("t"), status);
        MakeView(direction);
        m_view->Refresh(true);
        QSignalSpy actions(m_view, &CTransferListView::triggered);
        int code = -1;
        connect(m_view, &CTransferListView::triggered, this, [&code](QAction *action) {
            code = action->data().toInt();
        });
        DialogTest::Click(Row(QStringLiteral("t"))->GetAction());
        QCOMPARE(DescribeAll(direction), records);
        QCOMPARE(code, triggered);
        // Opening a folder works through the selection, so the row gets selected first. Starting
        // and stopping leave the selection alone.
        QCOMPARE(m_view->GetSelectedIds(),
                 triggered < 0 ? QStringList() : QStringList{QStringLiteral("t")});
    }

    // Each deletion queues two records in this order: 2, which stops, then 3, which removes. Their
    // ids sit in the third field, unlike the button's own stop record, and the last field of the
    // second says whether local files go too.
    void deleteButton_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("download, local files too")
            << 0 << "确定删除所选任务？|option" << QStringList{"2::t:0", "3::t:1"};
        QTest::newRow("upload, no option")
            << 1 << "确定删除所选任务？" << QStringList{"2::t:0", "3::t:0"};
    }

    void deleteButton()
    {
        QFETCH(int, direction);
        QFETCH(QString, box);
        QFETCH(QStringList, records);
        Add(direction, QStringLiteral("t"), TASK_STATUS_TRANSFERRING);
        MakeView(direction);
        m_view->Refresh(true);
        AnswerPrompt(true);
        DialogTest::Click(Row(QStringLiteral("t"))->GetDelete());
        QCOMPARE(m_boxes, QStringList{box});
        QCOMPARE(DescribeAll(direction), records);
    }

    void cancelledDeleteSendsNothing()
    {
        Add(0, QStringLiteral("t"), TASK_STATUS_TRANSFERRING);
        MakeView(0);
        m_view->Refresh(true);
        AnswerPrompt(false);
        DialogTest::Click(Row(QStringLiteral("t"))->GetDelete());
        // Shows that the question really was asked, so the empty queue below comes from the
        // refusal and not from a click that missed.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(DescribeAll(0).isEmpty());
    }

    // The removal is queued at once and the managers are asked to quit: a
    // manager that has not ended does not hold up the window.
    void removeDoesNotWaitForManagers()
    {
        // Only "a" gets a manager, started before Remove so that there is a live thread to ask.
        // Neither id is added as a task: the records are built from the ids passed in.
        const QString stuck = TransferOperations::ManagerThreadId(QStringLiteral("a"), 0);
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_TRANSFER_MANAGE, stuck));
        TransferOperations::Remove({QStringLiteral("a"), QStringLiteral("b")}, 0, true);
        // Remove has returned while the manager is still parked on the semaphore, which proves
        // that it did not wait.
        QVERIFY(!TransferQuitWait::IsQuit(stuck));
        QCOMPARE(DescribeAll(0), QStringList({"2::a,b:0", "3::a,b:1"}));
        s_release.release();
        // The quit is noticed some time after the release, so it is polled for, up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(TransferQuitWait::IsQuit(stuck), 10000);
    }

    // Each link of a stopped row opens its own page; only the default link
    // opens the task's details.
    void statusLinks_data()
    {
        // taskError goes on the task; elementError, errorCode and message go on one failed
        // element. opened is the beginning of the expected address, which lets the upload appeal
        // stop at "&time=" and leave the changing value unchecked. An empty opened means that the
        // details window is expected instead.
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("taskError");
        QTest::addColumn<int>("elementError");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no space") << 1 << 1 << 0x8001 << 0 << 0 << QString() << "扩容"
                                  << "http://vip.vyn.example/order/mycoupon/?t=space";
        QTest::newRow("needs VIP") << 0 << 1 << 0 << 1 << 0 << "需要升级VIP"
                                   << "立即升级"
                                   << "http://vip.vyn.example";
        QTest::newRow("upload appeal")
            << 1 << 1 << 0 << 0 << 414 << "含违规内容@@@appeal_id=7"
            << "申诉"
            << "http://www.vyn.example/?ct=public_share&ac=appeal&showType=uploadBatch&appeal_id=7"
               "&time=";
        // The part of the message after "@@@" goes into the address. Here it brings its own "&"
        // and in the upload row it does not, yet both addresses must have exactly one before
        // appeal_id.
        QTest::newRow("download appeal")
            << 0 << 1 << 0 << 0 << 414 << "含违规内容@@@&appeal_id=8"
            << "申诉"
            << "http://www.vyn.example/?ct=public_share&ac=appeal&source=3&appeal_id=8";
        QTest::newRow("folder details")
            << 0 << 0 << 0 << 5 << 0 << QString() << "查看详情" << QString();
    }

    void statusLinks()
    {
        QFETCH(int, direction);
        QFETCH(int, type);
        QFETCH(int, taskError);
        QFETCH(int, elementError);
        QFETCH(int, errorCode);
        QFETCH(QString, message);
        QFETCH(QString, link);
        QFETCH(QString, opened);
        TransferFileInfo task
            = Add(direction, QStringLiteral("t"), TASK_STATUS_STOPPED, QString(), type);
        task.error = taskError;
        // The "no space" row gets no failed element, so its link has to come from the task's own
        // error.
        if (elementError != 0 || errorCode != 0) {
            TransferElementInfo element;
            element.name = QStringLiteral("a.bin");
            element.error = elementError;
            element.errorcode = errorCode;
            element.message = message;
            task.failed = {element};
        }
        // task is a local copy of what Add returned, so the errors reach the row only if it is
        // saved back before the view loads.
        DataCenter::GetInstance()->SaveTaskInfo(direction == 1, task.taskid, task);
        MakeView(direction);
        m_view->Refresh(true);
        QStatusLabel *line = Row(QStringLiteral("t"))->GetSecondLine();
        QVERIFY(line->IsLinkShown());
        QCOMPARE(line->GetLinkText(), link);
        // The details window is modal: closed as soon as it is up.
        QStringList details;
        // The details window runs its own event loop inside ClickLink, so the timer has to be
        // running before the click. It fires within that loop every 20 ms and rejects the window,
        // which lets ClickLink return.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&details] {
            if (auto *window
                = qobject_cast<TranfersDetailWnd *>(QApplication::activeModalWidget())) {
                details.append(window->windowTitle());
                window->reject();
            }
        });
        closer.start(20);
        ClickLink(line);
        closer.stop();
        if (opened.isEmpty()) {
            // The default link must open one details window and nothing in the browser; the checks
            // after this branch demand the reverse.
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(details.size(), 1);
            return;
        }
        QVERIFY(details.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        QVERIFY2(m_opened.first().startsWith(opened), qPrintable(m_opened.first()));
    }

    // A click on a name opens the task: files as files, folders as folders.
    void openItem_data()
    {
        // Type 1 is a file and 0 a folder. Codes 3 and 9 are the same ones that the action button
        // of a finished row emits.
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::newRow("download file") << 0 << 1 << 4;
        QTest::newRow("download folder") << 0 << 0 << 3;
        QTest::newRow("upload folder") << 1 << 0 << 9;
    }

    void openItem()
    {
        QFETCH(int, direction);
        QFETCH(int, type);
        QFETCH(int, code);
        // The task is stopped on purpose: opening by name does not depend on the task being
        // finished, unlike the action button, which would start it.
        Add(direction, QStringLiteral("t"), TASK_STATUS_STOPPED, QString(), type);
        MakeView(direction);
        m_view->Refresh(true);
        int opened = -1;
        connect(m_view, &CTransferListView::triggered, this, [&opened](QAction *action) {
            opened = action->data().toInt();
        });
        m_view->OpenItem(QStringLiteral("t"));
        QCOMPARE(opened, code);
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("t")});
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
VYN_TEST_MAIN(TestTransferList)
#include "tst_transferlist.moc"
