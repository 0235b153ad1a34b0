/*
 * Exercises the process-wide DataCenter through its public calls: login, logout and QR records,
 * user details, list requests, cached folder pages, transfer stores and the queue of transfer
 * operations. Each test takes the same instance from GetInstance, so what one test stores is still
 * there for the next, and Qt Test runs the slots in the order they are declared. The transfer
 * tests depend on that order: the answers of unloaded stores are checked before a later test loads
 * both of them.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/records/UserInfo.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"

namespace {
// The total is given apart from the names, so a page of two files can claim to belong to a folder
// of 150.
CDirNode MakePage(const QString &cid, int page, int total, const QStringList &names)
{
    CDirNode node;
    node.SetId(cid);
    node.SetPage(page);
    node.SetTotalCount(total);
    for (const QString &name : names) {
        CFileNode file;
        file.SetName(name);
        file.SetPage(page);
        // The file ends with each pass of the loop while the tests read the names back later, so
        // the node must not depend on this address.
        node.AddChild(&file);
    }
    return node;
}
} // namespace

class TestDataCenter : public QObject
{
    Q_OBJECT

private slots:
    void createdOnce()
    {
        DataCenter *first = DataCenter::GetInstance();
        QVERIFY(first);
        QCOMPARE(DataCenter::GetInstance(), first);
    }

    void loginRecordsRoundTrip()
    {
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({{"cookie", "UID=1;"}}, QStringLiteral("77"), 1);
        LoginInfo info;
        center->GetLoginInfo(&info);
        QCOMPARE(info.cookies.value("cookie"), QStringLiteral("UID=1;"));
        QCOMPARE(info.userId, QStringLiteral("77"));
        QCOMPARE(info.passwdReset, 1);

        center->SetLogoutInfo(true, QStringLiteral("kicked"));
        LogoutInfo logout;
        center->GetLogoutInfo(&logout);
        QVERIFY(logout.logout);
        QCOMPARE(logout.reason, QStringLiteral("kicked"));

        // All values go in by position. The differing numbers 1, 2 and 9 would show up a swap
        // between state, status and time.
        center->SetQrcodeInfo(1, 2, "msg", "uid", 9, "sign", "q", "b", QByteArray("png"));
        QrcodeInfo qr;
        center->GetQrcodeInfo(&qr);
        QCOMPARE(qr.state, 1);
        QCOMPARE(qr.status, 2);
        QCOMPARE(qr.time, 9);
        QCOMPARE(qr.sign, QStringLiteral("sign"));
        QCOMPARE(qr.image, QByteArray("png"));
    }

    // A record without a user name is ignored unless the last argument is true. So vipMark stays
    // 255 after the first nameless call, and becomes 1023, with the name blanked, after the forced
    // one.
    void userInfoNeedsNameUnlessForced()
    {
        DataCenter *center = DataCenter::GetInstance();
        UserInfo named;
        named.userName = QStringLiteral("alice");
        named.vipMark = 255;
        center->SetUserInfo(named, false, false);

        UserInfo nameless;
        nameless.vipMark = 1023;
        center->SetUserInfo(nameless, false, false);
        UserInfo out;
        center->GetUserInfo(&out);
        QCOMPARE(out.userName, QStringLiteral("alice"));
        QCOMPARE(out.vipMark, 255);

        center->SetUserInfo(nameless, false, true);
        center->GetUserInfo(&out);
        QVERIFY(out.userName.isEmpty());
        QCOMPARE(out.vipMark, 1023);
    }

    void emptyFolderIdMeansRoot()
    {
        DataCenter *center = DataCenter::GetInstance();
        // The null folder id is read back as "0", while page 3, the key and filter type 2 come
        // back as they were given.
        center->SetFileListRequest(QString(), 3, "scope", "key", 2, 0);
        FileListRequest request;
        center->GetFileListRequest(&request);
        QCOMPARE(request.cid, QStringLiteral("0"));
        QCOMPARE(request.page, 3);
        QCOMPARE(request.key, QStringLiteral("key"));
        QCOMPARE(request.filterType, 2);
    }

    // GetDirChildCount answers here with the next page to load, not with a number of children. For
    // 150 entries in pages of 100 it gives 0 before anything is cached, 1 once page 0 is in, and
    // -1 when pages 0 and 1 are both loaded.
    void folderPagesMergeIntoCache()
    {
        DataCenter *center = DataCenter::GetInstance();
        QCOMPARE(center->GetDirChildCount("500"), 0);
        // Removing a folder that is not cached reports 1, just as a real removal does further
        // down.
        QCOMPARE(center->RemoveDirNode("500"), 1);

        QCOMPARE(center->SetDirNode(MakePage("500", 0, 150, {"a.txt", "b.txt"})), 1);
        QVERIFY(center->IsDirNodeExist("500"));
        QCOMPARE(center->GetDirChildCount("500"), 1);
        // A page merged again is handed to the merge, which leaves the folder as it was.
        QCOMPARE(center->SetDirNode(MakePage("500", 0, 150, {"dup.txt"})), 1);
        QCOMPARE(center->GetDirChildCount("500"), 1);
        QCOMPARE(center->SetDirNode(MakePage("500", 1, 150, {"c.txt"})), 1);
        QCOMPARE(center->GetDirChildCount("500"), -1);
        QVERIFY(center->IsDirPageLoaded("500", 1));

        CDirNode copy;
        QCOMPARE(center->GetDirNode("500", &copy), 1);
        // Two names from page 0 and one from page 1. The repeated page 0 added nothing, so c.txt
        // sits at index 2.
        QCOMPARE(copy.GetChildren().size(), 3);
        QCOMPARE(copy.GetChildren().at(2)->GetName(), QStringLiteral("c.txt"));

        // The instance outlives this test, so folder 500 is taken out again. Looking it up
        // afterwards gives -1.
        QCOMPARE(center->RemoveDirNode("500"), 1);
        QVERIFY(!center->IsDirNodeExist("500"));
        QCOMPARE(center->GetDirNode("500", &copy), -1);
    }

    // Has to run while neither store is loaded, because the loaded state belongs to the shared
    // instance. Both directions are asked, and each lookup must fail quietly instead of reporting
    // leftovers.
    void transferStoresAnswerAsUnloaded()
    {
        DataCenter *center = DataCenter::GetInstance();
        QCOMPARE(center->InitTransferData(), 0);
        for (bool isUpload : {false, true}) {
            QVERIFY(!center->IsTransferLoaded(isUpload));
            QCOMPARE(center->GetTaskCount(isUpload), 0);
            QCOMPARE(center->CountTasks(isUpload), 0);
            TransferFileInfo task;
            QVERIFY(!center->GetTaskInfo(isUpload, "t1", &task));
            // A marker value shows that a failed lookup leaves the caller's string alone.
            QString taskId = QStringLiteral("untouched");
            QCOMPARE(center->GetBlockTaskId(isUpload, "b1", &taskId), -1);
            QCOMPARE(taskId, QStringLiteral("untouched"));
            // The list starts with one blank record. A size of 1 afterwards shows that the
            // unloaded store added nothing to it.
            QList<TransferFileInfo> tasks{TransferFileInfo()};
            center->GetAllTasks(isUpload, &tasks);
            QCOMPARE(tasks.size(), 1);
        }
    }

    void loadHandsUploadRowsToTheBookkeeping()
    {
        DataCenter *center = DataCenter::GetInstance();
        QCOMPARE(center->InitTransferData(), 0);
        const QString upload = SettingManager::GetInstance()->GetUserPath() + "/upload.db";
        // The rows must be in the database before LoadTransfer(true) reads it. Their keys join the
        // task id and a second part with '@': 't9@FP' is what GetTaskMd5 finds for "t9" and "FP",
        // and 't9@a/' stands for folder a/ of the same task.
        QVERIFY(StoreFixture::Exec(upload,
                                   StoreFixture::TableStatements()
                                       + QStringList{"insert into md5 values('t9', 't9@FP', 'SHA')",
                                                     "insert into target values('t9', 't9@a/', "
                                                     "'100', 'b1')"}));
        QVERIFY(center->LoadTransfer(false));
        QVERIFY(center->LoadTransfer(true));
        QVERIFY(center->IsTransferLoaded(true));
        QCOMPARE(center->GetTaskMd5("t9", "FP"), QStringLiteral("SHA"));
        QString remaining;
        // The stored row for a/ is found as the leading folder of a/b, and its id 100 is returned
        // as the first half of the pair.
        QCOMPARE(center->LockUploadPath("t9", "a/b", &remaining, QString()).first,
                 QStringLiteral("100"));

        center->SaveTaskMd5("t9", "FP2", "SHA2");
        center->RemoveTaskTargets("t9");
        // The database itself is read here, not the loaded data, so both the saved hash and the
        // removed targets must have reached the file by the time the calls return.
        QCOMPARE(StoreFixture::Rows(upload, "select md5, sha1 from md5"),
                 (QList<QStringList>{{"t9@FP", "SHA"}, {"t9@FP2", "SHA2"}}));
        QCOMPARE(StoreFixture::Count(upload, "target"), 0);
    }

    void transferOperationsReachTheirQueue()
    {
        DataCenter *center = DataCenter::GetInstance();
        TransferOperateInfo idle;
        center->PushTransferOperate(idle); // no id and no ids: dropped
        TransferOperateInfo stop;
        stop.id = QStringLiteral("t1");
        stop.operate = 2;
        stop.type = 1;
        center->PushTransferOperate(stop);

        // The type is filled in before the pop because it picks the queue. Asking with type 0 does
        // not return the operation pushed with type 1, and an id that stays empty is the sign that
        // nothing was waiting.
        TransferOperateInfo other;
        other.type = 0;
        center->PopTransferOperate(&other);
        QVERIFY(other.id.isEmpty());

        TransferOperateInfo wanted;
        wanted.type = 1;
        center->PopTransferOperate(&wanted);
        QCOMPARE(wanted.id, QStringLiteral("t1"));
        QCOMPARE(wanted.operate, 2);

        // The earlier pop took the operation out, so a second one for the same type finds nothing.
        TransferOperateInfo again;
        again.type = 1;
        center->PopTransferOperate(&again);
        QVERIFY(again.id.isEmpty());
        // A batch names its tasks in ids only.
        TransferOperateInfo ready;
        ready.operate = 1;
        ready.ids = QStringList{"d1", "d2"};
        center->PushTransferOperate(ready);
        // Neither ready nor batch sets a type, so both use the default and meet in the same queue.
        TransferOperateInfo batch;
        center->PopTransferOperate(&batch);
        QCOMPARE(batch.ids, (QStringList{"d1", "d2"}));
        QCOMPARE(batch.operate, 1);
    }
};

// Q_OBJECT in a source file needs the generated moc code included after the class, hence the
// include that follows.
VYN_TEST_MAIN(TestDataCenter)
#include "tst_datacenter.moc"
