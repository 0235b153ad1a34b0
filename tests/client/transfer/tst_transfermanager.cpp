#include "StandInBlock.h"
#include "TransferEngineFixture.h"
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
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>

using namespace TransferEngineFixture;

namespace {
constexpr qint64 kMiB = 1024 * 1024;
// Above the one-block limit: two blocks of 105 MiB.
constexpr qint64 kTwoBlockSize = 210 * kMiB;
constexpr qint64 kFiveGiB = 5LL * 1024 * 1024 * 1024;

// The pauses the engine asked for, in order.
struct PauseLog
{
    QMutex mutex;
    QList<QPair<QString, int>> pauses;
    std::function<void(const QString &reason)> onPause;

    // The retry pauses, each run of consecutive steps summed.
    QList<int> RetryPauses()
    {
        QMutexLocker lock(&mutex);
        QList<int> sums;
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

PauseLog &Pauses()
{
    static PauseLog log;
    return log;
}

QString Sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

// The SHA-1 of size zero bytes, what a sparse block file holds.
QString ZeroSha1(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QByteArray zeros(int(kMiB), '\0');
    for (qint64 done = 0; done < size; done += zeros.size())
        hash.addData(zeros.constData(), int(qMin<qint64>(zeros.size(), size - done)));
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QString ManagerId(const QString &taskId, int direction)
{
    return taskId + QLatin1Char('_') + QString::number(direction);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestTransferManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_dir;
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
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return QString();
        TransferFileInfo task;
        task.taskid = taskId;
        task.type = 1;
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
        const int before = Pauses().Count(QStringLiteral("wait"));
        QTRY_VERIFY_WITH_TIMEOUT(Pauses().Count(QStringLiteral("wait")) >= before + turns, 20000);
    }

    // Queues a waiting task for a saved record.
    CTransferTask *QueueTask(const QString &taskId)
    {
        auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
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
        bool held = running.size() <= slotCount && running.removeDuplicates() == 0;
        for (const QString &id : running) {
            const int state = queue->GetTaskState(id);
            held = held && (state == TASK_STATE_STARTED || state == TASK_STATE_FINISHED);
        }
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
            std::function<void(const QString &)> onPause;
            {
                QMutexLocker lock(&log.mutex);
                log.pauses.append({QString::fromLatin1(reason), ms});
                onPause = log.onPause;
            }
            if (onPause)
                onPause(QString::fromLatin1(reason));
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
        QMutexLocker lock(&Pauses().mutex);
        Pauses().pauses.clear();
        Pauses().onPause = nullptr;
    }

    void cleanup()
    {
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = nullptr;
        }
        m_letGo.release();
        SettingManager::GetInstance()->SetValue("download_tasks", 5);
        TransferQuitWait::SetPassMsForTest(5);
        ThreadManager::GetInstance()->SetBlockSourceForTest({});
        for (const QString &id : qAsConst(m_managers))
            ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, id);
        CUtility::WaitAllTransferQuit(m_managers);
        m_managers.clear();
        ResetQueues();
        m_api.reset();
        m_dir.reset();
    }

    void planBlocks_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("blockcount");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<qint64>>("begins");
        const qint64 limit = CTransferManageThread::kOneBlockLimit;
        QTest::newRow("200 MiB") << limit << 2 << QList<qint64>{limit} << QList<qint64>{0};
        QTest::newRow("one byte more") << limit + 1 << 2 << QList<qint64>{limit / 2 + 1, limit / 2}
                                       << QList<qint64>{0, limit / 2 + 1};
        QTest::newRow("odd size") << qint64(300000001) << 2 << QList<qint64>{150000001, 150000000}
                                  << QList<qint64>{0, 150000001};
        QTest::newRow("one block asked")
            << qint64(300000001) << 1 << QList<qint64>{300000001} << QList<qint64>{0};
        QTest::newRow("empty file") << qint64(0) << 2 << QList<qint64>{0} << QList<qint64>{0};
    }

    void planBlocks()
    {
        QFETCH(qint64, size);
        QFETCH(int, blockcount);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<qint64>, begins);
        TransferElementInfo element;
        element.type = 1;
        element.filesize = size;
        element.blockcount = blockcount;
        element.pick = QStringLiteral("pk");
        const QList<TransferBlockInfo> blocks = CTransferManageThread::PlanBlocks(element, "t");
        QList<qint64> gotSizes;
        QList<qint64> gotBegins;
        for (const TransferBlockInfo &block : blocks) {
            gotSizes << block.blocksize;
            gotBegins << block.begin;
            QCOMPARE(block.blockno, gotSizes.size() - 1);
            QVERIFY(block.blockid.startsWith('{'));
            QCOMPARE(block.pick, element.pick);
            QCOMPARE(block.taskid, QStringLiteral("t"));
        }
        QCOMPARE(gotSizes, sizes);
        QCOMPARE(gotBegins, begins);
        QVERIFY(blocks.first().blockid != blocks.last().blockid || blocks.size() == 1);
    }

    void oneFile()
    {
        const QByteArray content = QByteArray(3000, 'q');
        const qint64 id = AddCloudFile(QStringLiteral("one.txt"), content);
        StartFileDownload("one", id, QStringLiteral("one.txt"), content.size(), Sha1(content));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "one"), 30000);
        const TransferFileInfo task = Record(0, "one");
        QCOMPARE(task.status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(ReadAll(Folder() + "one.txt"), content);
        QCOMPARE(task.checkprogress, 100);
    }

    void folder()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 b = m_api->AddFolder(QStringLiteral("B"), root);
        m_api->AddFolder(QStringLiteral("Empty"), root);
        AddCloudFile(QStringLiteral("a.txt"), "first file", root);
        AddCloudFile(QStringLiteral("b.txt"), "second", b);
        AddCloudFile(QStringLiteral("c.txt"), "third one", b);
        StartFolderDownload("folder", root, Folder());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "folder"), 30000);
        const TransferFileInfo task = Record(0, "folder");
        QCOMPARE(task.status, TASK_STATUS_FOLDER_FINISHED);
        QCOMPARE(task.subfiles, 3);
        QCOMPARE(task.finished.size(), 3);
        QCOMPARE(task.dirprogress, 100);
        QCOMPARE(ReadAll(Folder() + "R/a.txt"), QByteArray("first file"));
        QCOMPARE(ReadAll(Folder() + "R/B/c.txt"), QByteArray("third one"));
        QVERIFY(QFileInfo(Folder() + "R/Empty").isDir());
    }

    void windowHoldsTheNextFileBack()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 big
            = AddCloudFile(QStringLiteral("big"), QByteArray(int(20 * kMiB), 'b'), root);
        const qint64 small = AddCloudFile(QStringLiteral("small"), "s", root);
        BlockScript::Get().Set(m_api->PickCode(big), {"hold"});
        StartFolderDownload("window", root, Folder());
        QTRY_VERIFY_WITH_TIMEOUT(BlockScript::Get().StartsOf(m_api->PickCode(big)) == 1, 30000);
        Turns(5);
        QCOMPARE(BlockScript::Get().StartsOf(m_api->PickCode(small)), 0);
        BlockScript::Get().Release(m_api->PickCode(big));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "window"), 30000);
        QCOMPARE(BlockScript::Get().StartsOf(m_api->PickCode(small)), 1);
        QCOMPARE(Record(0, "window").status, TASK_STATUS_FOLDER_FINISHED);
    }

    void tenFilesInFlight()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        QStringList picks;
        for (int i = 0; i < 12; ++i) {
            picks << m_api->PickCode(AddCloudFile(QStringLiteral("f%1").arg(i), "x", root));
            BlockScript::Get().Set(picks.last(), {"hold"});
        }
        StartFolderDownload("ten", root, Folder());
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 10, 30000);
        Turns(5);
        QCOMPARE(BlockScript::Get().Starts().size(), 10);
        for (const QString &pick : picks)
            BlockScript::Get().Release(pick);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "ten"), 30000);
        QCOMPARE(BlockScript::Get().Starts().size(), 12);
        QCOMPARE(Record(0, "ten").finished.size(), 12);
    }

    void networkFolderOneAtATime()
    {
        SystemFilesFixture system;
        QVERIFY(system.Write("/proc/self/mountinfo",
                             "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "40 22 0:60 / "
                                 + Folder().chopped(1).toUtf8()
                                 + " rw - cifs //server/share rw\n"));
        QVERIFY(CUtility::IsNetworkPath(Folder()));
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        QStringList picks;
        for (int i = 0; i < 3; ++i) {
            picks << m_api->PickCode(AddCloudFile(QStringLiteral("n%1").arg(i), "n", root));
            BlockScript::Get().Set(picks.last(), {"hold"});
        }
        StartFolderDownload("remote", root, Folder());
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 1, 30000);
        Turns(5);
        QCOMPARE(BlockScript::Get().Starts().size(), 1);
        BlockScript::Get().Release(picks.at(0));
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 2, 30000);
        Turns(5);
        QCOMPARE(BlockScript::Get().Starts().size(), 2);
        BlockScript::Get().Release(picks.at(1));
        BlockScript::Get().Release(picks.at(2));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "remote"), 30000);
        QCOMPARE(Record(0, "remote").status, TASK_STATUS_FOLDER_FINISHED);
    }

    void downloadThreadCap()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        QStringList bare;
        for (int i = 0; i < 9; ++i) {
            bare << QStringLiteral("bare%1_0").arg(i);
            threads->StartThread(THREAD_TYPE_DOWNLOAD_BLOCK, bare.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(threads->GetRunningDownloadThreadCount(), 9, 10000);
        const QString zeros = ZeroSha1(kTwoBlockSize);
        const qint64 id = m_api->AddFile(QStringLiteral("large.bin"), "x", 0, {{"sha1", zeros}});
        LogCapture log;
        StartFileDownload("cap", id, QStringLiteral("large.bin"), kTwoBlockSize, zeros);
        QTRY_VERIFY_WITH_TIMEOUT(Pauses().Count(QStringLiteral("thread cap")) >= 3, 30000);
        QVERIFY(BlockScript::Get().Starts().isEmpty());
        QVERIFY(!log.Matching("-----------download thread count:9 all:11").isEmpty());
        threads->StopThread(THREAD_TYPE_DOWNLOAD_BLOCK, bare.takeFirst());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "cap"), 60000);
        QCOMPARE(BlockScript::Get().Starts().size(), 2);
        QCOMPARE(Record(0, "cap").status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(QFileInfo(Folder() + "large.bin").size(), kTwoBlockSize);
        for (const QString &thread : bare)
            threads->StopThread(THREAD_TYPE_DOWNLOAD_BLOCK, thread);
    }

    void resumedElementStartsTheMissingBlock()
    {
        const QString zeros = ZeroSha1(kTwoBlockSize);
        const qint64 id = m_api->AddFile(QStringLiteral("resumed.bin"), "x", 0, {{"sha1", zeros}});
        TransferFileInfo task;
        task.taskid = QStringLiteral("resumed");
        task.type = 1;
        task.fileid = QString::number(id);
        task.pick = m_api->PickCode(id);
        task.name = QStringLiteral("resumed.bin");
        task.localname = task.name;
        task.path = Folder();
        task.filesize = kTwoBlockSize;
        task.sha1 = zeros;
        DataCenter *data = DataCenter::GetInstance();
        QVERIFY(data->SaveTaskInfo(false, task.taskid, task));
        TransferElementInfo element;
        element.type = 1;
        element.fileid = task.fileid;
        element.pick = task.pick;
        element.name = task.name;
        element.localname = task.localname;
        element.path = task.path;
        element.filesize = task.filesize;
        element.sha1 = zeros;
        element.blockcount = 2;
        data->AddPendingElement(false, task.taskid, element);
        QList<TransferBlockInfo> blocks = CTransferManageThread::PlanBlocks(element, task.taskid);
        blocks[0].loaded = blocks[0].blocksize;
        blocks[0].status = BLOCK_STATUS_FINISHED;
        QFile first(MergedElement::BlockFilePath(Folder(), blocks[0].blockid));
        QVERIFY(first.open(QIODevice::WriteOnly) && first.resize(blocks[0].blocksize));
        first.close();
        data->ResetElementBlocks(false, task.taskid, element, blocks);
        Start(TRANSFER_DOWNLOAD, task.taskid);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, task.taskid), 60000);
        const QList<BlockScript::Start> starts = BlockScript::Get().Starts();
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().blockno, 1);
        QCOMPARE(Record(0, task.taskid).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(QFileInfo(Folder() + "resumed.bin").size(), kTwoBlockSize);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("vipMark");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("upload of exactly 5 GiB") << 1 << kFiveGiB << 0 << 0 << QString();
        QTest::newRow("upload above 5 GiB without VIP")
            << 1 << kFiveGiB + 1 << 0 << 0x1 << QStringLiteral("不能上传大于5GB文件");
        QTest::newRow("upload above the VIP limit")
            << 1 << 2 * kFiveGiB << 1 << 0x8003 << QStringLiteral("上传的文件大小超过限制！");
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
            state.Record(FakeApi::kUserId).profile.expire = vipMark ? Clock::NowSecs() + 86400 : 0;
            return true;
        });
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
            m_api->AddFile(QStringLiteral("huge"), "x", root, {{"fs", double(free / 5 * 4)}});
            StartFolderDownload(id, root, Folder());
        }
        if (error == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 2, 30000);
            data->SetUploadLimits(100 * kFiveGiB, 1000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(Ended(direction, id), 30000);
        const TransferFileInfo task = Record(direction, id);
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
        QTest::newRow("network, four times")
            << 0 << QStringList{"fail:8", "fail:8", "fail:8", "fail:8"}
            << QList<int>{5000, 10000, 15000} << TASK_STATUS_STOPPED << 0x8;
        QTest::newRow("no parameters with a service code")
            << 0 << QStringList{"fail:0x8004:99"} << QList<int>{} << TASK_STATUS_STOPPED << 0x8004;
        QTest::newRow("no parameters without one")
            << 0 << QStringList{"fail:0x8004", "write"} << QList<int>{5000}
            << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("in review") << 0 << QStringList{"fail:0x8008", "write"} << QList<int>{10000}
                                   << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("upload server failure")
            << 1 << QStringList{"fail:0x2000"} << QList<int>{} << TASK_STATUS_STOPPED << 0x2000;
        QTest::newRow("download server failure")
            << 0 << QStringList{"fail:0x2000", "write"} << QList<int>{5000}
            << TASK_STATUS_FILE_FINISHED << 0;
        QTest::newRow("short block") << 0 << QStringList{"fail:0x1000", "write"} << QList<int>{5000}
                                     << TASK_STATUS_FILE_FINISHED << 0;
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
        QCOMPARE(BlockScript::Get().StartsOf(key), script.size());
        QCOMPARE(Pauses().RetryPauses(), pauses);
        if (error != 0) {
            QCOMPARE(task.failed.size(), 1);
            QCOMPARE(task.failed.first().error, error);
        } else {
            QCOMPARE(task.finished.size(), 1);
            QVERIFY(task.failed.isEmpty());
        }
        if (script.first() == "fail:0x2000" && direction == TRANSFER_DOWNLOAD)
            QVERIFY(BlockScript::Get().Starts().last().heldUrl.isEmpty());
    }

    void quitInARetryPause()
    {
        const qint64 file = AddCloudFile(QStringLiteral("q.txt"), "q");
        BlockScript::Get().Set(m_api->PickCode(file), {"fail:8", "write"});
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = [](const QString &reason) {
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
        if (queuedAgain) {
            auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
            task->SetId(id);
            DownloadQueue::GetInstance()->AddTask(task);
        }
        StartFileDownload(id, file, QStringLiteral("h.txt"), 4, Sha1("held"));
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 1, 30000);
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, ManagerId(id, 0));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, id), 30000);
        QCOMPARE(Record(0, id).status, queuedAgain ? TASK_STATUS_WAITING : TASK_STATUS_STOPPED);
    }

    void fewerFinishedThanFiles()
    {
        // One block of the first file lands and the other fails: that file
        // ends failed with the failed block's error, and the next one is not
        // held back by it.
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 half = m_api->AddFile(QStringLiteral("half.bin"),
                                           "x",
                                           root,
                                           {{"fs", double(kTwoBlockSize)}, {"sha1", Sha1("x")}});
        AddCloudFile(QStringLiteral("after.txt"), "after", root);
        BlockScript::Get().Set(m_api->PickCode(half), {"mixed"});
        StartFolderDownload("half", root, Folder());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "half"), 30000);
        const TransferFileInfo task = Record(0, "half");
        QCOMPARE(task.status, TASK_STATUS_STOPPED);
        QCOMPARE(task.subfiles, 2);
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(task.failed.size(), 1);
        QCOMPARE(task.failed.first().error, TRANSFER_ERROR_FILE_OPEN);
        QVERIFY(task.pending.isEmpty());
        QCOMPARE(ReadAll(Folder() + "R/after.txt"), QByteArray("after"));
        QVERIFY(!QFileInfo::exists(Folder() + "R/half.bin"));
    }

    void failedFileGoneFromTheCloud()
    {
        // The file that failed in the first run is deleted from the cloud
        // before the next: the walk no longer lists it, yet it is started
        // again and ends with its block's error; the task ends with it
        // failed and the rest done, not with an element left pending.
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        AddCloudFile(QStringLiteral("kept.txt"), "kept", root);
        const qint64 gone = AddCloudFile(QStringLiteral("gone.txt"), "gone", root);
        const QString key = m_api->PickCode(gone);
        BlockScript::Get().Set(key, {"fail:0x10"});
        StartFolderDownload("cloudgone", root, Folder());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "cloudgone"), 30000);
        QCOMPARE(Record(0, "cloudgone").failed.size(), 1);
        m_api->Service().Edit([gone](FakeState &state) { state.RemoveEntry(gone); });
        ThreadManager::GetInstance()->ClearFinishedThreads();
        Start(TRANSFER_DOWNLOAD, "cloudgone");
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "cloudgone"), 30000);
        const TransferFileInfo task = Record(0, "cloudgone");
        QCOMPARE(task.status, TASK_STATUS_STOPPED);
        QCOMPARE(task.subfiles, 1);
        QVERIFY(task.pending.isEmpty());
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(task.failed.size(), 1);
        QCOMPARE(task.failed.first().pick, key);
        QCOMPARE(task.failed.first().error, TRANSFER_ERROR_FILE_OPEN);
        QCOMPARE(BlockScript::Get().StartsOf(key), 2);
    }

    void finishedFileAlsoLeftPending()
    {
        // An earlier version's resume could leave a finished file's copy in
        // the pending list as well: the run that finds it finished drops the
        // copy and the task ends finished.
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 file = AddCloudFile(QStringLiteral("done.txt"), "done", root);
        SaveFolderDownload("twice", root, Folder());
        TransferElementInfo element;
        element.type = 1;
        element.pick = m_api->PickCode(file);
        element.name = QStringLiteral("done.txt");
        element.localname = element.name;
        element.path = Folder() + QStringLiteral("R/");
        element.filesize = 4;
        DataCenter *data = DataCenter::GetInstance();
        data->AddPendingElement(false, "twice", element);
        data->SetElementFinished(false, "twice", element);
        data->AddPendingElement(false, "twice", element);
        QCOMPARE(Record(0, "twice").pending.size(), 1);
        Start(TRANSFER_DOWNLOAD, "twice");
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "twice"), 30000);
        const TransferFileInfo task = Record(0, "twice");
        QCOMPARE(task.status, TASK_STATUS_FOLDER_FINISHED);
        QVERIFY(task.pending.isEmpty());
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(BlockScript::Get().StartsOf(element.pick), 0);
    }

    // A folder upload's file an earlier run left pending that the walk's
    // filters now leave out is never sent: it leaves the pending list and
    // the task ends with the rest.
    void pendingLeftOutByTheWalkGoes_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("in the client's data folder") << "data";
        QTest::newRow("named by the upload filter") << "filter";
        QTest::newRow("through a link") << "link";
    }

    void pendingLeftOutByTheWalkGoes()
    {
        QFETCH(QString, place);
        const QString id = QStringLiteral("leftout%1").arg(m_serial++);
        const QString data = SettingManager::GetInstance()->GetUserDataPath();
        // The data folder's own folder holds it, as a home folder does.
        const QString base = place == QLatin1String("data")
                                 ? QFileInfo(data.chopped(1)).path() + QLatin1Char('/')
                                 : Folder() + QStringLiteral("up/");
        QVERIFY(QDir().mkpath(base));
        const QString mine = base + id + QStringLiteral(".txt");
        QVERIFY(TestFiles::Write(mine, "mine"));
        QString left;
        const QStringList filter = SettingManager::GetInstance()->GetUploadFilter();
        const auto restore = qScopeGuard([&] {
            SettingManager::GetInstance()->SetUploadFilter(filter);
            QFile::remove(mine);
            QFile::remove(left);
        });
        if (place == QLatin1String("data")) {
            left = data + id + QStringLiteral(".log");
        } else if (place == QLatin1String("filter")) {
            SettingManager::GetInstance()->SetUploadFilter({QStringLiteral(".tmp")});
            left = base + QStringLiteral("draft.tmp");
        } else {
            QVERIFY(QDir().mkpath(Folder() + QStringLiteral("outside")));
            QVERIFY(
                QFile::link(Folder() + QStringLiteral("outside"), base + QStringLiteral("out")));
            left = base + QStringLiteral("out/inner.txt");
        }
        QVERIFY(TestFiles::Write(left, "left behind"));
        TransferFileInfo task;
        task.taskid = id;
        task.type = 0;
        task.fileid = base;
        task.parentid = base;
        task.name = QFileInfo(base.chopped(1)).fileName();
        task.localname = task.name;
        task.path = base;
        task.targetid = QStringLiteral("0");
        DataCenter *center = DataCenter::GetInstance();
        QVERIFY(center->SaveTaskInfo(true, id, task));
        TransferElementInfo element;
        element.type = 1;
        element.fileid = left;
        element.parentid = base;
        element.path = QFileInfo(left).path() + QLatin1Char('/');
        element.name = QFileInfo(left).fileName();
        element.localname = element.name;
        element.targetid = QStringLiteral("0");
        element.filesize = QFileInfo(left).size();
        center->AddPendingElement(true, id, element);

        Start(TRANSFER_UPLOAD, id);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(1, id), 30000);
        const TransferFileInfo done = Record(1, id);
        QCOMPARE(BlockScript::Get().StartsOf(left), 0);
        QCOMPARE(BlockScript::Get().StartsOf(mine), 1);
        QVERIFY(done.pending.isEmpty());
        QVERIFY(done.failed.isEmpty());
        QCOMPARE(done.status, TASK_STATUS_FOLDER_FINISHED);
        QList<TransferBlockInfo> blocks;
        center->GetElementBlocks(true, id, element, &blocks);
        QVERIFY(blocks.isEmpty());
    }

    void uploadFolderMakesEmptyCloudFolders()
    {
        const QString base = Folder() + QStringLiteral("up/");
        QVERIFY(QDir().mkpath(base + "e1/e2"));
        QVERIFY(QDir().mkpath(base + "x"));
        QFile file(base + "a.txt");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
        file.close();
        TransferFileInfo task;
        task.taskid = QStringLiteral("upfolder");
        task.type = 0;
        task.fileid = base;
        task.parentid = Folder();
        task.name = QStringLiteral("up");
        task.localname = task.name;
        task.path = base;
        task.targetid = QStringLiteral("0");
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(true, task.taskid, task));
        Start(TRANSFER_UPLOAD, task.taskid);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(1, task.taskid), 30000);
        const TransferFileInfo done = Record(1, task.taskid);
        QCOMPARE(done.status, TASK_STATUS_FOLDER_FINISHED);
        QCOMPARE(done.subfiles, 1);
        QCOMPARE(done.subdirs, 2);
        QCOMPARE(done.dirprogress, 100);
        const QStringList paths = m_api->Service().Edit([](FakeState &state) {
            QStringList found;
            for (const FakeEntry &entry : state.Entries()) {
                QString path = entry.name;
                for (const FakeEntry *parent = state.Entry(entry.parentId); parent;
                     parent = state.Entry(parent->parentId)) {
                    path = parent->name + "/" + path;
                }
                if (entry.folder)
                    found << path;
            }
            found.sort();
            return found;
        });
        QVERIFY2(paths.contains("up/e1/e2") && paths.contains("up/x"), qPrintable(paths.join(',')));
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/add_path").size(), 2);
    }

    // ■ then ▶ while the first run's manager is held in its loop pause: the
    // second run is the task's, started once and within the slots; the first
    // run never finishes it, and the queue goes on to the end.
    void stopStartWhileTheOldManagerRuns_data()
    {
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
        m_letGo.acquire(m_letGo.available());
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = [this](const QString &reason) {
                QThread *self = QThread::currentThread();
                QThread *none = nullptr;
                if (reason == QLatin1String("wait")
                    && (m_held.compare_exchange_strong(none, self) || none == self)) {
                    m_letGo.acquire();
                    m_letGo.release();
                }
            };
        }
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
        QCOMPARE(task->GetRun(), 2);
        QVERIFY(queue->GetRunningList().contains(id));
        QVERIFY(queue->GetLiveList().contains(id));

        m_letGo.release();
        QTRY_VERIFY_WITH_TIMEOUT(TurnChecked(slotCount) && BlockScript::Get().StartsOf(pick) == 2,
                                 30000);
        QCOMPARE(queue->GetTaskState(id), TASK_STATE_STARTED);
        QVERIFY(!States(task).contains(TASK_STATE_FINISHED));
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
        QCOMPARE(ReadAll(Folder() + "again.txt"), QByteArray("again"));
        QCOMPARE(States(task).count(TASK_STATE_FINISHED), 1);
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
        BlockScript::Get().Set(pick, {"linger"});
        SaveFileDownload(id, file, QStringLiteral("late.txt"), 4, Sha1("late"));
        CTransferTask *task = QueueTask(id);
        TurnChecked(1);
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().StartsOf(pick), 1, 30000);
        QList<TransferBlockInfo> blocks;
        DataCenter::GetInstance()->GetTaskBlocks(false, id, &blocks);
        QCOMPARE(blocks.size(), 1);
        const QString blockThread = blocks.first().blockid + QStringLiteral("_0");

        TurnWith(OPERATE_STOP, id, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, id), 30000);
        // The next run's manager reads the task's blocks in its wait: the
        // stopped run's block thread ends right there.
        auto armed = std::make_shared<std::atomic<bool>>(true);
        ThreadManager::GetInstance()->SetBlockSourceForTest([=](QString taskId, bool isUpload) {
            if (qobject_cast<CTransferManageThread *>(QThread::currentThread())
                && armed->exchange(false)) {
                BlockScript::Get().Release(pick);
                while (!ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_DOWNLOAD_BLOCK,
                                                                       blockThread))
                    QThread::msleep(1);
                // The next run's block holds until the test lets it go.
                BlockScript::Get().Hold(pick);
            }
            QList<TransferBlockInfo> found;
            DataCenter::GetInstance()->GetTaskBlocks(isUpload, taskId, &found);
            return found;
        });
        TurnWith(OPERATE_READY, id, 1);
        TurnChecked(1);
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().StartsOf(pick), 2, 30000);
        QVERIFY(!*armed);
        const int turns = Pauses().Count(QStringLiteral("wait"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Pauses().Count(QStringLiteral("wait")) >= turns + 3 || Ended(0, id), 30000);
        QVERIFY2(!Ended(0, id), "the run ended while its block still ran");
        QCOMPARE(DownloadQueue::GetInstance()->GetTaskState(id), TASK_STATE_STARTED);

        BlockScript::Get().Release(pick);
        QTRY_COMPARE_WITH_TIMEOUT(StoredStatus(0, id), int(TASK_STATUS_FILE_FINISHED), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            DownloadQueue::GetInstance()->GetTaskState(id), TASK_STATE_FINISHED, 30000);
        QCOMPARE(States(task).count(TASK_STATE_FINISHED), 1);
        QCOMPARE(ReadAll(Folder() + "late.txt"), QByteArray("late"));
    }

    // Sixty random ‖ and ▶ of one task or of all, one per queue turn, 0 to
    // 40 ms apart, while three in ten of the managers' waits for a stopped
    // run last up to 300 ms; then every block is let through and all are
    // started: each task runs to its end. The seeds are ones that left a
    // task stopped with no manager before the mend.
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
        QRandomGenerator random(seed);
        QStringList ids;
        QStringList picks;
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("storm%1").arg(m_serial++);
            const QString name = id + QStringLiteral(".txt");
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
                thread_local QRandomGenerator slow(seed);
                if (reason == QLatin1String("wait") && slow.bounded(10) < 3)
                    QThread::msleep(slow.bounded(300));
            };
        }
        for (int i = 0; i < 60; ++i) {
            const int target = random.bounded(ids.size() + 1);
            TurnWith(random.bounded(2) == 0 ? OPERATE_STOP : OPERATE_READY,
                     target == ids.size() ? QString::fromLatin1(ALL_TASKS_ID) : ids.at(target),
                     kSlots);
            TransferQuitWait::SetPassMsForTest(random.bounded(10) < 3 ? 1 + random.bounded(300)
                                                                      : 5);
            QThread::msleep(random.bounded(40));
        }
        TransferQuitWait::SetPassMsForTest(5);
        {
            QMutexLocker lock(&Pauses().mutex);
            Pauses().onPause = nullptr;
        }
        for (const QString &pick : qAsConst(picks))
            BlockScript::Get().Release(pick);
        TurnWith(OPERATE_READY, QString::fromLatin1(ALL_TASKS_ID), kSlots);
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
        QTRY_VERIFY2_WITH_TIMEOUT(
            TurnChecked(kSlots) && unfinished().isEmpty(), qPrintable(unfinished()), 60000);
        for (const QString &id : qAsConst(ids))
            QCOMPARE(ReadAll(Folder() + id + QStringLiteral(".txt")), id.toUtf8());
    }

    void unwritableFolderIsAWriteError()
    {
        const qint64 file = AddCloudFile(QStringLiteral("w.txt"), "w");
        // A file where the folder should be: nobody, not even root, writes into it.
        QFile blocker(Folder() + "locked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TransferFileInfo task;
        task.taskid = QStringLiteral("locked");
        task.type = 1;
        task.fileid = QString::number(file);
        task.pick = m_api->PickCode(file);
        task.name = QStringLiteral("w.txt");
        task.localname = task.name;
        task.path = Folder() + "locked/";
        task.filesize = 1;
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(false, task.taskid, task));
        Start(TRANSFER_DOWNLOAD, task.taskid);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "locked"), 30000);
        QCOMPARE(Record(0, "locked").status, TASK_STATUS_STOPPED);
        QCOMPARE(Record(0, "locked").error, TRANSFER_ERROR_FILE_WRITE);
    }
};

VYN_TEST_MAIN(TestTransferManager)
#include "tst_transfermanager.moc"
