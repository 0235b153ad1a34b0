// Offline tasks without a window: link and torrent tasks, the quota and the
// task list against the fake task host, and the readers of their replies.
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"
#include "testing/fakeservice/FakeTorrentFile.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
const QString kUserId = QString::number(FakeApi::kUserId);
const QString kMagnet
    = QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=a.iso&xl=9");
} // namespace

// One fake service serves the whole class, so state carries over between tests unless it is reset.
// init resets the account's quota and tasks before each test and data row; an uploaded torrent is
// not part of that reset.
class TestOfflineRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_dir;

    // Sets the quota and also empties the task list, so a test that calls it midway loses the
    // tasks it has added. Edit returns whatever the lambda returns; the 0 has no meaning here.
    void SetQuota(int left)
    {
        m_api->Service().Edit([left](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineQuota = left;
            state.Record(FakeApi::kUserId).offlineTasks.clear();
            return 0;
        });
    }

    // The lambda returns by value, so this is a copy of the list at that moment. Call it again
    // after a request to see the change.
    QList<FakeOfflineTask> Tasks()
    {
        return m_api->Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
    }

    // Gives the path of the torrent written, or an empty string when the file can't be opened or
    // is written short. The local QFile flushes and closes as the function returns, so the caller
    // can read the whole content.
    QString WriteTorrent()
    {
        const QString path = m_dir.filePath(QStringLiteral("课程.torrent"));
        QFile file(path);
        // The padding entry sits between the two real files and fills the first up to a round
        // offset: 1000 + 24 = 1024. It takes position 1 in the list, which the ids checked in
        // torrentTaskOnTheService depend on.
        const QByteArray content
            = FakeTorrentFile::Write(QStringLiteral("课程"),
                                     {{QStringLiteral("第一章.pdf"), 1000, 1},
                                      {QStringLiteral("_____padding_file_0_"), 24, 0},
                                      {QStringLiteral("第二章.pdf"), 2000, 1}});
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // The counts the tests expect, such as 99 left after one task, rest on this start of 100 and
    // no tasks.
    void init() { SetQuota(100); }

    void cleanupTestCase() { m_api.reset(); }

    // Adds links, then reads the count and the quota, then deletes the task again, so each step
    // checks what the one before left on the service.
    void linkTasksOnTheService()
    {
        QString key;
        const OfflineRequests::LinkTaskReply reply
            = OfflineRequests::AddLinkTasks(kUserId, "0", {kMagnet, QString(), "http://"}, &key);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(!key.isEmpty());
        QCOMPARE(reply.failed.size(), 1);
        QCOMPARE(reply.failed.first().url, QStringLiteral("http://"));
        QVERIFY(!reply.failed.first().error.isEmpty());
        QCOMPARE(Tasks().size(), 1);
        QCOMPARE(OfflineRequests::FetchUnfinishedCount(), 1);

        QuotaInfo quota;
        QVERIFY(OfflineRequests::FetchQuota(&quota));
        // 100 - 1 = 99: the one task made uses up quota, the empty and the failed link do not.
        QCOMPARE(quota.surplus, 99);
        QCOMPARE(quota.packages.size(), 1);

        QString error;
        // Tasks are deleted by info hash, which is taken from the service's own list and not from
        // the reply.
        QVERIFY(OfflineRequests::DeleteTasks({Tasks().first().infoHash}, false, &error));
        QVERIFY(Tasks().isEmpty());
        QCOMPARE(OfflineRequests::FetchUnfinishedCount(), 0);
    }

    void linkTasksOverQuota()
    {
        // Replaces the 100 that init has just set.
        SetQuota(0);
        QString key;
        const OfflineRequests::LinkTaskReply reply
            = OfflineRequests::AddLinkTasks(kUserId, "0", {kMagnet}, &key);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.errorCode, 10010);
        // Compares the beginning, as the message may go on after these words.
        QVERIFY(reply.error.startsWith(QStringLiteral("本月云下载配额已用完")));
        QVERIFY(Tasks().isEmpty());
    }

    // The torrent into the drive, described, and its wanted files as a task.
    void torrentTaskOnTheService()
    {
        // The calls form a chain: the folder id makes the upload target, the upload form comes
        // from the init call, and the uploaded file's pick code and hash fetch the description. A
        // step can't be moved ahead of the one that fills its input.
        QString cid;
        QString error;
        QVERIFY(OfflineRequests::FetchTorrentCid(cid, error));
        QVERIFY(!cid.isEmpty());
        const QString path = WriteTorrent();
        QVERIFY(!path.isEmpty());
        // The same target goes to both upload calls below.
        const QString target = QStringLiteral("U_1_") + cid;
        UploadFormInfo form;
        QVERIFY2(OfflineRequests::SampleInitUpload(kUserId, path, target, &form, error),
                 qPrintable(error));
        QVERIFY(!form.host.isEmpty());
        // NormalUpload takes the cookies as an argument, so they are read from the shared
        // DataCenter first.
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        CFileNode uploaded;
        QVERIFY2(OfflineRequests::NormalUpload(path, target, form, login.cookies, &uploaded, error),
                 qPrintable(error));
        QVERIFY(!uploaded.GetPickCode().isEmpty());

        CDirNode torrent;
        int code = 0;
        QVERIFY2(OfflineRequests::FetchTorrentInfo(
                     uploaded.GetPickCode(), uploaded.GetSha1(), kUserId, &torrent, &error, &code),
                 qPrintable(error));
        QCOMPARE(torrent.GetName(), QStringLiteral("课程"));
        QStringList ids;
        for (const CNode *child : torrent.GetChildren())
            ids.append(child->GetId());
        // An id is the file's position in the torrent, counted with the padding entry. The two
        // real files are therefore 0 and 2, not 0 and 1, and these ids go to AddBtTask unchanged.
        QCOMPARE(ids, QStringList({"0", "2"}));

        QString key;
        // For a described torrent, GetPickCode holds the info hash, not the pick code of the
        // uploaded file; the new task must carry the same hash.
        const OfflineRequests::LinkTaskReply task
            = OfflineRequests::AddBtTask(kUserId, "0", torrent.GetPickCode(), ids, "课程", &key);
        QVERIFY2(task.ok, qPrintable(task.error));
        QCOMPARE(Tasks().size(), 1);
        QCOMPARE(Tasks().first().infoHash, torrent.GetPickCode());
        // Checks that the call succeeds, not what is left in the list.
        QVERIFY(OfflineRequests::ClearTasks(3, &error));
    }

    void quotaReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("surplus");
        QTest::addColumn<QStringList>("packages");
        // The second package has both count and surplus at 0 and is left out, while the totals are
        // read from the top level.
        QTest::newRow("zero package dropped")
            << Json("{'count':10,'surplus':3,'package':{'0':{'count':10,'surplus':3,'name':'基础'},"
                    "'1':{'count':0,'surplus':0,'name':'空'}}}")
            << true << 10 << 3 << QStringList{QStringLiteral("基础")};
        // Valid JSON that is no object still succeeds and clears what was there: 7 becomes 0 and
        // the "old" package goes.
        QTest::newRow("not an object") << QByteArray("[1]") << true << 0 << 0 << QStringList();
        // Text that can't be parsed fails and leaves the caller's values alone, so 7, 7 and "old"
        // remain.
        QTest::newRow("not JSON") << QByteArray("{") << false << 7 << 7
                                  << QStringList{QStringLiteral("old")};
    }

    void quotaReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(int, surplus);
        QFETCH(QStringList, packages);
        QuotaInfo quota;
        // Values that no reply contains, so that a field left untouched can be told from one set
        // to 0.
        quota.count = 7;
        quota.surplus = 7;
        quota.packages.append({1, 1, QStringLiteral("old")});
        QCOMPARE(OfflineRequests::ParseQuota(reply, &quota), ok);
        QCOMPARE(quota.count, count);
        QCOMPARE(quota.surplus, surplus);
        QStringList names;
        for (const QuotaPackage &package : quota.packages)
            names.append(package.name);
        QCOMPARE(names, packages);
    }

    void torrentInfoReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("ids");
        // The reader supplies its own text here and leaves the code at 0, as there is no errcode
        // to read.
        QTest::newRow("not JSON") << QByteArray("<html>") << false
                                  << QStringLiteral("解析获取torrent id接口失败！") << 0
                                  << QStringList();
        QTest::newRow("refused") << Json("{'state':false,'error_msg':'不行','errcode':10007}")
                                 << false << QStringLiteral("不行") << 10007 << QStringList();
        // Of four entries the one at position 1 is padding, which gives the ids 0, 2, 3. The file
        // with wanted 0 is still listed, so the reader doesn't filter on that flag.
        QTest::newRow("pads skipped")
            << Json("{'state':true,'torrent_name':'t','info_hash':'h','torrent_filelist_web':["
                    "{'path':'a','size':1,'wanted':1},{'path':'_____padding_file_1_','size':2},"
                    "{'path':'b','size':3,'wanted':0},{'path':'c','size':4,'wanted':1}]}")
            << true << QString() << 0 << QStringList{"0", "2", "3"};
    }

    void torrentInfoReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, code);
        QFETCH(QStringList, ids);
        CDirNode torrent;
        QString text;
        int number = 0;
        QCOMPARE(OfflineRequests::ParseTorrentInfo(reply, &torrent, &text, &number), ok);
        QCOMPARE(text, error);
        QCOMPARE(number, code);
        QStringList found;
        for (CNode *child : torrent.GetChildren())
            found.append(child->GetId());
        QCOMPARE(found, ids);
        if (ok) {
            QCOMPARE(torrent.GetName(), QStringLiteral("t"));
            // The reply's info_hash ends up in the pick code of the node, which is what the task
            // request is given.
            QCOMPARE(torrent.GetPickCode(), QStringLiteral("h"));
        }
    }

    void linkTaskReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("code");
        // A refusal carries its code and text beside the data field, so it is readable without
        // decoding anything.
        QTest::newRow("refused outside the data")
            << Json("{'state':false,'errcode':10010,'errno':10010,'error_msg':'配额已用完'}")
            << false << "配额已用完" << 10010;
        // "illegal value" is the text of Qt's JSON parser, passed on as it is; a Qt that words it
        // differently would break this row.
        QTest::newRow("not JSON: the parser's words")
            << QByteArray("<html>") << false << "illegal value" << 0;
        // This parses without an error, so the parser has no text to give and the error stays
        // empty.
        QTest::newRow("not an object: no words") << QByteArray("[]") << false << "" << 0;
        // The outer object is fine and says true, but its data can't be decoded. The result is a
        // failure with the same words as a broken outer reply.
        QTest::newRow("undecodable data")
            << Json("{'state':true,'data':'@@'}") << false << "illegal value" << 0;
    }

    void linkTaskReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, code);
        const OfflineRequests::LinkTaskReply links
            = OfflineRequests::ParseLinkTaskReply(reply, QStringLiteral("key"));
        QCOMPARE(links.ok, ok);
        QCOMPARE(links.error, error);
        QCOMPARE(links.errorCode, code);
        // The row with code 10010 ends here. The three rows with code 0 go on and must read the
        // same through the torrent task reader.
        if (code != 0)
            return;
        const OfflineRequests::LinkTaskReply bt
            = OfflineRequests::ParseBtTaskReply(reply, QStringLiteral("key"));
        QCOMPARE(bt.ok, ok);
        QCOMPARE(bt.error, error);
    }

    // Each reply goes through two readers: ParseStateReply gives ok and the error,
    // ParseUnfinishedCount gives the count.
    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");
        QTest::newRow("accepted") << Json("{'state':true,'cnt':4}") << true << "" << 4;
        // The count of 4 is ignored because the state is false.
        QTest::newRow("refused") << Json("{'state':false,'error_msg':'任务不存在','cnt':4}")
                                 << false << "任务不存在" << 0;
        // The count reader has no way to report an error, so an unreadable reply looks the same as
        // no unfinished tasks: 0.
        QTest::newRow("not an object") << QByteArray("[1]") << false << "解析接口数据出错！" << 0;
    }

    void listReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, count);
        QString text;
        QCOMPARE(OfflineRequests::ParseStateReply(reply, &text), ok);
        QCOMPARE(text, error);
        QCOMPARE(OfflineRequests::ParseUnfinishedCount(reply), count);
    }
};

VYN_TEST_MAIN(TestOfflineRequests)
#include "tst_offlinerequests.moc"
