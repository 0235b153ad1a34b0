// The share requests and their readers without a window, against the fake.
#include "client/api/CRequestHttps.h"
#include "client/api/ShareRequests.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "testing/fakeservice/FakeShareCreateRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

namespace {
// In seconds, as are the expiry times: 15 days from here is 1750000000 + 15 * 86400 = 1751296000.
constexpr qint64 kNow = 1750000000;
constexpr qint64 kDay = 86400;
// Expected when a request gets no answer, and also when ParseShareReply meets a refusal that
// brings no words.
const QString kNoAnswer = QStringLiteral("网络异常，请刷新重试");
} // namespace

// Covers the share calls at two levels: whole requests against a fake service whose state is
// inspected afterwards, and the reply readers fed with fixed bytes. The service's clock is set
// before each test, so expiry times can be compared exactly. Sign-in cookies and the user id are
// taken from DataCenter once the fake is running and are passed into the calls by hand.
class TestShareRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    ShareRequests::Headers m_headers;
    QString m_userId;

    // Returns what the service itself holds, so a test can check a change without trusting the
    // reply. An unknown code gives a default FakeShare rather than a failure.
    FakeShare Stored(const QString &code)
    {
        return m_api->Service().Edit(
            [&](FakeState &state) { return state.Record(FakeApi::kUserId).shares.value(code); });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // Fixes the service's time, without which the expected expiry of kNow plus 15 days could
        // not match to the second.
        m_api->Service().Edit([](FakeState &state) {
            state.SetNow(kNow);
            return 0;
        });
        // Read after the fake has been created, so the headers belong to the sign-in of the
        // current test.
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        m_headers = login.cookies;
        m_userId = login.userId;
    }

    void cleanup()
    {
        m_api.reset();
        // Undoes the 300 ms set by the unanswered test, also when that test stops early.
        CRequestHttps::SetTimeoutMs(30000);
    }

    // Make, read, change and renew one share on the service.
    void shareOnTheService()
    {
        // The folder holds a single file of 3000 bytes, which is the total size expected further
        // down.
        const qint64 folder = m_api->AddFolder(QStringLiteral("旅行"));
        m_api->AddFile(QStringLiteral("a.jpg"), QByteArray(3000, 'a'), folder);
        // Ids are passed as a list in which each one is followed by a comma, even when there is
        // just one.
        const ShareRequests::ShareReply made
            = ShareRequests::Send(m_headers, m_userId, QString::number(folder) + ",");
        QVERIFY2(made.accepted, qPrintable(made.error));
        QCOMPARE(made.shareCode.size(), 11);
        QCOMPARE(made.data.value("share_title").toString(), QStringLiteral("旅行"));
        // The receive code is checked in the service's record, not in the reply.
        QVERIFY(Stored(made.shareCode).receiveCode.size() == 4);

        const ShareRequests::ShareReply info = ShareRequests::LoadInfo(m_headers, made.shareCode);
        QVERIFY(info.accepted);
        QCOMPARE(info.shareCode, made.shareCode);
        qint64 size = 0;
        QVERIFY(ShareRequests::FetchTotalSize(m_headers, made.shareCode, &size));
        QCOMPARE(size, 3000);

        const ShareRequests::DurationReply fifteen
            = ShareRequests::UpdateDuration(m_headers, made.shareCode, 15);
        QVERIFY(fifteen.accepted);
        QVERIFY(fifteen.hasExpiry);
        // The expiry is checked in the reply and then in the stored share, so a reply that merely
        // echoes the request would not be enough.
        QCOMPARE(fifteen.expiry, kNow + 15 * kDay);
        QCOMPARE(Stored(made.shareCode).expireTime, kNow + 15 * kDay);
        // A duration of -1 asks for a share without an end, and the reply gives -1 as its expiry
        // instead of a time.
        const ShareRequests::DurationReply longTerm
            = ShareRequests::UpdateDuration(m_headers, made.shareCode, -1);
        QVERIFY(longTerm.accepted);
        QCOMPARE(longTerm.expiry, -1);

        // The profile mark is raised just before the chosen receive code is set; the steps above
        // run with the mark as the fake set it up.
        SetVip(true);
        const ShareRequests::ShareReply code
            = ShareRequests::UpdateReceiveCode(m_headers, made.shareCode, "ab12");
        QVERIFY2(code.accepted, qPrintable(code.error));
        QCOMPARE(Stored(made.shareCode).receiveCode, QStringLiteral("ab12"));

        const ShareRequests::ShareReply renewed
            = ShareRequests::Reshare(m_headers, m_userId, made.shareCode + ",");
        QVERIFY2(renewed.accepted, qPrintable(renewed.error));
        // Renewing keeps the share code, so links already handed out still name the same share.
        QCOMPARE(renewed.shareCode, made.shareCode);
    }

    void unansweredShareRequests()
    {
        CRequestHttps::SetTimeoutMs(300);
        // The fault covers the send path alone. The size request below fails for another reason:
        // no share has that code.
        m_api->Service().SetFault("POST", "webapi", "/pc/share/send", FakeFault::Hanging());
        const ShareRequests::ShareReply made = ShareRequests::Send(m_headers, m_userId, "1,");
        QVERIFY(!made.accepted);
        QCOMPARE(made.error, kNoAnswer);
        // A value that no reply would give, so the last check shows that a failed fetch leaves the
        // caller's variable untouched.
        qint64 size = 7;
        QVERIFY(!ShareRequests::FetchTotalSize(m_headers, "nosuchshare", &size));
        QCOMPARE(size, 7);
    }

    void shareReplies_data()
    {
        // The result column stands for the outcome of the request: 0 with a reply to read, -1 for
        // no answer.
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shareCode");
        QTest::newRow("accepted") << 0 << Json("{'state':true,'data':{'share_code':'c1','x':1}}")
                                  << true << ""
                                  << "c1";
        QTest::newRow("refused with words")
            << 0 << Json("{'state':false,'error':'文件不存在'}") << false << "文件不存在"
            << "";
        // ParseShareReply falls back to the network text, so its caller has something to show.
        QTest::newRow("refused without words")
            << 0 << Json("{'state':false}") << false << kNoAnswer << "";
        // The state must be a JSON true. With the number 1 the reply counts as refused, and the
        // share code it carries is dropped.
        QTest::newRow("state as a number is no acceptance")
            << 0 << Json("{'state':1,'data':{'share_code':'c1'}}") << false << kNoAnswer << "";
        // The failed request outweighs the body, even one that says it was accepted.
        QTest::newRow("no answer") << -1 << Json("{'state':true}") << false << kNoAnswer << "";
        // Here the error is the text of Qt's JSON parser, not the fallback.
        QTest::newRow("unreadable: the parser's words")
            << 0 << QByteArray("<html>") << false << "illegal value"
            << "";
    }

    void shareReplies()
    {
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        QFETCH(QString, shareCode);
        const ShareRequests::ShareReply parsed = ShareRequests::ParseShareReply(result, reply);
        QCOMPARE(parsed.accepted, accepted);
        QCOMPARE(parsed.error, error);
        QCOMPARE(parsed.shareCode, shareCode);
    }

    void durationReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("hasExpiry");
        QTest::addColumn<qint64>("expiry");
        // The expiry comes as a string and must be read as the number 99.
        QTest::newRow("new expiry") << Json("{'state':true,'data':{'c1':{'share_ex_time':'99'}}}")
                                    << true << true << qint64(99);
        // hasExpiry is true although the value is negative, which keeps "no end" apart from "no
        // expiry in the reply".
        QTest::newRow("no end") << Json("{'state':true,'data':{'c1':{'share_ex_time':-1}}}") << true
                                << true << qint64(-1);
        // The expiry is looked up under the requested code, c1. The reply is still accepted, but
        // hasExpiry stays false and the value 0 has no meaning.
        QTest::newRow("another share's expiry is not this one's")
            << Json("{'state':true,'data':{'c2':{'share_ex_time':99}}}") << true << false
            << qint64(0);
        // Data in a refused reply is ignored, even when it names the right share.
        QTest::newRow("refused") << Json("{'state':false,'data':{'c1':{'share_ex_time':99}}}")
                                 << false << false << qint64(0);
        QTest::newRow("unreadable") << QByteArray("{") << false << false << qint64(0);
    }

    void durationReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(bool, hasExpiry);
        QFETCH(qint64, expiry);
        const ShareRequests::DurationReply parsed = ShareRequests::ParseDurationReply(reply, "c1");
        QCOMPARE(parsed.accepted, accepted);
        QCOMPARE(parsed.hasExpiry, hasExpiry);
        QCOMPARE(parsed.expiry, expiry);
    }

    void receiveCodeReplies_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << 0 << Json("{'state':true}") << true << "";
        QTest::newRow("refused") << 0 << Json("{'state':false,'error':'访问码格式不对'}") << false
                                 << "访问码格式不对";
        // Unlike ParseShareReply, this reader adds no fallback text; the empty error leaves the
        // wording to its caller.
        QTest::newRow("refused without words: empty, the dialog's own words")
            << 0 << Json("{'state':false}") << false << "";
        // With result -1 the body becomes the error unparsed, where ParseShareReply would give the
        // network text.
        QTest::newRow("no answer: the body as received")
            << -1 << QByteArray("bad gateway") << false << "bad gateway";
        QTest::newRow("unreadable") << 0 << QByteArray("<html>") << false << "illegal value";
    }

    void receiveCodeReplies()
    {
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const ShareRequests::ShareReply parsed
            = ShareRequests::ParseReceiveCodeReply(result, reply);
        QCOMPARE(parsed.accepted, accepted);
        QCOMPARE(parsed.error, error);
    }

    void agreementFromTheWebHost()
    {
        QByteArray page;
        QVERIFY(ShareRequests::FetchAgreement(&page));
        // The page must arrive byte for byte, since the terms are cut out by searching for exact
        // markup.
        QCOMPARE(page, FakeShareCreateRoutes::AgreementPage());
        QCOMPARE(ShareRequests::ExtractTerms(page), FakeShareCreateRoutes::AgreementTerms());
    }

    void termsBetweenTheMarkers_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("terms");
        const QByteArray contents = "<div class=\"terms-contents\" id=\"js_terms_contents\">";
        const QByteArray nav = "<div class=\"terms-nav\" id=\"js_terms_nav\">";
        // The cut starts at the contents marker, which is kept, and stops before the navigation
        // marker. The heading in front is dropped.
        QTest::newRow("both markers")
            << "<h1>head</h1>" + contents + "terms" + nav + "nav" << contents + "terms";
        // A navigation marker ahead of the contents marker leaves no valid range, so nothing is
        // cut.
        QTest::newRow("reverse order: the whole page") << "a" + nav + "b" + contents + "c"
                                                       << "a" + nav + "b" + contents + "c";
        // Without a contents marker the cut starts at the first byte and still ends before the
        // navigation.
        QTest::newRow("navigation only: from the start")
            << "terms" + nav + "nav" << QByteArray("terms");
        // Without an end marker the page stays whole; even the "a" before the contents marker
        // remains.
        QTest::newRow("contents only: the whole page") << "a" + contents + "b"
                                                       << "a" + contents + "b";
        QTest::newRow("no markers") << QByteArray("plain") << QByteArray("plain");
    }

    void termsBetweenTheMarkers()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, terms);
        QCOMPARE(ShareRequests::ExtractTerms(page), terms);
    }

private:
    // Kept out of the private slots because QtTest would otherwise try to treat it as part of the
    // test run. It changes the service's record directly, with no request sent.
    void SetVip(bool vip)
    {
        m_api->Service().Edit([vip](FakeState &state) {
            state.Record(FakeApi::kUserId).profile.mark = vip ? 1 : 0;
            return 0;
        });
    }
};

VYN_TEST_MAIN(TestShareRequests)
#include "tst_sharerequests.moc"
