/*
 * Runs single CTransferTask objects without a queue and checks what Start, Stop, Ready and Remove
 * do to the task's state, its stored record, its manager thread and the files on disk. A test
 * usually writes the record first, then builds a task in the state the operation starts from,
 * gives it the same id and calls one operation. The id ties everything together, as the record,
 * the blocks, the MD5 entries and the manager are all looked up by it.
 */
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/DownloadedItems.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QTemporaryDir>

using namespace TransferEngineFixture;

namespace {
// What StoredStatus reads of a task the store does not hold.
constexpr int kNotFound = -1;

bool MakeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Blocks of one task share the element "e" + id. The removal test calls this twice and counts on
// blk0 still being stored after blk1 was added. The false arguments stand for a download.
void AddBlock(const QString &taskId, const QString &blockId, const QString &path)
{
    TransferElementInfo element;
    element.fileid = "e" + taskId;
    element.name = taskId;
    TransferBlockInfo block;
    block.taskid = taskId;
    block.blockid = blockId;
    block.path = path;
    DataCenter::GetInstance()->AddPendingElement(false, taskId, element);
    DataCenter::GetInstance()->ResetElementBlocks(false, taskId, element, {block});
}
} // namespace

class TestTransferTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LoadStores(); }
    void init() { ResetQueues(); }

    // Start runs from state 0, Stop from 1 (with the manager running),
    // Ready from 2; "none" is a task whose record does not exist. A stopped
    // task marked transferring is one a run that had not seen the stop yet
    // marked after it: ready too.
    void operationOnStoredStatus_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("managerRuns");
        QTest::addColumn<int>("storedAfter");
        // Six statuses and three operations give 18 rows. 0 is waiting, 1 transferring, 2 stopped,
        // 8 and 16 are finished.
        const QList<int> statuses{kNotFound, 0, 1, 2, 8, 16};
        for (int stored : statuses) {
            const bool finished = stored == 8 || stored == 16;
            const QString name = stored == kNotFound ? "none" : QString::number(stored);
            // Start is expected to leave the stored status as it was. With 8 it only moves the
            // state to 3 and starts no manager; without a record the state still becomes 1, but
            // again no manager runs.
            QTest::newRow(qPrintable("start " + name))
                << stored << "start" << (finished ? 3 : 1) << (stored != kNotFound && !finished)
                << stored;
            // Without a record, or for a finished task, Stop only logs.
            QTest::newRow(qPrintable("stop " + name))
                << stored << "stop" << 2 << (stored == kNotFound || finished)
                << (stored == kNotFound || finished ? stored : 2);
            // For stored 0, 8, 16 or no record, Ready changes nothing and the state stays 2; for 1
            // and 2 both state and status become 0.
            const bool readied = stored == 1 || stored == 2;
            QTest::newRow(qPrintable("ready " + name))
                << stored << "ready" << (readied ? 0 : 2) << false << (readied ? 0 : stored);
        }
    }

    void operationOnStoredStatus()
    {
        QFETCH(int, stored);
        QFETCH(QString, operation);
        const QString id = QStringLiteral("op-%1-%2").arg(operation).arg(stored + 1);
        if (stored != kNotFound) {
            SaveTask(0, id, stored);
            // Gives Ready an error to clear; the check near the end expects it gone for stored 1
            // and 2.
            DataCenter::GetInstance()->SetTaskError(false, id, TRANSFER_ERROR_NETWORK);
        }
        const int initial = operation == "start" ? 0 : operation == "stop" ? 1 : 2;
        CTransferTask task(0, initial);
        task.SetId(id);
        // The task was put into state 1 directly, not through Start, so the manager that Stop
        // should end has to be started here.
        if (operation == "stop")
            ThreadManager::GetInstance()->StartThread(THREAD_TYPE_TRANSFER_MANAGE,
                                                      task.ManagerId());

        if (operation == "start")
            task.Start();
        else if (operation == "stop")
            QVERIFY(task.Stop());
        else
            task.Ready();

        TaskStateInfo state;
        task.GetState(&state);
        QTEST(state.state, "state");
        QTEST(StoredStatus(0, id), "storedAfter");
        QFETCH(bool, managerRuns);
        // A manager that should run must do so already, while one told to stop ends in its own
        // time and is polled for.
        if (managerRuns)
            QVERIFY(ManagerRuns(0, id));
        else
            QTRY_VERIFY_WITH_TIMEOUT(!ManagerRuns(0, id), 30000);
        if (operation == "ready" && (stored == 1 || stored == 2)) {
            TransferFileInfo record;
            DataCenter::GetInstance()->GetTaskInfo(false, id, &record);
            QCOMPARE(record.error, TRANSFER_ERROR_NONE);
        }
        // Start rows, and Stop rows that only log, can leave a manager running; it must not carry
        // on into the next row.
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, task.ManagerId());
    }

    void removeDownloadDeletesBlocksAndItem_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("blockFilesGo");
        QTest::addColumn<bool>("deleteLocal");
        // Whether the download recorded the item as it wrote it.
        QTest::addColumn<bool>("written");
        QTest::newRow("file in progress") << 1 << 1 << true << true << true;
        // For a finished task the files named after its blocks stay on disk, though the block
        // records go as in the other rows.
        QTest::newRow("finished folder: no block lookup") << 16 << 0 << false << true << true;
        // Only the name was the download's: the item there is the user's.
        QTest::newRow("file in progress, the user's file of its name")
            << 1 << 1 << true << true << false;
        QTest::newRow("finished folder, the user's folder of its name")
            << 16 << 0 << false << true << false;
        // Block files are nobody's once the task goes; the item is the user's.
        QTest::newRow("file in progress, item kept") << 1 << 1 << true << false << true;
        QTest::newRow("folder in progress, item kept") << 2 << 0 << true << false << true;
    }

    void removeDownloadDeletesBlocksAndItem()
    {
        QFETCH(int, status);
        QFETCH(int, type);
        QFETCH(bool, blockFilesGo);
        QFETCH(bool, deleteLocal);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.path() + "/";
        const QString id = QStringLiteral("rm-%1-%2-%3").arg(status).arg(deleteLocal).arg(written);
        TransferFileInfo record = SaveTask(0, id, status, type);
        record.path = path;
        record.localname = "item";
        DataCenter::GetInstance()->SaveTaskInfo(false, id, record);
        AddBlock(id, "blk0", path);
        AddBlock(id, "blk1", path);
        // blk0 has a .tmp and a .dat file, blk1 only a .dat, so a missing .tmp must not make
        // Remove fail.
        QVERIFY(MakeFile(path + "blk0.tmp"));
        QVERIFY(MakeFile(path + "blk0.dat"));
        QVERIFY(MakeFile(path + "blk1.dat"));
        QVERIFY(type == 1 ? MakeFile(path + "item") : MakeFile(path + "item/sub/f.txt"));
        // For a folder every level is recorded: item, item/sub and item/sub/f.txt. Deletion goes
        // by these entries, not by the item's name alone.
        const QStringList folders{path + "item", path + "item/sub"};
        if (written && type == 1)
            QVERIFY(DownloadedItems::Record(id, path + "item", LocalItem::File));
        for (const QString &folder : folders) {
            if (written && type == 0)
                QVERIFY(DownloadedItems::Record(id, folder, LocalItem::Folder));
        }
        if (written && type == 0)
            QVERIFY(DownloadedItems::Record(id, path + "item/sub/f.txt", LocalItem::File));
        DataCenter::GetInstance()->SaveTaskMd5(id, "m", "s");

        CTransferTask task(0, 2);
        task.SetId(id);
        QVERIFY(task.Remove(deleteLocal));

        // The item goes only if deletion was asked for and the download recorded it. With written
        // false it stays, even though deleteLocal is true.
        QCOMPARE(QFileInfo::exists(path + "item"), !deleteLocal || !written);
        QCOMPARE(!QFileInfo::exists(path + "blk0.tmp"), blockFilesGo);
        QCOMPARE(!QFileInfo::exists(path + "blk0.dat"), blockFilesGo);
        QCOMPARE(!QFileInfo::exists(path + "blk1.dat"), blockFilesGo);
        TransferFileInfo gone;
        DataCenter::GetInstance()->GetTaskInfo(false, id, &gone);
        QVERIFY(gone.taskid.isEmpty());
        QList<TransferBlockInfo> blocks;
        DataCenter::GetInstance()->GetTaskBlocks(false, id, &blocks);
        QVERIFY(blocks.isEmpty());
        QVERIFY(DataCenter::GetInstance()->GetTaskMd5(id, "m").isEmpty());
        TaskStateInfo state;
        task.GetState(&state);
        QCOMPARE(state.state, 4);
    }

    void removeUploadKeepsLocalFiles()
    {
        QTemporaryDir dir;
        TransferFileInfo record = SaveTask(1, "up-rm", TASK_STATUS_STOPPED);
        record.path = dir.path() + "/";
        record.localname = "mine.txt";
        DataCenter::GetInstance()->SaveTaskInfo(true, "up-rm", record);
        QVERIFY(MakeFile(dir.path() + "/mine.txt"));
        CTransferTask task(1, 2);
        task.SetId("up-rm");
        // Even with the delete flag set, an upload loses only its record: the local file is the
        // source and belongs to the user.
        QVERIFY(task.Remove(true));
        QVERIFY(QFileInfo::exists(dir.path() + "/mine.txt"));
        TransferFileInfo gone;
        DataCenter::GetInstance()->GetTaskInfo(true, "up-rm", &gone);
        QVERIFY(gone.taskid.isEmpty());
    }

    void removeWithoutRecordStillCleans()
    {
        DataCenter::GetInstance()->SaveTaskMd5("orphan", "m", "s");
        CTransferTask task(1, 2);
        task.SetId("orphan");
        // No record exists, so Remove has no stored path or type to go by; it still reports
        // success, drops the MD5 entry and ends in state 4.
        QVERIFY(task.Remove(true));
        QVERIFY(DataCenter::GetInstance()->GetTaskMd5("orphan", "m").isEmpty());
        TaskStateInfo state;
        task.GetState(&state);
        QCOMPARE(state.state, 4);
    }

    // A name from the cloud never makes the removal reach the task's folder
    // or anything outside it.
    void hostileLocalNames_data()
    {
        QTest::addColumn<QString>("localname");
        QTest::addColumn<int>("type");
        // Joined to the task's folder, an empty name and "." give that folder itself, and ".." the
        // one above it.
        QTest::newRow("empty folder name") << "" << 0;
        QTest::newRow("dot folder") << "." << 0;
        QTest::newRow("parent folder") << ".." << 0;
        // With the task's folder at downloads/, this name ends at the file b beside downloads, and
        // the next row's at the folder outside beside it.
        QTest::newRow("climbing file") << "a/../../b" << 1;
        QTest::newRow("climbing folder") << "a/../../outside" << 0;
        // This one stays inside the task's folder, but a name with a slash in it still deletes
        // nothing.
        QTest::newRow("nested path") << "a/b" << 1;
    }

    void hostileLocalNames()
    {
        QFETCH(QString, localname);
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString path = dir.path() + "/downloads/";
        // A file stands at or below each place a name could lead to, and every row checks all
        // four.
        QVERIFY(MakeFile(path + "keep.txt"));
        QVERIFY(MakeFile(path + "a/b"));
        QVERIFY(MakeFile(dir.path() + "/b"));
        QVERIFY(MakeFile(dir.path() + "/outside/f.txt"));
        const QString id = "hostile-" + QString::number(qHash(localname));
        TransferFileInfo record = SaveTask(0, id, TASK_STATUS_STOPPED, type);
        record.path = path;
        record.localname = localname;
        DataCenter::GetInstance()->SaveTaskInfo(false, id, record);

        CTransferTask task(0, 2);
        task.SetId(id);
        QVERIFY(task.Remove(true));
        QVERIFY(QFileInfo::exists(path + "keep.txt"));
        QVERIFY(QFileInfo::exists(path + "a/b"));
        QVERIFY(QFileInfo::exists(dir.path() + "/b"));
        QVERIFY(QFileInfo::exists(dir.path() + "/outside/f.txt"));
    }
};

VYN_TEST_MAIN(TestTransferTask)
#include "tst_transfertask.moc"
