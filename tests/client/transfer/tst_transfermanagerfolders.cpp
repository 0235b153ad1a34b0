// How the transfer manager ends a folder task: fewer finished than files,
// a file gone from the cloud, pending elements the walk no longer finds,
// empty folders of an upload and a folder it cannot write.
#include "TransferManagerSuite.h"
#include "testing/support/TestMain.h"

using namespace TransferManager;

class TestTransferManagerFolders : public Suite
{
    Q_OBJECT

private slots:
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
        QCOMPARE(TestFiles::Read(Folder() + "R/after.txt"), QByteArray("after"));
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

VYN_TEST_MAIN(TestTransferManagerFolders)
#include "tst_transfermanagerfolders.moc"
