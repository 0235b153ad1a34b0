// Transfers asked for while the stored tasks are loaded and queued wait for
// nothing; and the store whose writes fail for space, or that cannot be
// written at all, while a download runs is told once and written whole once
// it can be. Every row runs as an
// ordinary user, so that none passes only as root.
#include "StoreLoadSuite.h"
#include "testing/support/TestMain.h"

#include <sqlite3.h>

using namespace StoreLoad;

namespace {
// How the store's writes start failing while a download runs: the store's
// seam fails every commit with an I/O error or as read-only, or the data
// folder's own ext4 file system meets an error and turns read-only, and is
// repaired (unmounted, checked, mounted) before the store can be written.
enum Turn { SeamIoError, SeamReadOnly, Ext4Fails };

// Marks the child and the parent of an ext4 row leave each other in the home.
const QString kBreakMark = QStringLiteral("/break");
const QString kBrokenMark = QStringLiteral("/broken");
const QString kRepairedMark = QStringLiteral("/repaired");

bool Mark(const QString &path)
{
    QFile mark(path);
    return mark.open(QIODevice::WriteOnly);
}
} // namespace

class TestStoreLoadTransfers : public Suite
{
    Q_OBJECT

private:
    // The child's side of five hand-overs while the stored uploads queue.
    void RunHandOversWhileQueuing()
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(),
                 UserFolder(home, QString::number(FakeApi::kUserId)));
        // The save thread stops where the upload store has turned loaded and
        // its tasks are not queued yet, until the test lets it go.
        QSemaphore loaded;
        QSemaphore letGo;
        std::atomic<bool> queuing{false};
        CSaveDBThread::SetLoadedHookForTest([&](int direction) {
            if (direction != TRANSFER_UPLOAD)
                return;
            queuing = true;
            loaded.release();
            letGo.tryAcquire(1, kWait);
            queuing = false;
        });
        CSaveDBThread::SetCycleMsForTest(100);
        RecordingWindow window;
        RegisterTransferThreads();
        CTransferQueue *queue = TransferEngineFixture::Queue(TRANSFER_UPLOAD);
        queue->Pause();
        ThreadManager::GetInstance()->Init();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        QVERIFY(loaded.tryAcquire(1, kWait));
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << home + QStringLiteral("/up/%1.txt").arg(i);
            QVERIFY(QDir().mkpath(home + QStringLiteral("/up")));
            QVERIFY(TestFiles::Write(paths.last(), QByteArray::number(i)));
        }
        FilesPageOperations operations(nullptr, nullptr);
        const UploadIntake intake([](const QString &) { return false; });
        const auto handOver = [&](const QString &path) {
            operations.HandOver(intake.Take({path}, QStringLiteral("0"), QString(), false));
        };
        for (int i = 0; i < 5; ++i)
            handOver(paths.at(i));
        const bool returnedWhileQueuing = queuing;
        letGo.release();
        QVERIFY2(returnedWhileQueuing, "the window waited for the stored tasks");
        QCOMPARE(window.notices, QStringList());
        const auto taskOf = [](const QString &path) {
            QList<TransferFileInfo> tasks;
            DataCenter::GetInstance()->GetAllTasks(true, &tasks);
            QStringList ids;
            for (const TransferFileInfo &task : qAsConst(tasks)) {
                if (task.fileid == path)
                    ids << task.taskid;
            }
            return ids;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!queuing, kWait);
        for (int i = 0; i < 5; ++i) {
            const QStringList ids = taskOf(paths.at(i));
            QCOMPARE(ids.size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(queue->TaskCountForTest(ids.first()), 1, kWait);
            QCOMPARE(queue->GetTaskState(ids.first()), 0);
        }
        handOver(paths.last());
        const QStringList later = taskOf(paths.last());
        QCOMPARE(later.size(), 1);
        QCOMPARE(queue->TaskCountForTest(later.first()), 1);
        QCOMPARE(queue->GetTaskState(later.first()), 0);
        QCOMPARE(window.notices, QStringList());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
    }

    // The child's side of a transfer asked for in the moment the store has
    // loaded and its stored tasks are not queued yet.
    void RunNewTransferWhileLoading(bool heldAtStart)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content = QByteArray("made while the list turned loaded\n").repeated(300);
        const CFileNode file = ServedFile(api, QStringLiteral("new.txt"), content);
        const QString userId = QString::number(FakeApi::kUserId);
        const QString store = Store(home, userId);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home, userId));
        QVERIFY(WriteStore(store));
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        if (heldAtStart)
            QVERIFY(HoldExclusively(holder, store));
        // The save thread stops where the store has turned loaded and its
        // tasks are not queued yet, until the new transfer is made.
        QSemaphore loaded;
        QSemaphore letGo;
        CSaveDBThread::SetLoadedHookForTest([&](int direction) {
            if (direction != TRANSFER_DOWNLOAD)
                return;
            loaded.release();
            letGo.tryAcquire(1, kWait);
        });
        RecordingWindow window;
        const std::unique_ptr<FileTransferUI> page = StartEngine();
        QVERIFY(page);
        DataCenter *center = DataCenter::GetInstance();
        if (heldAtStart) {
            QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferUnreadable(false), kWait);
            holder.close();
        }
        QVERIFY(loaded.tryAcquire(1, kWait));
        QVERIFY(center->IsTransferLoaded(false));
        const QString dest = home + QStringLiteral("/down/");
        QVERIFY(QDir().mkpath(dest));
        QString localFile;
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, dest, file, QStringLiteral("0"), false, QString(), nullptr, &localFile));
        letGo.release();
        QCOMPARE(window.notices, QStringList());
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QStringList made;
        for (const TransferFileInfo &task : qAsConst(tasks)) {
            if (task.fileid == file.GetId())
                made.append(task.taskid);
        }
        QCOMPARE(made.size(), 1);
        const QString taskId = made.first();
        // It runs to its end by itself: nobody makes it ready.
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(localFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        CTransferQueue *queue = TransferEngineFixture::Queue(0);
        QCOMPARE(queue->TaskCountForTest(taskId), 1);
        QCOMPARE(queue->TaskCountForTest(QStringLiteral("t1")), 1);
        QCOMPARE(queue->GetTaskState(QStringLiteral("t1")), 2);
        QCOMPARE(
            StoreFixture::Rows(
                store, QStringLiteral("select count(*) from file where taskid = '%1'").arg(taskId)),
            QList<QStringList>{QStringList{"1"}});
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }

    // The parent's side of a row the ordinary user runs in a home of her
    // own, signed in as the fake service's user, whose data folder is a
    // small file system when asked.
    static void RunInHomeOfHerOwn(bool smallDataFolder)
    {
        QTemporaryDir home(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        const QString folder = UserFolder(home.path(), QString::number(FakeApi::kUserId));
        TestMount disk(folder);
        if (smallDataFolder)
            QVERIFY(QDir().mkpath(folder) && disk.Small());
        QVERIFY(OrdinaryUser::Give(home.path()));
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kHomeVariable), home.path());
        QVERIFY(OrdinaryUser::RunRow(extra));
    }

    // The engine as a start runs it, the save thread's cycles short: the
    // save thread, the queues, and the download page shown.
    static std::unique_ptr<FileTransferUI> StartEngine()
    {
        CSaveDBThread::SetCycleMsForTest(100);
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        TransferQuitWait::SetPassMsForTest(5);
        RegisterTransferThreads();
        ThreadManager::GetInstance()->Init();
        if (!ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"))
            return nullptr;
        auto page = std::make_unique<FileTransferUI>(nullptr, TRANSFER_DOWNLOAD);
        page->resize(1000, 600);
        page->show();
        page->Reset(true, true);
        return page;
    }

    static QList<QStringList> TaskRows(const QString &store, const QString &taskId)
    {
        return StoreFixture::Rows(
            store, QStringLiteral("select status from file where taskid = '%1'").arg(taskId));
    }

    // The child's side of a download while the store has no room: told once
    // on the page, the download goes on in memory, and once there is room
    // the save thread writes the store whole, so that the next start knows it.
    void RunFull(Fill fill)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content
            = QByteArray("kept in memory while the disk is full\n").repeated(7000);
        const CFileNode file = ServedFile(api, QStringLiteral("full.txt"), content);
        const QString userId = QString::number(FakeApi::kUserId);
        const QString folder = UserFolder(home, userId);
        const QString store = Store(home, userId);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), folder);
        const QString dest = fill == SmallDisk ? home + QStringLiteral("/down/") : LongFolder(home);
        QVERIFY(QDir().mkpath(dest));
        if (fill != SmallDisk)
            QVERIFY(WriteSmallPagedStore(store));
        if (fill == SeamDuring) {
            api.Service().SetFault(QStringLiteral("GET"),
                                   QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                   "/file/*",
                                   FakeFault::HoldAfter(content.size() / 2).Times(1));
        }
        RecordingWindow window;
        const std::unique_ptr<FileTransferUI> page = StartEngine();
        QVERIFY(page);
        DataCenter *center = DataCenter::GetInstance();
        // Both stores made before the folder fills: the upload store, made
        // there too, holds log pages while it loads and frees them as its
        // load ends, which would leave room for the task's row after all.
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false) && center->IsTransferLoaded(true),
                                 kWait);
        if (fill == SeamBefore)
            TransferDatabase::SetFullForTest(true);
        if (fill == SmallDisk)
            QVERIFY(TestFiles::FillUp(folder));
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, dest, file, QStringLiteral("0"), false, QString()));
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QCOMPARE(tasks.size(), 1);
        const QString taskId = tasks.first().taskid;
        if (fill == SeamDuring) {
            QTRY_VERIFY_WITH_TIMEOUT(api.Service().HeldCount() == 1, kWait);
            TransferDatabase::SetFullForTest(true);
            api.Service().ReleaseHolds();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ToastText(*page), FileTransferUI::SpaceText(), kWait);
        page->GetToast()->hide();
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(dest + file.GetName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        // A task made while the store was full is in memory only.
        if (fill != SeamDuring)
            QCOMPARE(TaskRows(store, taskId), QList<QStringList>());
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());
        QCOMPARE(window.notices, QStringList());

        // Room again: the save thread writes the store whole.
        if (fill == SmallDisk)
            QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        else
            TransferDatabase::SetFullForTest(false);
        const QList<QStringList> finished{QStringList{QString::number(TASK_STATUS_FILE_FINISHED)}};
        QTRY_COMPARE_WITH_TIMEOUT(TaskRows(store, taskId), finished, kWait);
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        // The next start knows the task, finished.
        CTransferData next;
        next.Init(0, store);
        QVERIFY(next.Load());
        TransferFileInfo task;
        QVERIFY(next.GetTask(taskId, &task));
        QCOMPARE(task.status, int(TASK_STATUS_FILE_FINISHED));
    }

    // The child's side of a download during which the store's writes start
    // failing: the cause is told once on the page, new transfers are refused
    // with it, the download ends in memory, and the first write that goes in
    // again writes the store whole, so that the next start knows the task.
    void RunUnwritable(Turn turn)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content
            = QByteArray("kept in memory while the store cannot be written\n").repeated(7000);
        const CFileNode file = ServedFile(api, QStringLiteral("kept.txt"), content);
        const CFileNode later = ServedFile(api, QStringLiteral("later.txt"), "asked later\n");
        const QString userId = QString::number(FakeApi::kUserId);
        const QString folder = UserFolder(home, userId);
        const QString store = Store(home, userId);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), folder);
        const QString dest = home + QStringLiteral("/down/");
        QVERIFY(QDir().mkpath(dest));
        api.Service().SetFault(QStringLiteral("GET"),
                               QString::fromLatin1(DriveRoutes::kDownloadLabel),
                               "/file/*",
                               FakeFault::HoldAfter(content.size() / 2).Times(1));
        RecordingWindow window;
        const std::unique_ptr<FileTransferUI> page = StartEngine();
        QVERIFY(page);
        DataCenter *center = DataCenter::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false) && center->IsTransferLoaded(true),
                                 kWait);
        TaskDirector *director = TaskDirector::GetInstance();
        QVERIFY(director->NewTransfer(0, dest, file, QStringLiteral("0"), false, QString()));
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QCOMPARE(tasks.size(), 1);
        const QString taskId = tasks.first().taskid;
        QTRY_VERIFY_WITH_TIMEOUT(api.Service().HeldCount() == 1, kWait);
        QString told;
        switch (turn) {
        case SeamIoError:
            TransferDatabase::SetCommitFailureForTest(SQLITE_IOERR_WRITE);
            told = QStringLiteral("传输记录无法保存：读写出错：%1").arg(store);
            break;
        case SeamReadOnly:
            TransferDatabase::SetCommitFailureForTest(SQLITE_READONLY);
            told = QStringLiteral("传输记录无法保存：文件只读：%1").arg(store);
            break;
        case Ext4Fails:
            QVERIFY(Mark(home + kBreakMark));
            QVERIFY(WaitForMark(home + kBrokenMark));
            told = QStringLiteral("传输记录无法保存：文件夹只读：%1").arg(folder);
            break;
        }
        api.Service().ReleaseHolds();
        QTRY_COMPARE_WITH_TIMEOUT(ToastText(*page), told, kWait);
        page->GetToast()->hide();
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(dest + file.GetName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        // Refused with the cause while it lasts: it would be lost unseen.
        QVERIFY(!director->NewTransfer(0, dest, later, QStringLiteral("0"), false, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(window.notices, QStringList{told}, kWait);
        // Told once, not at every failed write.
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());

        // Writable again: the store is written whole.
        if (turn == Ext4Fails) {
            QVERIFY(Mark(ToldMark(home)));
            QVERIFY(WaitForMark(home + kRepairedMark));
        } else {
            TransferDatabase::SetCommitFailureForTest(0);
        }
        const QList<QStringList> finished{QStringList{QString::number(TASK_STATUS_FILE_FINISHED)}};
        QTRY_COMPARE_WITH_TIMEOUT(TaskRows(store, taskId), finished, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            int(center->GetTransferWriteFailure(false).kind), int(StoreWriteFailure::None), kWait);
        window.notices.clear();
        QVERIFY(director->NewTransfer(0, dest, later, QStringLiteral("0"), false, QString()));
        QCOMPARE(window.notices, QStringList());
        page->NoticeTickForTest();
        QCOMPARE(ToastText(*page), QString());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        // The next start knows every task that ran.
        CTransferData next;
        next.Init(0, store);
        QVERIFY(next.Load());
        TransferFileInfo task;
        QVERIFY(next.GetTask(taskId, &task));
        QCOMPARE(task.status, int(TASK_STATUS_FILE_FINISHED));
        QCOMPARE(next.GetTaskCount(), 2);
    }

    // The parent's side of the ext4 row: the data folder on a file system of
    // its own, failed when the child's download is under way and repaired
    // once the child saw it told.
    static void RunOnFailingExt4()
    {
        QTemporaryDir home(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        QTemporaryDir images;
        const QString folder = UserFolder(home.path(), QString::number(FakeApi::kUserId));
        QVERIFY(QDir().mkpath(folder));
        TestMount disk(folder);
        QVERIFY(disk.Ext4(images.filePath(QStringLiteral("data.img")), 16));
        QVERIFY(OrdinaryUser::Give(home.path()));
        bool passed = false;
        const std::unique_ptr<QThread> child = StartRow(home.path(), &passed);
        // A failed step here lets the child go on to its own end.
        const auto release = qScopeGuard([&] {
            Mark(home.path() + kBrokenMark);
            Mark(home.path() + kRepairedMark);
            child->wait();
        });
        if (WaitForMark(home.path() + kBreakMark)) {
            QVERIFY(disk.FailExt4());
            QVERIFY(Mark(home.path() + kBrokenMark));
            if (WaitForMark(ToldMark(home.path()))) {
                QVERIFY(disk.RepairExt4());
                QVERIFY(Mark(home.path() + kRepairedMark));
            }
        }
        child->wait();
        QVERIFY(passed);
    }

private slots:
    // A transfer asked for in the moment its store turns loaded, before the
    // save thread has queued the stored tasks: one task of its id in the
    // queue and in the store, and it runs to its end with nobody's ▶.
    void newTransferWhileTheStoreTurnsLoaded_data()
    {
        QTest::addColumn<bool>("heldAtStart");
        QTest::newRow("at the first load") << false;
        QTest::newRow("as a held store turns readable") << true;
    }

    void newTransferWhileTheStoreTurnsLoaded()
    {
        QFETCH(bool, heldAtStart);
        if (OrdinaryUser::IsChild()) {
            RunNewTransferWhileLoading(heldAtStart);
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        RunInHomeOfHerOwn(false);
    }

    // Five hand-overs of the files page in a row while the stored uploads
    // are being queued, for as long as that takes: the window waits for none
    // of them and is told nothing; each is queued once after the stored
    // tasks, and an ask after the load is queued at once.
    void handOversWhileTheStoredTasksQueue()
    {
        if (OrdinaryUser::IsChild()) {
            RunHandOversWhileQueuing();
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        RunInHomeOfHerOwn(false);
    }

    // A store whose writes fail for space, before or during a download.
    void toldOnceWhenFullAndWrittenWholeWithRoom_data()
    {
        QTest::addColumn<int>("fill");
        QTest::newRow("full before the download") << int(SeamBefore);
        QTest::newRow("full during the download") << int(SeamDuring);
        QTest::newRow("a small file system filled up") << int(SmallDisk);
    }

    void toldOnceWhenFullAndWrittenWholeWithRoom()
    {
        QFETCH(int, fill);
        if (OrdinaryUser::IsChild()) {
            RunFull(Fill(fill));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        if (fill == SmallDisk && !TestMount::Refused(TestMount::SmallTmpfs).isEmpty())
            QSKIP(qPrintable(TestMount::Refused(TestMount::SmallTmpfs)));
        RunInHomeOfHerOwn(fill == SmallDisk);
    }

    // A store whose writes start failing while a download runs, because it
    // cannot be written any more.
    void toldOnceWhenUnwritableAndWrittenWholeAgain_data()
    {
        QTest::addColumn<int>("turn");
        QTest::newRow("commits fail with an I/O error") << int(SeamIoError);
        QTest::newRow("commits fail as read-only") << int(SeamReadOnly);
        QTest::newRow("the file system turns read-only after an error") << int(Ext4Fails);
    }

    void toldOnceWhenUnwritableAndWrittenWholeAgain()
    {
        QFETCH(int, turn);
        if (OrdinaryUser::IsChild()) {
            RunUnwritable(Turn(turn));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        if (turn != Ext4Fails) {
            RunInHomeOfHerOwn(false);
            return;
        }
        const QString refused = TestMount::Refused(TestMount::Ext4Image);
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
        RunOnFailingExt4();
    }
};

VYN_TEST_MAIN(TestStoreLoadTransfers)
#include "tst_storeloadtransfers.moc"
