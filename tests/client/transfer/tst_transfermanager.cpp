// The transfer manager's plan and flight: how a file is cut into blocks,
// how many files and blocks run at once, and where a resumed element starts.
#include "TransferManagerSuite.h"
#include "testing/support/TestMain.h"

using namespace TransferManager;

// Checks the block cutting as a plain call, then runs download tasks against a fake cloud with
// scripted block threads. A test puts files into the cloud, scripts blocks under their pick codes,
// starts the task and waits for its end; the stored record, the files on disk and the list of
// started blocks are then compared. Held blocks make the limits visible: while they wait nothing
// finishes, so the number of starts stands still at the limit. A script has to be set before the
// task starts, and a held block released before the task's end is awaited.
class TestTransferManager : public Suite
{
    Q_OBJECT

private slots:
    void planBlocks_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("blockcount");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<qint64>>("begins");
        const qint64 limit = CTransferManageThread::kOneBlockLimit;
        // A file of exactly the limit stays whole although two blocks are asked for; the next row
        // shows that a single byte more is cut.
        QTest::newRow("200 MiB") << limit << 2 << QList<qint64>{limit} << QList<qint64>{0};
        QTest::newRow("one byte more") << limit + 1 << 2 << QList<qint64>{limit / 2 + 1, limit / 2}
                                       << QList<qint64>{0, limit / 2 + 1};
        // The byte left over by the halving goes to the first block: 300000001 becomes 150000001
        // and 150000000, so the second block begins at 150000001.
        QTest::newRow("odd size") << qint64(300000001) << 2 << QList<qint64>{150000001, 150000000}
                                  << QList<qint64>{0, 150000001};
        // The size alone does not force a cut: with a block count of 1 a file above the limit
        // remains one block.
        QTest::newRow("one block asked")
            << qint64(300000001) << 1 << QList<qint64>{300000001} << QList<qint64>{0};
        // An empty file still gets one block of zero bytes, so an element has at least one block
        // to run and first() below has something to return.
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
            // The size was appended just above, so size() - 1 is this block's index: block numbers
            // count from 0 in list order.
            QCOMPARE(block.blockno, gotSizes.size() - 1);
            QVERIFY(block.blockid.startsWith('{'));
            QCOMPARE(block.pick, element.pick);
            QCOMPARE(block.taskid, QStringLiteral("t"));
        }
        QCOMPARE(gotSizes, sizes);
        QCOMPARE(gotBegins, begins);
        // With one block, first and last are the same entry and their ids are equal; ids need to
        // differ only when the file was cut.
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
        QCOMPARE(TestFiles::Read(Folder() + "one.txt"), content);
        QCOMPARE(task.checkprogress, 100);
    }

    void folder()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 b = m_api->AddFolder(QStringLiteral("B"), root);
        // A folder without files adds nothing to the three files counted below, so it reaches the
        // disk only if the run makes directories for their own sake.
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
        QCOMPARE(TestFiles::Read(Folder() + "R/a.txt"), QByteArray("first file"));
        QCOMPARE(TestFiles::Read(Folder() + "R/B/c.txt"), QByteArray("third one"));
        QVERIFY(QFileInfo(Folder() + "R/Empty").isDir());
    }

    void windowHoldsTheNextFileBack()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        // The size is what holds the next file back: tenFilesInFlight holds its one-byte files in
        // the same way, and ten of them run together.
        const qint64 big
            = AddCloudFile(QStringLiteral("big"), QByteArray(int(20 * kMiB), 'b'), root);
        const qint64 small = AddCloudFile(QStringLiteral("small"), "s", root);
        BlockScript::Get().Set(m_api->PickCode(big), {"hold"});
        StartFolderDownload("window", root, Folder());
        QTRY_VERIFY_WITH_TIMEOUT(BlockScript::Get().StartsOf(m_api->PickCode(big)) == 1, 30000);
        // A count of zero right after the first start would prove little; the extra turns give the
        // small file time to start if the window let it.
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
        // Two files more than may run at once, each held, so that the starts stop at 10 with 2
        // left over.
        for (int i = 0; i < 12; ++i) {
            picks << m_api->PickCode(AddCloudFile(QStringLiteral("f%1").arg(i), "x", root));
            BlockScript::Get().Set(picks.last(), {"hold"});
        }
        StartFolderDownload("ten", root, Folder());
        QTRY_COMPARE_WITH_TIMEOUT(BlockScript::Get().Starts().size(), 10, 30000);
        // Reaching 10 could be a moment on the way to 12, so the count is looked at again after
        // more turns.
        Turns(5);
        QCOMPARE(BlockScript::Get().Starts().size(), 10);
        // The two files not yet started are released as well, or they would wait on their hold
        // when their turn comes.
        for (const QString &pick : picks)
            BlockScript::Get().Release(pick);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "ten"), 30000);
        QCOMPARE(BlockScript::Get().Starts().size(), 12);
        QCOMPARE(Record(0, "ten").finished.size(), 12);
    }

    void networkFolderOneAtATime()
    {
        SystemFilesFixture system;
        // The second line mounts a cifs share exactly on the download folder, as a child of mount
        // 22, the root. The folder's trailing slash is cut off because mountinfo lists mount
        // points without one.
        QVERIFY(system.Write("/proc/self/mountinfo",
                             "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "40 22 0:60 / "
                                 + Folder().chopped(1).toUtf8()
                                 + " rw - cifs //server/share rw\n"));
        // Checked first, so that a folder not recognised as remote fails here and not later as a
        // wrong number of starts.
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
        // Letting go of one file at a time shows that the next start follows an end: the count
        // goes from 1 to 2 and stays there while the second file is held.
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
        // Nine threads without a transfer behind them fill the registry's count of running
        // download threads, which the manager consults before it starts a block.
        for (int i = 0; i < 9; ++i) {
            bare << QStringLiteral("bare%1_0").arg(i);
            threads->StartThread(THREAD_TYPE_DOWNLOAD_BLOCK, bare.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(threads->GetRunningDownloadThreadCount(), 9, 10000);
        const QString zeros = ZeroSha1(kTwoBlockSize);
        // The entry's content is one byte, but it declares the hash of kTwoBlockSize zeros, which
        // is also what the task is saved with; the file is judged against that.
        const qint64 id = m_api->AddFile(QStringLiteral("large.bin"), "x", 0, {{"sha1", zeros}});
        LogCapture log;
        StartFileDownload("cap", id, QStringLiteral("large.bin"), kTwoBlockSize, zeros);
        // Three pauses show that the manager keeps coming back to the cap instead of giving up or
        // starting a block anyway.
        QTRY_VERIFY_WITH_TIMEOUT(Pauses().Count(QStringLiteral("thread cap")) >= 3, 30000);
        QVERIFY(BlockScript::Get().Starts().isEmpty());
        QVERIFY(!log.Matching("-----------download thread count:9 all:11").isEmpty());
        // One thread fewer is enough: nine let no block start, eight let the download go on.
        // takeFirst also drops the name, so the loop at the end does not stop it again.
        threads->StopThread(THREAD_TYPE_DOWNLOAD_BLOCK, bare.takeFirst());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, "cap"), 60000);
        QCOMPARE(BlockScript::Get().Starts().size(), 2);
        QCOMPARE(Record(0, "cap").status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(QFileInfo(Folder() + "large.bin").size(), kTwoBlockSize);
        // The registry is one object for the whole process, so threads left running would count
        // against the cap in later tests.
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
        // The record, the pending element and its blocks are stored by hand, in the state a
        // broken-off run leaves behind.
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
        // Block 0 is made complete both in its record and on disk: the loaded count equals its
        // size, the status is finished and its block file has the full length.
        blocks[0].loaded = blocks[0].blocksize;
        blocks[0].status = BLOCK_STATUS_FINISHED;
        QFile first(MergedElement::BlockFilePath(Folder(), blocks[0].blockid));
        // resize extends the empty file with zero bytes, which fits the hash of zeros the whole
        // file is checked against.
        QVERIFY(first.open(QIODevice::WriteOnly) && first.resize(blocks[0].blocksize));
        first.close();
        data->ResetElementBlocks(false, task.taskid, element, blocks);
        Start(TRANSFER_DOWNLOAD, task.taskid);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(0, task.taskid), 60000);
        const QList<BlockScript::Start> starts = BlockScript::Get().Starts();
        QCOMPARE(starts.size(), 1);
        // Block numbers start at 0, so the single start with number 1 is the second half; the
        // first was taken over as it lay.
        QCOMPARE(starts.first().blockno, 1);
        QCOMPARE(Record(0, task.taskid).status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(QFileInfo(Folder() + "resumed.bin").size(), kTwoBlockSize);
    }
};

VYN_TEST_MAIN(TestTransferManager)
#include "tst_transfermanager.moc"
