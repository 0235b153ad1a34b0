#include "client/core/CTransferData.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/core/TransferWritten.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/DownloadedItems.h"
#include "client/transfer/RemovalLook.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/TransferQuitWait.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

using namespace TransferEngineFixture;

namespace {
constexpr int kPageLimit = 3;
constexpr char kFolderPage[] = "/pc/ufile/downfolders";
// How long a held look waits for the test before it goes on by itself.
constexpr int kLookHoldMs = 20000;
constexpr int kFilesPerFolder = 1000;

class StandInWindow : public PageNavigatorStandIn, public WindowNoticesStandIn
{
};
} // namespace

// Deleting a task whose manager is still inside a folder listing: the
// window's thread only queues the removal, the queue's loop removes the
// task once the manager has seen its stop and ended.
class TestPageRemoval : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_dir;
    StandInWindow m_window;
    // The listing requests that reached the service, and their release.
    std::atomic<int> m_listings{0};
    QSemaphore m_release;
    std::atomic<bool> m_failListing{false};

    CTransferQueue *Downloads() { return Queue(TRANSFER_DOWNLOAD); }

    // A queued download of a folder whose listing takes two pages.
    void AddFolderTask(const QString &taskId)
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        for (int i = 0; i <= kPageLimit; ++i)
            m_api->AddFolder(QStringLiteral("F%1").arg(i), root);
        m_api->AddFile(QStringLiteral("f.txt"), "f", root);
        TransferFileInfo task = SaveTask(TRANSFER_DOWNLOAD, taskId, TASK_STATUS_WAITING, 0);
        task.fileid = QString::number(root);
        task.pick = m_api->PickCode(root);
        task.name = QStringLiteral("R");
        task.localname = task.name;
        task.path = m_dir.path() + QLatin1Char('/');
        DataCenter::GetInstance()->SaveTaskInfo(false, taskId, task);
        auto *queued = new CTransferTask(TRANSFER_DOWNLOAD, 0);
        queued->SetId(taskId);
        Downloads()->AddTask(queued);
    }

    // One turn of the download queue's loop; true once the task has left it.
    bool TurnUntilGone(const QString &taskId)
    {
        Downloads()->Turn();
        return Downloads()->GetTaskState(taskId) < 0;
    }

    // The download queue's own loop, as the program runs it.
    static void StartQueueLoop()
    {
        ThreadManager::GetInstance()->StartThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    }

    void StopQueueLoop()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->StopThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(
            threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")), 30000);
        Downloads()->ResumeSchedule();
    }

    bool Stored(const QString &taskId)
    {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(false, taskId, &task);
        return !task.taskid.isEmpty();
    }

    // A finished folder download of that many files, spread over folders
    // of kFilesPerFolder, whose record of written items holds each, and
    // queued as a restored task is; one file written through it.
    QString AddFinishedFolder(const QString &taskId, int files)
    {
        const QString root = m_dir.path() + QLatin1Char('/') + taskId;
        TransferFileInfo task = SaveTask(TRANSFER_DOWNLOAD, taskId, TASK_STATUS_FOLDER_FINISHED, 0);
        task.name = taskId;
        task.localname = taskId;
        task.path = m_dir.path() + QLatin1Char('/');
        DataCenter::GetInstance()->SaveTaskInfo(false, taskId, task);
        QList<LocalItem> written;
        const auto write = [&written](const QString &path, int type) {
            LocalItem item;
            if (LocalItem::Look(path, &item)) {
                item.path = path;
                item.type = type;
                written.append(item);
            }
        };
        if (!QDir().mkpath(root))
            return QString();
        write(root, LocalItem::Folder);
        for (int i = 0; i < files; ++i) {
            const QString folder = root + QStringLiteral("/d%1").arg(i / kFilesPerFolder);
            if (i % kFilesPerFolder == 0) {
                QDir().mkpath(folder);
                write(folder, LocalItem::Folder);
            }
            const QString path = folder + QStringLiteral("/f%1.txt").arg(i);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
                return QString();
            file.close();
            write(path, LocalItem::File);
        }
        if (!StoreWritten(taskId, written))
            return QString();
        auto *queued = new CTransferTask(TRANSFER_DOWNLOAD, 0);
        queued->SetId(taskId);
        Downloads()->AddTask(queued);
        return root;
    }

    // The written rows in one transaction of a connection of the test's own.
    static bool StoreWritten(const QString &taskId, const QList<LocalItem> &items)
    {
        QList<QPair<QString, LocalItem>> rows;
        for (const LocalItem &item : items)
            rows.append({taskId, item});
        return StoreWritten(rows);
    }

    static bool StoreWritten(const QList<QPair<QString, LocalItem>> &rows)
    {
        bool stored = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "written");
            db.setDatabaseName(DataCenter::GetInstance()->GetTransferStorePath(false));
            if (db.open() && db.transaction()) {
                QSqlQuery query(db);
                stored = true;
                for (const auto &row : rows)
                    stored = stored && TransferWritten::Record(query, row.first, row.second);
                stored = db.commit() && stored;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("written"));
        return stored;
    }

    // The removal rows of tasks whose ids start so, in the download store's
    // file, read by a connection of the test's own.
    static int RecordedRemovals(const QString &prefix)
    {
        int rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "removals");
            db.setDatabaseName(DataCenter::GetInstance()->GetTransferStorePath(false));
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("select count(*) from removal where taskid like ?"));
                query.addBindValue(prefix + QLatin1Char('%'));
                if (query.exec() && query.next())
                    rows = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("removals"));
        return rows;
    }

    // One turn of the download queue's loop; true once no removal is left.
    bool TurnUntilAllGone()
    {
        Downloads()->Turn();
        return Downloads()->GetRemovingList().isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LoadStores();
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new CTransferManageThread; });
        TransferQuitWait::SetPassMsForTest(5);
    }

    void init()
    {
        ResetQueues();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service(), kPageLimit);
        m_listings = 0;
        m_failListing = false;
        // The service holds every folder listing until the test lets it go.
        m_api->Service().SetGate([this](const FakeRequest &request, FakeReply &reply) {
            if (!request.path.startsWith(kFolderPage))
                return false;
            ++m_listings;
            m_release.tryAcquire(1, 60000);
            if (!m_failListing)
                return false;
            reply.status = 500;
            return true;
        });
    }

    void cleanup()
    {
        DownloadedItems::SetLookHookForTest({});
        CTransferData::SetLookReadHookForTest({});
        m_release.release(100);
        StopQueueLoop();
        CTransferListView::SetTickPeriodForTest(CTransferListView::kTickMs);
        ResetQueues();
        m_api->Service().SetGate({});
        m_api.reset();
        m_release.acquire(m_release.available());
    }

    // Once the held listing answers, the walk asks for no further page (a
    // listing that answered) nor a further try (one that failed).
    void removalWhileTheWalkWaits_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("between pages") << false;
        QTest::newRow("between tries") << true;
    }

    void removalWhileTheWalkWaits()
    {
        QFETCH(bool, failing);
        const QString id = QStringLiteral("walk-%1").arg(failing);
        m_failListing = failing;
        AddFolderTask(id);
        Downloads()->Turn();
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STARTED);
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);

        // Each of these returns while the listing is still held.
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, true);
        Downloads()->Turn();
        Downloads()->Turn();
        QVERIFY(ManagerRuns(TRANSFER_DOWNLOAD, id));
        QCOMPARE(Downloads()->GetRemovingList(), QStringList{id});
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STOPPED);
        QVERIFY(Stored(id));

        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QVERIFY(!Stored(id));
        QVERIFY(Downloads()->GetRemovingList().isEmpty());
        QCOMPARE(m_listings.load(), 1);
        QVERIFY(!QFileInfo::exists(m_dir.path() + QStringLiteral("/R")));
    }

    // A removal that keeps waiting tells the page once; the page says so.
    void slowRemovalSaysSo()
    {
        const QString id = QStringLiteral("slow");
        AddFolderTask(id);
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        page.resize(1000, 600);
        page.show();
        QSignalSpy delayed(Downloads(), &CTransferQueue::RemovalDelayed);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, false);
        for (int turn = 0; turn < CTransferQueue::kRemovalPatienceTurns + 5; ++turn)
            Downloads()->Turn();
        QCOMPARE(delayed.size(), 1);
        QCOMPARE(delayed.first().first().toString(), id);
        QCOMPARE(page.GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("“R”仍在停止，停止后即删除"));
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STOPPED);

        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QCOMPARE(delayed.size(), 1);
    }

    // A task made ready while its removal waits is not started again.
    void waitingRemovalNeverRestarts()
    {
        const QString id = QStringLiteral("again");
        AddFolderTask(id);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, false);
        Downloads()->Turn();
        Downloads()->Turn();
        TransferOperations::Push(OPERATE_READY, TRANSFER_DOWNLOAD, id);
        TransferOperations::Push(
            OPERATE_READY, TRANSFER_DOWNLOAD, QString::fromLatin1(ALL_TASKS_ID));
        Downloads()->Turn();
        Downloads()->Turn();
        Downloads()->Turn();
        QVERIFY(Downloads()->GetTaskState(id) != TASK_STATE_STARTED);
        // Nor shown waiting for a start that never comes.
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, id), TASK_STATUS_STOPPED);
        QVERIFY(Downloads()->GetRunningList().isEmpty());
        m_release.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 30000);
        QCOMPARE(m_listings.load(), 1);
    }

    // "删除" with the local files of a finished folder download: the page's
    // call records the removal and returns while the look at what the
    // download wrote is held, and a block thread's status write meanwhile
    // does not wait for it; nothing goes before the look ends. Then the
    // download's own items go; a file the user put in place of one, and a
    // link in place of another, stay, and nothing behind the link goes.
    void removalLooksAfterTheRecord_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("usersItems");
        QTest::newRow("the look completes") << 3 << false;
        QTest::newRow("the look meets items not the download's own") << 3 << true;
        QTest::newRow("20,000 written files") << 20000 << false;
    }

    void removalLooksAfterTheRecord()
    {
        QFETCH(int, files);
        QFETCH(bool, usersItems);
        const QString id = QStringLiteral("look-%1-%2").arg(files).arg(usersItems);
        const QString other = id + QStringLiteral("-running");
        SaveTask(TRANSFER_DOWNLOAD, other, TASK_STATUS_TRANSFERRING);
        const QString root = AddFinishedFolder(id, files);
        QVERIFY(!root.isEmpty());
        // The user's own file in place of one; a link in place of another.
        const QString users = root + QStringLiteral("/d0/f1.txt");
        const QString linked = root + QStringLiteral("/d0/f2.txt");
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString target = outside.path() + QStringLiteral("/theirs.txt");
        if (usersItems) {
            QVERIFY(QFile::remove(users));
            QFile file(users);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("mine"), qint64(4));
            file.close();
            QVERIFY(QFile::copy(users, target));
            QVERIFY(QFile::remove(linked));
            QVERIFY(QFile::link(target, linked));
        }
        // Shared with the look's thread, which may outlive a failed check.
        struct Hold
        {
            QSemaphore looking;
            QSemaphore release;
            std::atomic<bool> held{false};
        };
        const auto hold = std::make_shared<Hold>();
        DownloadedItems::SetLookHookForTest([hold, id](const TransferFileInfo &task) {
            if (task.taskid != id)
                return;
            hold->held = true;
            hold->looking.release();
            hold->release.tryAcquire(1, kLookHoldMs);
            hold->held = false;
        });
        // A block thread of another task writes its status once the look is held.
        QSemaphore wrote;
        std::atomic<bool> wroteWhileHeld{false};
        std::thread writer([&] {
            if (!hold->looking.tryAcquire(1, kLookHoldMs))
                return;
            DataCenter::GetInstance()->SetTaskStatus(false, other, TASK_STATUS_STOPPED);
            wroteWhileHeld = hold->held.load();
            wrote.release();
        });
        TransferOperations::Remove({id}, TRANSFER_DOWNLOAD, true);
        // Returned with the look still to come or held: it has stored nothing yet.
        const bool returnedBeforeTheLook = RemovalLook::Pending(id);
        const bool written = wrote.tryAcquire(1, kLookHoldMs);
        const bool whileHeld = wroteWhileHeld;
        for (int turn = 0; turn < 3; ++turn)
            Downloads()->Turn();
        const bool waited = hold->held && Stored(id)
                            && QFileInfo::exists(root + QStringLiteral("/d0/f0.txt"))
                            && Downloads()->GetRemovingList() == QStringList{id};
        hold->release.release();
        writer.join();
        QVERIFY(returnedBeforeTheLook);
        QVERIFY(written);
        QVERIFY(whileHeld);
        QVERIFY(waited);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, other), TASK_STATUS_STOPPED);
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilGone(id), 120000);
        QVERIFY(!Stored(id));
        if (!usersItems) {
            QVERIFY(!QFileInfo::exists(root));
            return;
        }
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/d0/f0.txt")));
        QFile kept(users);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
        QVERIFY(QFileInfo(linked).isSymLink());
        QCOMPARE(QFileInfo(linked).symLinkTarget(), target);
        QVERIFY(QFileInfo::exists(target));
    }

    // "清空已完成" with "同时删除本地文件" over a page of finished downloads:
    // the page's call returns with the removal recorded while the reads of
    // each task's blocks and written items, off the window's thread, are
    // held; nothing goes meanwhile and the page says the tasks still wait.
    // Then each download's own file goes.
    void clearingManyFinishedReadsOffTheWindowsThread()
    {
        const int count = 1000;
        QStringList ids;
        QStringList files;
        QList<QPair<QString, LocalItem>> written;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("clear-%1").arg(i);
            TransferFileInfo task = SaveTask(TRANSFER_DOWNLOAD, id, TASK_STATUS_FILE_FINISHED);
            task.path = m_dir.path() + QLatin1Char('/');
            DataCenter::GetInstance()->SaveTaskInfo(false, id, task);
            const QString path = task.path + task.localname;
            QVERIFY(TestFiles::Write(path, "x"));
            LocalItem item;
            QVERIFY(LocalItem::Look(path, &item));
            item.path = path;
            item.type = LocalItem::File;
            written.append({id, item});
            auto *queued = new CTransferTask(TRANSFER_DOWNLOAD, 0);
            queued->SetId(id);
            Downloads()->AddTask(queued);
            ids.append(id);
            files.append(path);
        }
        QVERIFY(StoreWritten(written));
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        page.resize(1000, 600);
        page.show();
        page.Reset(true, true);
        struct Hold
        {
            QSemaphore reading;
            QSemaphore release;
            std::atomic<bool> entered{false};
            std::atomic<bool> held{false};
            std::atomic<bool> onWindowThread{false};
        };
        const auto hold = std::make_shared<Hold>();
        CTransferData::SetLookReadHookForTest([hold](const QString &) {
            if (hold->entered.exchange(true))
                return;
            hold->onWindowThread = QThread::currentThread() == qApp->thread();
            hold->held = true;
            hold->reading.release();
            hold->release.tryAcquire(1, kLookHoldMs);
            hold->held = false;
        });
        DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) {
            DialogTest::Click(DialogTest::Child<QWidget>(box, "tickBox"));
            box->onConfirm();
        });
        DialogTest::Click(page.GetClearButton());
        const bool reading = hold->reading.tryAcquire(1, kLookHoldMs);
        const bool heldAfterTheCall = hold->held;
        const int recorded = RecordedRemovals(QStringLiteral("clear-"));
        // The stop and the removal, then the turns after which the page is told.
        for (int turn = 0; turn < CTransferQueue::kRemovalPatienceTurns + 5; ++turn)
            Downloads()->Turn();
        const QString toast = page.GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
        const int removing = Downloads()->GetRemovingList().size();
        const bool kept = Stored(ids.first()) && Stored(ids.last())
                          && QFileInfo::exists(files.first()) && QFileInfo::exists(files.last());
        hold->release.release();
        QVERIFY(reading);
        QVERIFY(heldAfterTheCall);
        QVERIFY(!hold->onWindowThread);
        QCOMPARE(recorded, count);
        QCOMPARE(removing, count);
        QVERIFY(kept);
        QVERIFY2(toast.endsWith(QStringLiteral("”仍在停止，停止后即删除")), qPrintable(toast));
        QTRY_VERIFY_WITH_TIMEOUT(TurnUntilAllGone(), 120000);
        for (const QString &path : qAsConst(files))
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &id : qAsConst(ids))
            QVERIFY2(!Stored(id), qPrintable(id));
    }

    // ‖ then ▶ on the row a moment apart, over the queue's own loop: the
    // second click starts the task whether or not the loop has applied the
    // stop by then. The list ticks only where a row says so.
    void quickStopThenStart_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("tick");
        QTest::newRow("0.1 s") << 100 << false;
        QTest::newRow("0.2 s") << 200 << false;
        QTest::newRow("0.3 s") << 300 << false;
        QTest::newRow("0.5 s") << 500 << false;
        QTest::newRow("0.3 s, the list ticks between") << 300 << true;
    }

    void quickStopThenStart()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, tick);
        const QString id = QStringLiteral("quick-%1-%2").arg(pauseMs).arg(tick);
        AddFolderTask(id);
        Downloads()->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 1, 30000);
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        QWidget page;
        page.resize(1100, 600);
        auto *view = new CTransferListView(&page, 64, 64, TRANSFER_DOWNLOAD);
        view->setGeometry(0, 0, 1095, 580);
        page.show();
        view->UpdateLayout();
        view->Refresh(true);
        auto *row = static_cast<CTransferItem *>(view->GetItemById(id));
        QVERIFY(row);
        QCOMPARE(row->GetMode(), 0);
        StartQueueLoop();

        DialogTest::Click(row->GetAction());
        QCOMPARE(row->GetMode(), 1);
        QTest::qWait(pauseMs);
        if (tick)
            view->TickForTest();
        DialogTest::Click(row->GetAction());
        QCOMPARE(row->GetMode(), 0);
        // The stopped run ends once its listing answers; the new run lists again.
        m_release.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_listings.load(), 2, 30000);
        QCOMPARE(Downloads()->GetTaskState(id), TASK_STATE_STARTED);
        QCOMPARE(StoredStatus(TRANSFER_DOWNLOAD, id), TASK_STATUS_TRANSFERRING);
        view->TickForTest();
        QCOMPARE(row->GetMode(), 0);
    }
};

VYN_TEST_MAIN(TestPageRemoval)
#include "tst_pageremoval.moc"
