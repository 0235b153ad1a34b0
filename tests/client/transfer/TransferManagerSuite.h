/*
 * Runs real transfer managers against a fake service while scripted threads stand in for the
 * blocks. A test saves a task record and starts its manager, or queues the task and steps the
 * download queue, then reads the outcome from DataCenter, BlockScript and the pause log. The pause
 * hook set in initTestCase writes that log from the engine's threads, so a mutex guards it. Stores
 * and thread creators last for the whole run, while the service, folder, script and log start
 * afresh in init. Managers have to go through Start, because cleanup stops and awaits just the
 * ones noted there.
 */
#pragma once

#include "StandInBlock.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/MergedElement.h"
#include "client/transfer/TaskStateInfo.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferQuitWait.h"
#include "common/Clock.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/SystemFilesFixture.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TransferEngineFixture.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

// What the transfer manager suites share: real manager threads on the
// engine's stores against the fake service, with stand-in block threads
// that a test scripts, and the pauses the engine asked for.
namespace TransferManager {
using namespace TransferEngineFixture;

constexpr qint64 kMiB = 1024 * 1024;
// Above the one-block limit: two blocks of 105 MiB.
constexpr qint64 kTwoBlockSize = 210 * kMiB;
// The LL keeps the product in 64 bits: 5368709120 does not fit in an int.
constexpr qint64 kFiveGiB = 5LL * 1024 * 1024 * 1024;

// The pauses the engine asked for, in order.
struct PauseLog
{
    // Guards both members below, since the engine's threads log while the test reads or sets them.
    QMutex mutex;
    QList<QPair<QString, int>> pauses;
    // Runs on the thread that pauses and without the mutex held, so it may block that thread or
    // call Count() itself.
    std::function<void(const QString &reason)> onPause;

    // The retry pauses, each run of consecutive steps summed.
    QList<int> RetryPauses()
    {
        QMutexLocker lock(&mutex);
        QList<int> sums;
        // Any other reason ends a run: retry 1000, retry 1000, wait 5, retry 500 gives the sums
        // 2000 and 500.
        bool inRun = false;
        for (const auto &pause : qAsConst(pauses)) {
            if (pause.first != QLatin1String("retry")) {
                inRun = false;
                continue;
            }
            if (!inRun)
                sums << 0;
            sums.last() += pause.second;
            inRun = true;
        }
        return sums;
    }

    int Count(const QString &reason)
    {
        QMutexLocker lock(&mutex);
        int count = 0;
        for (const auto &pause : qAsConst(pauses))
            count += pause.first == reason ? 1 : 0;
        return count;
    }
};

// A static inside an inline function is one object for the whole program, so the hook and the
// tests see the same log.
inline PauseLog &Pauses()
{
    static PauseLog log;
    return log;
}

// Upper-case hex, as ZeroSha1 gives it too, so that hashes can be compared as plain strings.
inline QString Sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

// The SHA-1 of size zero bytes, what a sparse block file holds.
inline QString ZeroSha1(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes in pieces of 1 MiB to keep memory small however large the size is. For 2.5 MiB the
    // loop adds 1, 1 and 0.5 MiB; for 0 it adds nothing and yields the hash of empty input.
    const QByteArray zeros(int(kMiB), '\0');
    for (qint64 done = 0; done < size; done += zeros.size())
        hash.addData(zeros.constData(), int(qMin<qint64>(zeros.size(), size - done)));
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// The thread id of a manager. Start, Ended and cleanup have to use the same form, or they would
// ask ThreadManager about a thread it does not know.
inline QString ManagerId(const QString &taskId, int direction)
{
    return taskId + QLatin1Char('_') + QString::number(direction);
}

class Suite : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The managers that Start has launched in the current test; cleanup stops them, waits for them
    // and empties the list.
    QStringList m_managers;
    // Tasks of table rows get ids of their own: the stores live across tests.
    int m_serial = 0;
    // A manager held in its loop pause, and what lets it go on.
    std::atomic<QThread *> m_held{nullptr};
    QSemaphore m_letGo;

    QString Folder() const { return m_dir->path() + QLatin1Char('/'); }

    qint64 AddCloudFile(const QString &name,
                        const QByteArray &content,
                        qint64 parent = 0,
                        const QVariantMap &fields = {})
    {
        const qint64 id = m_api->AddFile(name, content, parent, fields);
        BlockScript::Get().SetContent(m_api->PickCode(id), content);
        return id;
    }

    TransferFileInfo Record(int direction, const QString &taskId)
    {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(direction == TRANSFER_UPLOAD, taskId, &task);
        return task;
    }

    void Start(int direction, const QString &taskId)
    {
        // Noted before the thread starts, so cleanup covers the manager even if the test fails
        // right afterwards.
        m_managers << ManagerId(taskId, direction);
        ThreadManager::GetInstance()->StartThread(THREAD_TYPE_TRANSFER_MANAGE,
                                                  ManagerId(taskId, direction));
    }

    // A download task of one cloud file into the test folder, started.
    void StartFileDownload(const QString &taskId,
                           qint64 id,
                           const QString &name,
                           qint64 size,
                           const QString &sha1,
                           qint64 loaded = 0)
    {
        SaveFileDownload(taskId, id, name, size, sha1, loaded);
        Start(TRANSFER_DOWNLOAD, taskId);
    }

    void SaveFileDownload(const QString &taskId,
                          qint64 id,
                          const QString &name,
                          qint64 size,
                          const QString &sha1,
                          qint64 loaded = 0)
    {
        TransferFileInfo task;
        task.taskid = taskId;
        // Type 1 is a single file; SaveFolderDownload uses 0 for a folder.
        task.type = 1;
        task.fileid = QString::number(id);
        task.pick = m_api->PickCode(id);
        task.name = name;
        task.localname = name;
        task.path = Folder();
        task.filesize = size;
        task.sha1 = sha1;
        task.loaded = loaded;
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(false, taskId, task));
    }

    void StartFolderDownload(const QString &taskId, qint64 folderId, const QString &path)
    {
        SaveFolderDownload(taskId, folderId, path);
        Start(TRANSFER_DOWNLOAD, taskId);
    }

    void SaveFolderDownload(const QString &taskId, qint64 folderId, const QString &path)
    {
        TransferFileInfo task;
        task.taskid = taskId;
        // A folder record carries no size or hash, unlike the file record above.
        task.type = 0;
        task.fileid = QString::number(folderId);
        task.pick = m_api->PickCode(folderId);
        task.name = QStringLiteral("R");
        task.localname = task.name;
        task.path = path;
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(false, taskId, task));
    }

    // An upload task of one local file (sparse, of that size), started.
    QString StartFileUpload(const QString &taskId, qint64 size)
    {
        const QString path = Folder() + taskId + QStringLiteral(".bin");
        QFile file(path);
        // If the file cannot be made, the empty result tells the caller that no task was saved or
        // started.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return QString();
        TransferFileInfo task;
        task.taskid = taskId;
        task.type = 1;
        // An upload has no cloud id or pick code to go by, so the local path stands as its file id
        // and is also what the caller gets back.
        task.fileid = path;
        task.parentid = Folder();
        task.name = taskId + QStringLiteral(".bin");
        task.localname = task.name;
        task.path = path;
        task.filesize = size;
        task.targetid = QStringLiteral("0");
        DataCenter::GetInstance()->SaveTaskInfo(true, taskId, task);
        Start(TRANSFER_UPLOAD, taskId);
        return path;
    }

    bool Ended(int direction, const QString &taskId)
    {
        return ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE,
                                                              ManagerId(taskId, direction));
    }

    // Lets the manager run a few more turns of its loop.
    void Turns(int turns)
    {
        // Counts from the present total, so earlier pauses do not matter. The count covers the
        // whole log: with several managers running, the turns may come from any of them.
        const int before = Pauses().Count(QStringLiteral("wait"));
        QTRY_VERIFY_WITH_TIMEOUT(Pauses().Count(QStringLiteral("wait")) >= before + turns, 20000);
    }

    // Queues a waiting task for a saved record.
    CTransferTask *QueueTask(const QString &taskId)
    {
        auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
        // Only the id is set on the task; the rest lives in the record saved under that id, which
        // has to exist first.
        task->SetId(taskId);
        DownloadQueue::GetInstance()->AddTask(task);
        return task;
    }

    static QList<int> States(CTask *task)
    {
        QList<int> states;
        for (const TaskStateInfo &state : task->GetHistory())
            states.append(state.state);
        return states;
    }

    // One turn of the download loop, then what must hold after any turn:
    // every slot holder is started (or finished by its manager since the
    // step; the next step frees its slot), each once, within the slots.
    bool TurnChecked(int slotCount)
    {
        DownloadQueue *queue = DownloadQueue::GetInstance();
        queue->Turn();
        QStringList running = queue->GetRunningList();
        // The size is compared before removeDuplicates() shortens the copy. With three slots, the
        // list a, b, b passes the size test, but one entry is removed, so the check fails.
        bool held = running.size() <= slotCount && running.removeDuplicates() == 0;
        for (const QString &id : running) {
            const int state = queue->GetTaskState(id);
            held = held && (state == TASK_STATE_STARTED || state == TASK_STATE_FINISHED);
        }
        // QVERIFY2 returns without a value when it fails, which does not compile in a function
        // returning bool. The lambda takes that return, and the caller learns the outcome from
        // held.
        [&] {
            QVERIFY2(held, qPrintable(running.join(',')));
        }();
        return held;
    }

    void TurnWith(int operate, const QString &taskId, int slotCount)
    {
        TransferOperateInfo op;
        op.type = TRANSFER_DOWNLOAD;
        op.id = taskId;
        op.operate = operate;
        // Pushed before the turn, so the operation is already pending when the queue steps.
        DataCenter::GetInstance()->PushTransferOperate(op);
        TurnChecked(slotCount);
    }

private slots:
    void initTestCase()
    {
        LoadStores();
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                 [] { return new CTransferManageThread; });
        threads->RegisterCreator(THREAD_TYPE_DOWNLOAD_BLOCK, [] { return new StandInBlock; });
        threads->RegisterCreator(THREAD_TYPE_UPLOAD_BLOCK, [] { return new StandInBlock; });
        TransferQuitWait::SetPassMsForTest(5);
        TransferPacing::SetPauseForTest([](int ms, const char *reason) {
            PauseLog &log = Pauses();
            // The callback is copied under the lock and called after it. Called inside, it would
            // deadlock on Count() or RetryPauses(), and one that blocks would stop the other
            // threads from logging.
            std::function<void(const QString &)> onPause;
            {
                QMutexLocker lock(&log.mutex);
                log.pauses.append({QString::fromLatin1(reason), ms});
                onPause = log.onPause;
            }
            if (onPause)
                onPause(QString::fromLatin1(reason));
            // Retry pauses return at once. The others sleep 1 ms whatever was asked, which keeps
            // the polling loops from spinning; the log still holds the time asked for.
            if (qstrcmp(reason, "retry") != 0)
                QThread::msleep(1);
        });
        DataCenter::GetInstance()->SetUploadLimits(100 * kFiveGiB, 1000);
        DataCenter::GetInstance()->SetVirtualMachine(false);
    }

    void init()
    {
        ResetQueues();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service(), 3);
        BlockScript::Get().Reset();
        // Emptied after ResetQueues(), so a pause logged up to then does not count for the new
        // test.
        QMutexLocker lock(&Pauses().mutex);
        Pauses().pauses.clear();
        Pauses().onPause = nullptr;
    }

    void cleanup()
    {
        {
            // The lock has a scope of its own because managers still running need the mutex to log
            // their pauses. Held through the wait below, it would keep them from ever ending.
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = nullptr;
        }
        // Frees a manager held in its pause before it is stopped, since a blocked thread cannot
        // notice the stop.
        m_letGo.release();
        // These settings outlive a test, so whatever one changed is put back here.
        SettingManager::GetInstance()->SetValue("download_tasks", 5);
        TransferQuitWait::SetPassMsForTest(5);
        ThreadManager::GetInstance()->SetBlockSourceForTest({});
        // Stops are requested from all managers first and awaited together afterwards, so they
        // wind down side by side.
        for (const QString &id : qAsConst(m_managers))
            ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, id);
        CUtility::WaitAllTransferQuit(m_managers);
        m_managers.clear();
        ResetQueues();
        // Goes only after the managers have ended, as they may use the service and the folder up
        // to their last step.
        m_api.reset();
        m_dir.reset();
    }
};
} // namespace TransferManager
