/*
 * Tests the share pre-check twice over: Check sends file ids to a fake service that holds the
 * files, and ParseCheckReply reads hand-written replies. Both yield a result with an accepted
 * flag, a warned flag and an error text, which the rows compare. A fresh fake is built before each
 * test row and dropped after it, and the request timeout, shared by the whole process, is put back
 * at the same point.
 */
#include "client/api/CRequestHttps.h"
#include "client/api/ShareCheckRequests.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

namespace {
// Used both to plant the fault and to find the recorded request, so the two cannot drift apart.
const QByteArray kPath = ShareCheckRequests::kSendPath;
} // namespace

// The share pre-check's request and reply without a window.
class TestShareCheckRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanup()
    {
        // The "no answer" row shortens the timeout to 300 ms. Restoring it here rather than in the
        // test covers a row that fails halfway.
        CRequestHttps::SetTimeoutMs(30000);
        m_api.reset();
    }

    void checkOnTheService_data()
    {
        QTest::addColumn<int>("shareErrno");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("error");
        QTest::newRow("shareable") << 0 << "" << true << false << "";
        QTest::newRow("forbidden content")
            << 4100014 << "" << false << true << "文件含违规内容，不能分享";
        QTest::newRow("under review")
            << 4100016 << "" << false << true << "文件正在审核中，暂不能分享";
        QTest::newRow("too many files")
            << 4100005 << "" << false << true << "分享的文件个数超出限制";
        // Of the refusal numbers tried here, 4100005, 4100014 and 4100016 set the warning flag;
        // 4100001 refuses with its text alone.
        QTest::newRow("another refusal is no warning")
            << 4100001 << "" << false << false << "暂不能分享该文件";
        // The file's own number is 0, so the refusal can come from nothing but the missing reply.
        QTest::newRow("no answer") << 0 << "hang" << false << false << "网络异常，请刷新重试";
    }

    // The files' ids go to the service, which checks the files it holds; the
    // reader turns its reply into the result.
    void checkOnTheService()
    {
        QFETCH(int, shareErrno);
        QFETCH(QString, fault);
        QFETCH(bool, accepted);
        QFETCH(bool, warned);
        QFETCH(QString, error);
        const qint64 folder = m_api->AddFolder(QStringLiteral("资料"));
        const qint64 plain = m_api->AddFile(QStringLiteral("a.txt"), "a", folder);
        // One marked file among two is enough to refuse the whole selection; a.txt carries no
        // number of its own.
        const qint64 marked
            = m_api->AddFile(QStringLiteral("b.txt"), "b", folder, {{"share_errno", shareErrno}});
        if (fault == QLatin1String("hang")) {
            // Keeps the hanging request from holding the row for the usual 30 seconds.
            CRequestHttps::SetTimeoutMs(300);
            m_api->Service().SetFault("POST", "webapi", kPath, FakeFault::Hanging());
        }
        const QStringList ids{QString::number(plain), QString::number(marked)};
        const ShareCheckRequests::CheckResult result
            = ShareCheckRequests::Check(QString::number(FakeApi::kUserId), ids);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.warned, warned);
        QCOMPARE(result.error, error);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", kPath);
        // Exactly one request is expected even when it hangs, so a silent retry would fail here.
        QCOMPARE(sent.size(), 1);
        // The list ends in a comma after the last id: ids 7 and 8 would be sent as "7,8,".
        QCOMPARE(sent[0].form.value("file_ids"), ids.join(QLatin1Char(',')) + QLatin1Char(','));
        QCOMPARE(sent[0].form.value("ignore_warn"), QStringLiteral("0"));
        QCOMPARE(sent[0].form.value("user_id"), QString::number(FakeApi::kUserId));
        QCOMPARE(sent[0].userId, FakeApi::kUserId);
    }

    void readsReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << Json("{'state':true}") << true << false << "";
        // The error number may come as a string and must count just like the numeric form.
        QTest::newRow("a warning as text")
            << Json("{'state':false,'errno':'4100016','error':'审核中'}") << false << true
            << "审核中";
        // Acceptance and warning are read independently: the state gives one, the number the
        // other, and both can be true.
        QTest::newRow("accepted with a warning number")
            << Json("{'state':true,'errno':4100005}") << true << true << "";
        // The reader leaves the text empty here and adds no wording of its own.
        QTest::newRow("refused without a reason")
            << Json("{'state':false}") << false << false << "";
        // Valid JSON that is not an object gives an empty error, unlike text that cannot be parsed
        // at all.
        QTest::newRow("an array reads as a refusal") << QByteArray("[1]") << false << false << "";
    }

    void readsReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(bool, warned);
        QFETCH(QString, error);
        const ShareCheckRequests::CheckResult result = ShareCheckRequests::ParseCheckReply(reply);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.warned, warned);
        QCOMPARE(result.error, error);
    }

    // The wording belongs to the JSON parser, so the test asks merely that there is some.
    void unreadableReplyGivesTheParserText()
    {
        const ShareCheckRequests::CheckResult result
            = ShareCheckRequests::ParseCheckReply("<html>502</html>");
        QVERIFY(!result.accepted);
        QVERIFY(!result.warned);
        QVERIFY(!result.error.isEmpty());
    }
};

VYN_TEST_MAIN(TestShareCheckRequests)
#include "tst_sharecheckrequests.moc"
