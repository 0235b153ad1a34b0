// The transfer manager's refusals, retries and stops: what a refused or
// failed block ends in, a quit inside a retry's pause or while blocks run,
// and stops and starts while the old manager still runs.
#include "TransferManagerSuite.h"
#include "testing/support/TestMain.h"

using namespace TransferManager;

// Drives managers into refusals, failures and stops, and checks what the task, its queue entry and
// its blocks are left as. The earlier tests start a manager directly; the later ones go through
// the download queue, whose turns apply stop and ready commands. Timing is forced by three shared
// hooks: the block scripts, the callback run at a manager's pauses, and a replaceable source of a
// task's blocks. A callback runs on the manager's own thread, so it is set under the pauses' mutex
// and may block that manager. Settings and upload limits are shared by the process, and the tests
// that change them put them back.
class TestTransferManagerStops : public Suite
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("vipMark");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        // An error of 0 marks the row that has to pass: exactly 5 GiB is still allowed without
        // VIP, and the next row is one byte over.
        QTest::newRow("upload of exactly 5 GiB") << 1 << kFiveGiB << 0 << 0 << QString();
        QTest::newRow("upload above 5 GiB without VIP")
            << 1 << kFiveGiB + 1 << 0 << 0x1 << QStringLiteral("不能上传大于5GB文件");
        // 10 GiB lies above the 7.5 GiB that the test sets as the upload limit, so the VIP mark
        // does not help here.
        QTest::newRow("upload above the VIP limit")
            << 1 << 2 * kFiveGiB << 1 << 0x8003 << QStringLiteral("上传的文件大小超过限制！");
        // The size is not used in this direction; the test works out the file's size from the free
        // space of the disk.
        QTest::newRow("download without disk space")
            << 0 << qint64(0) << 0 << 0x8001 << QStringLiteral("磁盘空间不足！");
    }

    void refusals()
    {
        QFETCH(int, direction);
        QFETCH(qint64, size);
        QFETCH(int, vipMark);
        QFETCH(int, error);
        QFETCH(QString, message);
        DataCenter *data = DataCenter::GetInstance();
        // The manager asks the service for the account before it starts uploads.
        m_api->Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).profile.mark = vipMark;
            // The expiry lies one day, 86400 seconds, ahead, so the VIP mark is still valid while
            // the test runs.
            state.Record(FakeApi::kUserId).profile.expire = vipMark ? Clock::NowSecs() + 86400 : 0;
            return true;
        });
        // 7.5 GiB sits between the two refused sizes: 5 GiB and one byte is below it and can only
        // fail for the missing VIP mark, while 10 GiB fails on the limit itself.
        data->SetUploadLimits(kFiveGiB + kFiveGiB / 2, 1000);
        const QString id = QStringLiteral("refused%1").arg(m_serial++);
        // A passing element's blocks wait, as the two-block completion is not needed here.
        BlockScript::Get().Set(Folder() + id + ".bin", {"hold"});
        if (direction == TRANSFER_UPLOAD) {
            QVERIFY(!StartFileUpload(id, size).isEmpty());
        } else {
            // The folder fits the disk, but its file wants half as much again.
            const qint64 root = m_api->AddFolder(QStringLiteral("R"));
            const qint64 free = CUtility::GetAvailableSpace(Folder());
            // Four fifths of the free space: with 100 GiB free the file is 80 GiB, which would
            // fit, but half as much again makes 120 GiB and does not.
            m_api->AddFile(QStringLiteral("huge"), "x", root, {{"fs", double(free / 5 * 4)}});
            StartFolderDownload(id, root, Folder());
        }
        if (error == 0) {
            // Both blocks of the accepted upload start; they stay held, and the test ends without
            // a finished task.
            QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 2, 30000);
            data->SetUploadLimits(100 * kFiveGiB, 1000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(Ended(direction, id), 30000);
        const TransferFileInfo task = Record(direction, id);
        // Raised again before the comparisons, because a failing QCOMPARE returns at once and
        // would leave the low limit to the next row.
        data->SetUploadLimits(100 * kFiveGiB, 1000);
        QCOMPARE(task.status, TASK_STATUS_STOPPED);
        QCOMPARE(task.failed.size(), 1);
        QCOMPARE(task.failed.first().error, error);
        QCOMPARE(task.failed.first().message, message);
        QVERIFY(BlockScript::Get().Starts().isEmpty());
    }

    void retries_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("pauses");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        // The pause grows by 5000 ms with each try. Four failures have three pauses between them,
        // 5000, 10000 and 15000, and the fourth failure ends the task.
        QTest::newRow("network, four times")
            << 0 << QStringList{"fail:8", "fail:8", "fail:8", "fail:8"}
            << QList<int>{5000, 10000, 15000} << TASK_STATUS_STOPPED << 0x8;
        // The number after the second colon is the service's code. With it the same error is final
        // at the first failure; the row below, without one, retries after 5000 ms.
        QTest::newRow("no parameters with a service code")
            << 0 << QStringList{"fail:0x8004:99"} << QList<int>{} << TASK_STATUS_STOPPED << 0x8004;
        QTest::newRow("no parameters without one")
            << 0 << QStringList{"fail:0x8004", "write"} << QList<int>{5000}
            << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("in review") << 0 << QStringList{"fail:0x8008", "write"} << QList<int>{10000}
                                   << TASK_STATUS_FILE_FINISHED << 0;
        // The same error differs by direction: an upload ends with it at once, a download pauses
        // and tries again.
        QTest::newRow("upload server failure")
            << 1 << QStringList{"fail:0x2000"} << QList<int>{} << TASK_STATUS_STOPPED << 0x2000;
        QTest::newRow("download server failure")
            << 0 << QStringList{"fail:0x2000", "write"} << QList<int>{5000}
            << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("short block") << 0 << QStringList{"fail:0x1000", "write"} << QList<int>{5000}
                                     << TASK_STATUS_FILE_FINISHED << 0;
        // This pause is 500 ms, a tenth of the first pause after a failed block.
        QTest::newRow("merge failure") << 0 << QStringList{"blockonly", "write"} << QList<int>{500}
                                       << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("file error")
            << 0 << QStringList{"fail:0x10"} << QList<int>{} << TASK_STATUS_STOPPED << 0x10;
    }

    void retries()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, script);
        QFETCH(QList<int>, pauses);
        QFETCH(int, status);
        QFETCH(int, error);
        const QString id = QStringLiteral("retried%1").arg(m_serial++);
        QString key;
        if (direction == TRANSFER_UPLOAD) {
            key = Folder() + id + ".bin";
            BlockScript::Get().Set(key, script);
            QCOMPARE(StartFileUpload(id, 10), key);
        } else {
            const QByteArray content = "content of the retried file";
            const qint64 file = AddCloudFile(QStringLiteral("r.txt"), content);
            key = m_api->PickCode(file);
            BlockScript::Get().Set(key, script);
            StartFileDownload(id, file, QStringLiteral("r.txt"), content.size(), Sha1(content));
        }
        QTRY_VERIFY_WITH_TIMEOUT(Ended(direction, id), 30000);
        const TransferFileInfo task = Record(direction, id);
        QCOMPARE(task.status, status);
        // As many starts as script steps: each step was used and no further try was made after the
        // last one.
        QCOMPARE(BlockScript::Get().StartsOf(key), script.size());
        // The whole list is compared, so the number of retry pauses, their lengths and their order
        // all count.
        QCOMPARE(Pauses().RetryPauses(), pauses);
        if (error != 0) {
            QCOMPARE(task.failed.size(), 1);
            QCOMPARE(task.failed.first().error, error);
        } else {
            QCOMPARE(task.finished.size(), 1);
            QVERIFY(task.failed.isEmpty());
        }
        // The retry after a download server failure has to start without the address held from the
        // failed try.
        if (script.first() == "fail:0x2000" && direction == TRANSFER_DOWNLOAD)
            QVERIFY(BlockScript::Get().Starts().last().heldUrl.isEmpty());
    }

    void quitInARetryPause()
    {
        const qint64 file = AddCloudFile(QStringLiteral("q.txt"), "q");
        // The second step would succeed, so a failed task with a single start shows that the quit
        // came before the retry.
        BlockScript::Get().Set(m_api->PickCode(file), {"fail:8", "write"});
        {
            // The callback is called from the manager's thread, so it is exchanged under the same
            // mutex.
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = [](const QString &reason) {
                // The stop is sent from inside the pause, on the manager's own thread, so it
                // arrives neither before nor after the pause.
                if (reason == QLatin1String("retry"))
                    ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE,
                                                             ManagerId("quitting", 0));
            };
        }
        StartFileDownload("quitting", file, QStringLiteral("q.txt"), 1, Sha1("q"));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "quitting"), 30000);
        // The pause ended at the next 100 ms step.
        QCOMPARE(Pauses().Count(QStringLiteral("retry")), 1);
        const TransferFileInfo task = Record(0, "quitting");
        QCOMPARE(task.status, TASK_STATUS_STOPPED);
        QCOMPARE(task.failed.size(), 1);
        QCOMPARE(BlockScript::Get().Starts().size(), 1);
    }

    void quitWhileBlocksRun_data()
    {
        QTest::addColumn<bool>("queuedAgain");
        QTest::newRow("stopped") << false;
        QTest::newRow("queued as ready again") << true;
    }

    void quitWhileBlocksRun()
    {
        QFETCH(bool, queuedAgain);
        const QString id = QStringLiteral("held%1").arg(m_serial++);
        const qint64 file = AddCloudFile(QStringLiteral("h.txt"), "held");
        BlockScript::Get().Set(m_api->PickCode(file), {"hold"});
        // A queue entry with the same id decides the final status: a task that is ready again when
        // its manager leaves is stored as waiting, one without an entry as stopped.
        if (queuedAgain) {
            auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
            task->SetId(id);
            DownloadQueue::GetInstance()->AddTask(task);
        }
        StartFileDownload(id, file, QStringLiteral("h.txt"), 4, Sha1("held"));
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 1, 30000);
        // The block is never released, so the run has to end although its script still holds it.
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, ManagerId(id, 0));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, id), 30000);
        QCOMPARE(Record(0, id).status, queuedAgain ? TASK_STATUS_WAITING : TASK_STATUS_STOPPED);
    }

    // ■ then ▶ while the first run's manager is held in its loop pause: the
    // second run is the task's, started once and within the slots; the first
    // run never finishes it, and the queue goes on to the end.
    void stopStartWhileTheOldManagerRuns_data()
    {
        // With one slot the other task has to wait for this one; with three both may run, and the
        // old manager must still not disturb the count.
        QTest::addColumn<int>("slotCount");
        QTest::newRow("one slot") << 1;
        QTest::newRow("free slots") << 3;
    }

    void stopStartWhileTheOldManagerRuns()
    {
        QFETCH(int, slotCount);
        SettingManager::GetInstance()->SetValue("download_tasks", slotCount);
        DownloadQueue *queue = DownloadQueue::GetInstance();
        const QString id = QStringLiteral("again%1").arg(m_serial++);
        const QString other = id + QStringLiteral("b");
        const qint64 file = AddCloudFile(QStringLiteral("again.txt"), "again");
        const QString pick = m_api->PickCode(file);
        BlockScript::Get().Set(pick, {"hold"});
        SaveFileDownload(id, file, QStringLiteral("again.txt"), 5, Sha1("again"));
        CTransferTask *task = QueueTask(id);
        queue->Turn();
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().StartsOf(pick), 1, 30000);

        // The first run's manager stops at its next loop pause until let go.
        m_held = nullptr;
        // The callback gives back the permit it takes, so the row before leaves one in the
        // semaphore. It is drained here, or the manager would pass without being held.
        m_letGo.acquire(m_letGo.available());
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = [this](const QString &reason) {
                QThread *self = QThread::currentThread();
                QThread *none = nullptr;
                // The first manager to pause claims m_held. At its later pauses the exchange fails
                // and loads the holder into none, which then equals self, so the same thread is
                // matched again. Another manager finds a foreign holder and goes on.
                if (reason == QLatin1String("wait")
                    && (m_held.compare_exchange_strong(none, self) || none == self)) {
                    m_letGo.acquire();
                    // The permit goes back at once, so after the single release below the later
                    // pauses of this manager no longer block.
                    m_letGo.release();
                }
            };
        }
        // The stop must not be given before the old manager is caught, or it could leave before
        // the second run exists.
        QTRY_VERIFY_WITH_TIMEOUT(m_held.load() != nullptr, 30000);
        const qint64 otherFile = AddCloudFile(QStringLiteral("other.txt"), "other");
        SaveFileDownload(other, otherFile, QStringLiteral("other.txt"), 5, Sha1("other"));
        QueueTask(other);
        LogCapture log;
        TurnWith(OPERATE_STOP, id, slotCount);
        QCOMPARE(queue->GetTaskState(id), TASK_STATE_STOPPED);
        TurnWith(OPERATE_READY, id, slotCount);
        QTRY_VERIFY_WITH_TIMEOUT(
            TurnChecked(slotCount) && queue->GetTaskState(id) == TASK_STATE_STARTED, 30000);
        // The first start was run 1, so the stop and start have made it run 2, while run 1's
        // manager is still held.
        QCOMPARE(task->GetRun(), 2);
        QVERIFY(queue->GetRunningList().contains(id));
        QVERIFY(queue->GetLiveList().contains(id));

        // The old manager may end only now, with the task already started again. Its end has to
        // leave that state alone, which the checks below look at.
        m_letGo.release();
        // The second start of the block belongs to run 2. Its hold keeps the task unfinished while
        // the lists are inspected.
        QTRY_VERIFY_WITH_TIMEOUT(TurnChecked(slotCount) && BlockScript::Get().StartsOf(pick) == 2,
                                 30000);
        QCOMPARE(queue->GetTaskState(id), TASK_STATE_STARTED);
        QVERIFY(!States(task).contains(TASK_STATE_FINISHED));
        // Exactly one entry in each list: the restart neither added the task a second time nor did
        // the old run's end remove it.
        QCOMPARE(queue->GetRunningList().count(id), 1);
        QCOMPARE(queue->GetLiveList().count(id), 1);
        QCOMPARE(StoredStatus(0, id), TASK_STATUS_TRANSFERRING);
        QCOMPARE(log.Matching("stopped run 1 leaves the task").size(), 1);

        BlockScript::Get().Release(pick);
        QTRY_VERIFY_WITH_TIMEOUT(TurnChecked(slotCount)
                                     && queue->GetTaskState(id) == TASK_STATE_FINISHED
                                     && queue->GetTaskState(other) == TASK_STATE_FINISHED,
                                 30000);
        TurnChecked(slotCount);
        QVERIFY(queue->GetRunningList().isEmpty());
        QCOMPARE(StoredStatus(0, id), TASK_STATUS_FILE_FINISHED);
        QCOMPARE(TestFiles::Read(Folder() + "again.txt"), QByteArray("again"));
        // One finish over the whole history: the end of run 1 was not reported as the task's end.
        QCOMPARE(States(task).count(TASK_STATE_FINISHED), 1);
        // Put back for the tests that follow, as the setting outlives this one.
        SettingManager::GetInstance()->SetValue("download_tasks", 5);
    }

    // ‖ then ▶: the stopped run's block thread ends while the next run
    // waits for it, between the wait's clearing of ended threads and its
    // look at the task's blocks, so that it stays registered beside the next
    // run's thread of the same block. The next run still waits for its own
    // block and the task ends finished, not stopped with no manager.
    void stoppedRunsBlockEndsWhileTheNextRunWaits()
    {
        const QString id = QStringLiteral("late%1").arg(m_serial++);
        const qint64 file = AddCloudFile(QStringLiteral("late.txt"), "late");
        const QString pick = m_api->PickCode(file);
        // Such a block outlives the stop of its run and ends only when released, which lets the
        // test choose the moment.
        BlockScript::Get().Set(pick, {"linger"});
        SaveFileDownload(id, file, QStringLiteral("late.txt"), 4, Sha1("late"));
        CTransferTask *task = QueueTask(id);
        TurnChecked(1);
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().StartsOf(pick), 1, 30000);
        QList<TransferBlockInfo> blocks;
        DataCenter::GetInstance()->GetTaskBlocks(false, id, &blocks);
        QCOMPARE(blocks.size(), 1);
        // The registry knows a download block's thread by the block id followed by _0; the wait
        // below asks for it under that name.
        const QString blockThread = blocks.first().blockid + QStringLiteral("_0");

        TurnWith(OPERATE_STOP, id, 1);
        // The first run has ended here, while its block thread is still running.
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, id), 30000);
        // The next run's manager reads the task's blocks in its wait: the
        // stopped run's block thread ends right there.
        auto armed = std::make_shared<std::atomic<bool>>(true);
        ThreadManager::GetInstance()->SetBlockSourceForTest([=](QString taskId, bool isUpload) {
            // The cast comes first, so a call from a thread that is not a manager cannot use up
            // the flag. exchange then lets just one call through; later ones go straight to the
            // lookup.
            if (qobject_cast<CTransferManageThread *>(QThread::currentThread())
                && armed->exchange(false)) {
                BlockScript::Get().Release(pick);
                // Waits until the old thread has really ended before the blocks are returned, so
                // that its end falls between the two steps of the manager's wait.
                while (!ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_DOWNLOAD_BLOCK,
                                                                       blockThread))
                    QThread::msleep(1);
                // The next run's block holds until the test lets it go.
                BlockScript::Get().Hold(pick);
            }
            // Beyond the forced delay the hook answers with the stored blocks of the task, so the
            // manager sees the real list.
            QList<TransferBlockInfo> found;
            DataCenter::GetInstance()->GetTaskBlocks(isUpload, taskId, &found);
            return found;
        });
        TurnWith(OPERATE_READY, id, 1);
        TurnChecked(1);
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().StartsOf(pick), 2, 30000);
        // A flag still set would mean that the forced order never happened and the checks below
        // show nothing.
        QVERIFY(!*armed);
        // The pauses so far are the base: three more show that the new manager is still going
        // round its loop while its block is held.
        const int turns = Pauses().Count(QStringLiteral("wait"));
        // A run that has ended also leaves this wait, so that the next line reports it at once and
        // not after the full time.
        QTRY_VERIFY_WITH_TIMEOUT(
            Pauses().Count(QStringLiteral("wait")) >= turns + 3 || Ended(0, id), 30000);
        QVERIFY2(!Ended(0, id), "the run ended while its block still ran");
        QCOMPARE(DownloadQueue::GetInstance()->GetTaskState(id), TASK_STATE_STARTED);

        // Only this release lets the second run's block finish, so the finish below belongs to
        // that run.
        BlockScript::Get().Release(pick);
        QTRY_COMPARE_WITH_TIMEOUT(StoredStatus(0, id), int(TASK_STATUS_FILE_FINISHED), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            DownloadQueue::GetInstance()->GetTaskState(id), TASK_STATE_FINISHED, 30000);
        QCOMPARE(States(task).count(TASK_STATE_FINISHED), 1);
        QCOMPARE(TestFiles::Read(Folder() + "late.txt"), QByteArray("late"));
    }

    // Sixty random ‖ and ▶ of one task or of all, one per queue turn, 0 to
    // 40 ms apart, while three in ten of the managers' waits for a stopped
    // run last up to 300 ms; then every block is let through and all are
    // started: each task runs to its end. It guards nothing alone: with
    // both mends of the stopped run's end undone these seeds ran clean. The
    // guard is the forced interleaving, stoppedRunsBlockEndsWhileTheNextRunWaits
    // (and pairRunsWhileItsLaterThreadRuns of the registry's own suite); this
    // row only shows that a storm still leaves every task able to finish.
    void stormOfStopsAndStarts_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {7u, 10u, 16u, 26u, 38u, 40u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void stormOfStopsAndStarts()
    {
        QFETCH(quint32, seed);
        constexpr int kSlots = 3;
        SettingManager::GetInstance()->SetValue("download_tasks", kSlots);
        // The seed fixes the sequence of commands and delays; how the threads fall between them
        // still varies from run to run.
        QRandomGenerator random(seed);
        QStringList ids;
        QStringList picks;
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("storm%1").arg(m_serial++);
            const QString name = id + QStringLiteral(".txt");
            // Each file holds its own task id, so content that ended up in the wrong file shows in
            // the last comparison. The ids are ASCII, so id.size() is also the length in bytes.
            const qint64 file = AddCloudFile(name, id.toUtf8());
            picks << m_api->PickCode(file);
            BlockScript::Get().Set(picks.last(), {"hold"});
            SaveFileDownload(id, file, name, id.size(), Sha1(id.toUtf8()));
            QueueTask(id);
            ids << id;
        }
        {
            // Managers slow to see their stop, as on a busy machine.
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = [seed](const QString &reason) {
                // One generator for each manager thread, because a seeded QRandomGenerator must
                // not be used from several threads at once. Each begins with the same seed.
                thread_local QRandomGenerator slow(seed);
                if (reason == QLatin1String("wait") && slow.bounded(10) < 3)
                    QThread::msleep(slow.bounded(300));
            };
        }
        for (int i = 0; i < 60; ++i) {
            // With three tasks the bound is 4: 0 to 2 name one task, and 3, which equals
            // ids.size(), stands for all of them.
            const int target = random.bounded(ids.size() + 1);
            TurnWith(random.bounded(2) == 0 ? OPERATE_STOP : OPERATE_READY,
                     target == ids.size() ? QString::fromLatin1(ALL_TASKS_ID) : ids.at(target),
                     kSlots);
            // Three passes in ten take 1 to 300 ms, the others 5. The added 1 keeps a pass from
            // being 0 ms long.
            TransferQuitWait::SetPassMsForTest(random.bounded(10) < 3 ? 1 + random.bounded(300)
                                                                      : 5);
            QThread::msleep(random.bounded(40));
        }
        // The delays are taken away before the final start, so the time limit below measures the
        // tasks and not the forced slowness.
        TransferQuitWait::SetPassMsForTest(5);
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = nullptr;
        }
        // Released before the start: a block that is still held would keep its task from
        // finishing.
        for (const QString &pick : qAsConst(picks))
            BlockScript::Get().Release(pick);
        TurnWith(OPERATE_READY, QString::fromLatin1(ALL_TASKS_ID), kSlots);
        // Builds the list anew at each call, so it serves as the condition, where empty means
        // done, and as the failure message naming each task's status, state and manager.
        const auto unfinished = [&] {
            QStringList left;
            for (const QString &id : qAsConst(ids)) {
                if (StoredStatus(0, id) != TASK_STATUS_FILE_FINISHED)
                    left << QStringLiteral("%1: status %2 state %3 manager %4")
                                .arg(id)
                                .arg(StoredStatus(0, id))
                                .arg(DownloadQueue::GetInstance()->GetTaskState(id))
                                .arg(ManagerRuns(0, id));
            }
            return left.join(QStringLiteral("; "));
        };
        // TurnChecked is part of the condition because the queue moves on only by its turns;
        // waiting without it would leave ready tasks unstarted.
        QTRY_VERIFY2_WITH_TIMEOUT(
            TurnChecked(kSlots) && unfinished().isEmpty(), qPrintable(unfinished()), 60000);
        // A finished status alone could hide a mixed-up or incomplete file, so the content on disk
        // is compared as well.
        for (const QString &id : qAsConst(ids))
            QCOMPARE(TestFiles::Read(Folder() + id + QStringLiteral(".txt")), id.toUtf8());
    }
};

VYN_TEST_MAIN(TestTransferManagerStops)
#include "tst_transfermanagerstops.moc"
