// Another account's share without a window: its details, a page of it and
// saving from it, against the fake; and the readers of those replies.
#include "client/api/ReceiveRequests.h"
#include "client/records/CDirNode.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/TestMain.h"

#include <QJsonObject>

#include <climits>
#include <limits>

namespace {
// Differs from FakeApi::kUserId, so what the tests save has to cross from one account to another.
constexpr qint64 kSharer = 20002;
const QString kCode = QStringLiteral("photos00001");
} // namespace

// Builds a new service for each test and data row, so entries saved by one test can't be found by
// the next. init gives the sharer a folder and a file and shares both; the tests then act as the
// account FakeApi::kUserId.
class TestReceiveRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Ids the service hands out in init; the share is made from them.
    qint64 m_folder = 0;
    qint64 m_file = 0;

    // Lists the names in a folder of the receiving account, read from the service's state and not
    // through the client. The order is the service's own, so callers look for a name and don't
    // compare the list.
    QStringList MyNames(qint64 folder)
    {
        QStringList names;
        const QList<FakeEntry> children = m_api->Service().Edit(
            [&](FakeState &state) { return state.Children(FakeApi::kUserId, folder); });
        for (const FakeEntry &child : children)
            names.append(child.name);
        return names;
    }

private slots:
    // The order matters: the account comes before its entries, and the entries before the share,
    // which needs their ids.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        FakeService &service = m_api->Service();
        service.Edit([](FakeState &state) {
            state.AddAccount(kSharer, QStringLiteral("小王"), QStringLiteral("pw"));
            return 0;
        });
        m_folder = FakeDriveHelpers::AddFolder(service, kSharer, QStringLiteral("相册"), 0, {});
        // Lies inside the shared folder, so the share's top level has two entries and not three.
        FakeDriveHelpers::AddFile(service, kSharer, QStringLiteral("a.jpg"), "aaa", m_folder, {});
        m_file = FakeDriveHelpers::AddFile(
            service, kSharer, QStringLiteral("说明.txt"), "hello", 0, {});
        service.Edit([this](FakeState &state) {
            FakeShare share;
            share.fileIds = {m_folder, m_file};
            // Four characters long, which is the recvcode_len that detailOnTheService expects.
            share.receiveCode = QStringLiteral("k9m2");
            share.state = 1;
            share.expireTime = -1;
            state.Record(kSharer).shares.insert(kCode, share);
            return 0;
        });
    }

    void cleanup() { m_api.reset(); }

    void detailOnTheService_data()
    {
        QTest::addColumn<QString>("receiveCode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("errorText");
        // "default" is the text the test puts in beforehand; success must leave it alone.
        QTest::newRow("right code") << "k9m2" << true << "default";
        // Refused, yet the sharer's name and the code length are filled in, as the checks below
        // run for both rows.
        QTest::newRow("no code") << "" << false << "请输入访问码";
    }

    void detailOnTheService()
    {
        QFETCH(QString, receiveCode);
        QFETCH(bool, ok);
        QFETCH(QString, errorText);
        ShareSnapInfo info;
        int code = 0;
        QString text = QStringLiteral("default");
        QCOMPARE(ReceiveRequests::FetchShareDetail(kCode, receiveCode, &info, &code, &text), ok);
        QCOMPARE(info.user_name, QStringLiteral("小王"));
        QCOMPARE(info.recvcode_len, 4);
        QCOMPARE(text, errorText);
        // The error code is nonzero exactly when the call fails.
        QCOMPARE(code != 0, !ok);
    }

    // A page of the share's top level, then saving both entries.
    void pageAndSaveOnTheService()
    {
        CDirNode top;
        // The empty folder id asks for the share's top level.
        QVERIFY(ReceiveRequests::FetchSharePage(kCode, "k9m2", QString(), 0, 100, &top));
        QCOMPARE(top.GetTotalCount(), 2);
        QStringList names;
        QStringList ids;
        for (const CNode *child : top.GetChildren()) {
            // Type 0 is a folder and gets a slash, so one comparison covers both name and type.
            names.append(child->GetName() + (child->GetType() == 0 ? "/" : ""));
            ids.append(child->GetId());
        }
        // Makes the comparison independent of the order of the reply. QString sorts by code unit,
        // so 相 (U+76F8) comes before 说 (U+8BF4) in the expected list.
        names.sort();
        QCOMPARE(names, QStringList({"相册/", "说明.txt"}));
        QString error;
        // Saves with the ids just read from the page, into folder "0", the root that MyNames(0)
        // looks at.
        QVERIFY2(ReceiveRequests::PostReceive(
                     QString::number(FakeApi::kUserId), kCode, "k9m2", "0", ids, &error),
                 qPrintable(error));
        QVERIFY(MyNames(0).contains(QStringLiteral("相册")));
        QVERIFY(MyNames(0).contains(QStringLiteral("说明.txt")));
        // Comes last because it passes the same node again; a wrong code must make the call fail.
        QVERIFY(!ReceiveRequests::FetchSharePage(kCode, "wrong", QString(), 0, 100, &top));
    }

    void sharePages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        // The children as one string: name, type and size joined by colons, then the kind if there
        // is one, with semicolons between entries.
        QTest::addColumn<QString>("entries");
        // Type and size arrive as text here and as numbers in the audio row, and both forms are
        // read. A missing size gives 0, as for the folder "d". Play time together with def2 makes
        // the file a video.
        QTest::newRow("a folder and a video")
            << Json("{'state':true,'data':{'count':2,'list':["
                    "{'fid':'1','fn':'d','fc':'0'},"
                    "{'fid':'2','fn':'v.mp4','fc':'1','fs':'10','play_long':60,'def2':2}]}}")
            << true << 2 << "d:0:0;v.mp4:1:10:video";
        QTest::newRow("audio: play time without definition")
            << Json("{'state':true,'data':{'count':1,'list':["
                    "{'fid':'3','fn':'s.mp3','fc':1,'fs':5,'play_long':9}]}}")
            << true << 1 << "s.mp3:1:5:audio";
        // Both files have a thumb, so the thumb alone doesn't decide: with the ico "raw" the file
        // is no picture.
        QTest::newRow("a picture by its thumb, not a raw one")
            << Json("{'state':true,'data':{'count':2,'list':["
                    "{'fid':'4','fn':'p.jpg','fc':'1','ico':'jpg','thumb':'http://t/4'},"
                    "{'fid':'5','fn':'r.raw','fc':'1','ico':'raw','thumb':'http://t/5'}]}}")
            << true << 2 << "p.jpg:1:0:picture;r.raw:1:0";
        // Unlike type and size, the count is read as a number only, so '2' gives 0 while the call
        // still succeeds.
        QTest::newRow("a count as text reads 0")
            << Json("{'state':true,'data':{'count':'2'}}") << true << 0 << "";
        // A failed read leaves the total at the -1 that the test has set.
        QTest::newRow("refused") << Json("{'state':false,'error':'busy'}") << false << -1 << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << false << -1 << "";
    }

    void sharePages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, entries);
        CDirNode loaded;
        loaded.SetTotalCount(-1);
        // The folder id and page number are not in the reply; the reader stamps the ones passed
        // in, "c1" and 3, on the children.
        QCOMPARE(ReceiveRequests::ParseSharePage(reply, "c1", 3, &loaded), ok);
        QCOMPARE(loaded.GetTotalCount(), count);
        QStringList got;
        for (CNode *child : loaded.GetChildren()) {
            QCOMPARE(child->GetPage(), 3);
            QCOMPARE(child->GetParentId(), QStringLiteral("c1"));
            QString text = QStringLiteral("%1:%2:%3")
                               .arg(child->GetName())
                               .arg(child->GetType())
                               .arg(child->GetSize());
            // Three separate checks and no else, so a file that counted as two kinds would show
            // both and fail the comparison.
            if (child->IsVideo())
                text += QStringLiteral(":video");
            if (child->IsAudio())
                text += QStringLiteral(":audio");
            if (child->IsPicture())
                text += QStringLiteral(":picture");
            got.append(text);
        }
        // Not sorted first: the children must keep the order of the reply.
        QCOMPARE(got.join(QLatin1Char(';')), entries);
    }

    void receiveReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("saved") << Json("{'state':true}") << true << "";
        QTest::newRow("refused") << Json("{'state':false,'error':'空间不足'}") << false
                                 << "空间不足";
        // With no error field the reader falls back on its own text, which differs from the one
        // for a reply that can't be parsed.
        QTest::newRow("refused without words")
            << Json("{'state':false}") << false << "网络异常，请刷新重试";
        QTest::newRow("not JSON") << QByteArray("<html>") << false << "解析接收接口失败！";
    }

    void receiveReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QString text;
        QCOMPARE(ReceiveRequests::ParseReceiveReply(reply, &text), ok);
        QCOMPARE(text, error);
    }

    void shareDetail_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("codeLength");
        QTest::addColumn<int>("shareState");
        QTest::addColumn<qint64>("expireTime");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("errorText");
        // Shared by the first three rows, which paste it into their data object.
        const QByteArray user = "\"userinfo\":{\"user_id\":\"20002\",\"user_name\":\"小王\","
                                "\"face\":\"http://face.example/face/20002\"}";
        // A refused reply can still carry data, and it is read. The share state and expiry are not
        // in it, so they are expected as 0 and -1.
        QTest::newRow("code missing still names the sharer")
            << QByteArray("{\"state\":false,\"errno\":4100012,\"error\":\"请输入访问码\",\"data\":{"
                          + user + ",\"shareinfo\":{\"recvcode_len\":4}}}")
            << false << "小王"
            << "http://face.example/face/20002" << 4 << 0 << qint64(-1) << 4100012
            << "请输入访问码";
        // Numbers sent as text give the same result as in the next row: "7" reads as 7 and
        // "1700000000" as 1700000000.
        QTest::newRow("state and expiry as text")
            << QByteArray("{\"state\":true,\"data\":{" + user
                          + ",\"shareinfo\":{\"share_state\":\"7\",\"expire_time\":\"1700000000\","
                            "\"recvcode_len\":\"4\"}}}")
            << true << "小王"
            << "http://face.example/face/20002" << 4 << 7 << qint64(1700000000) << 0 << "default";
        QTest::newRow("state and expiry as numbers")
            << QByteArray("{\"state\":true,\"data\":{" + user
                          + ",\"shareinfo\":{\"share_state\":7,\"expire_time\":1700000000,"
                            "\"recvcode_len\":4}}}")
            << true << "小王"
            << "http://face.example/face/20002" << 4 << 7 << qint64(1700000000) << 0 << "default";
        // The errno is taken over, but an empty error doesn't replace the caller's text. The name
        // becomes empty because the reply parsed and had no user in it.
        QTest::newRow("an empty error keeps the default")
            << QByteArray("{\"state\":false,\"errno\":990001,\"error\":\"\"}") << false << ""
            << "" << 0 << 0 << qint64(-1) << 990001 << "default";
        // Here the name stays "unchanged": nothing is reset until the reply has been parsed.
        QTest::newRow("not json changes nothing") << QByteArray("<html>") << false << "unchanged"
                                                  << "" << 0 << 0 << qint64(-1) << 0 << "default";
        // Values beyond a type's range stop at its limit and don't wrap: 1e300 gives INT_MAX,
        // -1e300 the lowest qint64, and the text 99999999999999, above 2147483647, gives INT_MAX
        // again.
        QTest::newRow("huge numbers stay in range")
            << QByteArray("{\"state\":true,\"data\":{\"shareinfo\":{\"share_state\":1e300,"
                          "\"expire_time\":-1e300,\"recvcode_len\":\"99999999999999\"}}}")
            << true << ""
            << "" << INT_MAX << INT_MAX << std::numeric_limits<qint64>::min() << 0 << "default";
    }

    void shareDetail()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, userName);
        QFETCH(QString, face);
        QFETCH(int, codeLength);
        QFETCH(int, shareState);
        QFETCH(qint64, expireTime);
        QFETCH(int, errorCode);
        QFETCH(QString, errorText);
        ShareSnapInfo info;
        // A marker that tells a name emptied by the reader from one it never touched.
        info.user_name = QStringLiteral("unchanged");
        int code = 0;
        QString text = QStringLiteral("default");
        QCOMPARE(ReceiveRequests::ParseShareDetail(reply, &info, &code, &text), ok);
        QCOMPARE(info.user_name, userName);
        QCOMPARE(info.face, face);
        QCOMPARE(info.recvcode_len, codeLength);
        QCOMPARE(info.share_state, shareState);
        QCOMPARE(info.expire_time, expireTime);
        QCOMPARE(code, errorCode);
        QCOMPARE(text, errorText);
    }
};

VYN_TEST_MAIN(TestReceiveRequests)
#include "tst_receiverequests.moc"
