/*
 * Checks how Requester reads account data, stores the user's face image, sends the password-tip
 * request over TLS and decides whether to show a VIP tip. Replies come from a fake service, either
 * scripted for one row or built from the profile that a test edits there. The image and VIP tests
 * read the client's stored user instead, so StoreUser must run before the call under test. Several
 * pieces of state are global to the process: the clock source, the dialog hook, the stored user
 * and the network defaults. The clock is fixed so that VIP expiry can be tested to the second.
 */
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/records/UserInfo.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeUserInfoRoutes.h"
#include "testing/fakeservice/TestCertificateAuthority.h"
#include "testing/support/ConnectRelay.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {
// In seconds, like the expiry values; the clock source takes milliseconds, so init multiplies it
// by 1000.
constexpr qint64 kNow = 1700000000;
const QByteArray kSkipTipsPath = "/app/1.0/windows/1.0/user/passwd_skip_reset_tips";

// Puts eleven fields on one line so that a row can state the whole record, including what must
// stay empty. The order is id, name, face, mark, expiry, phone, phone known, total, used,
// remaining bytes and used ratio.
QString Described(const UserInfo &info)
{
    return QStringList({info.userId,
                        info.userName,
                        info.faceUrl,
                        QString::number(info.vipMark),
                        QString::number(info.vipExpire),
                        info.mobile,
                        QString::number(int(info.mobileKnown)),
                        info.spaceTotal,
                        info.spaceUsed,
                        QString::number(info.spaceRemain),
                        QString::number(info.spaceUsedRatio)})
        .join(QLatin1Char('|'));
}

// Replaces the user held by the shared DataCenter. cleanup does not undo this, so a test that
// depends on the stored user has to set it first.
void StoreUser(const QString &userId, const QString &faceUrl, int mark, qint64 expire)
{
    UserInfo info;
    info.userId = userId;
    info.userName = QStringLiteral("tester");
    info.faceUrl = faceUrl;
    info.vipMark = mark;
    info.vipExpire = expire;
    DataCenter::GetInstance()->SetUserInfo(info, false, true);
}

// The marker for an unreadable file keeps a missing image apart from an empty one in the
// comparison.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Starts with values that the expected call does not produce, true and "unset", so that the later
// checks for false and an empty string prove the dialog received them.
struct ShownDialog
{
    int count = 0;
    QString heading;
    QString text;
    bool showSecond = true;
    QString secondText = QStringLiteral("unset");
};
// Lives outside the test class because RecordDialog is a plain function with no object to write
// to. It holds the latest call and the number of calls.
ShownDialog s_shown;

void RecordDialog(QWidget *, QString heading, QString text, bool showSecond, QString secondText)
{
    // The count is raised first and then copied into the new record, as the assignment replaces
    // the whole structure.
    ++s_shown.count;
    s_shown = {s_shown.count, heading, text, showSecond, secondText};
}
} // namespace

class TestRequesterUserInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    Requester *m_requester = Requester::GetInstance();
    const QString m_userId = QString::number(FakeApi::kUserId);

    // Changes the profile on the service's side only; the client sees it with its next request.
    void EditProfile(const std::function<void(FakeProfile &)> &edit)
    {
        m_api->Service().Edit(
            [&](FakeState &state) { edit(state.Record(FakeApi::kUserId).profile); });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Clock::SetSourceForTest([] { return kNow * 1000; });
    }

    void cleanup()
    {
        m_api.reset();
        // The clock source and the dialog hook are process-wide, so both are put back to keep them
        // from reaching the next test.
        Clock::SetSourceForTest({});
        Requester::SetUpgradeVipDialog(nullptr);
    }

    void readsUserRecords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("user");
        // The key is spelled 'sapce' in the reply and must be kept that way, since the figures are
        // read under this name. The percentage is text and comes out as a ratio: '12.5' becomes
        // 0.125.
        const QByteArray space = "'sapce':{'1':{'size_total':'2TB','size_used':'1TB',"
                                 "'byte_size_remain':1099511627776,'size_used_percent':'12.5'}}";
        QTest::newRow("all fields")
            << Json("{'state':true,'data':{'user_name':'n','face':'http://f/1','mark':1023,"
                    "'expire':1800000000,'mobile':'138',"
                    + space + "}}")
            << 200 << 1 << "10001|n|http://f/1|1023|1800000000|138|1|2TB|1TB|1099511627776|0.125";
        // An empty phone number still counts as known, giving 1 in the seventh field; a reply
        // without the member gives 0. The name preset to "keep" is cleared as well, because a
        // successful read overwrites fields that the reply lacks.
        QTest::newRow("no phone") << Json("{'state':true,'data':{'mobile':''}}") << 200 << 1
                                  << "10001|||0|0||1|||0|0";
        // mark3 is preferred whenever it is present, even over an explicit mark of 0.
        QTest::newRow("mark3 wins over mark") << Json("{'state':true,'data':{'mark':0,'mark3':5}}")
                                              << 200 << 1 << "10001|||5|0||0|||0|0";
        QTest::newRow("mark as text")
            << Json("{'state':true,'data':{'mark':'3'}}") << 200 << 1 << "10001|||3|0||0|||0|0";
        QTest::newRow("expire as text") << Json("{'state':true,'data':{'expire':'1800000000'}}")
                                        << 200 << 1 << "10001|||0|1800000000||0|||0|0";
        // Each figure has the wrong JSON type here, a number for text or text for a number, and
        // each falls back to empty or 0 without failing the call.
        QTest::newRow("wrong-typed space figures")
            << Json("{'state':true,'data':{'sapce':{'1':{'size_total':2,'byte_size_remain':'5',"
                    "'size_used_percent':12.5}}}}")
            << 200 << 1 << "10001|||0|0||0|||0|0";
        // The value is 3 * 2^40 + 1. The odd last digit would expose rounding, and the size would
        // expose a cut to 32 bits.
        QTest::newRow("remaining bytes past 2^41")
            << Json("{'state':true,'data':{'sapce':{'1':{'byte_size_remain':3298534883329}}}}")
            << 200 << 1 << "10001|||0|0||0|||3298534883329|0";
        // On failure the reply's fields are ignored and the name stays "keep", but the user id is
        // filled in all the same.
        QTest::newRow("state false")
            << Json("{'state':false,'message':'x','data':{'user_name':'n'}}") << 200 << -1
            << "10001|keep||0|0||0|||0|0";
        QTest::newRow("not json") << QByteArray("<html>") << 200 << -1
                                  << "10001|keep||0|0||0|||0|0";
        QTest::newRow("service error") << Json("{'state':true,'data':{'user_name':'n'}}") << 500
                                       << -1 << "10001|keep||0|0||0|||0|0";
    }

    void readsUserRecords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, user);
        m_api->Answer("GET", "/pc/user/login_info", reply, status);
        UserInfo info;
        info.userName = QStringLiteral("keep");
        QCOMPARE(m_requester->GetUserInfor(&info), result);
        QCOMPARE(Described(info), user);
    }

    void readsAccountFromService()
    {
        EditProfile([](FakeProfile &profile) {
            profile.mark = 1023;
            profile.expire = kNow + 86400;
            profile.mobile = QStringLiteral("13800000000");
            // The total is 2^42 bytes, or 4 TB, of which 2^40 count as used before the two files
            // below are added.
            profile.spaceTotal = qint64(1) << 42;
            profile.spaceUsedExtra = qint64(1) << 40;
        });
        m_api->AddFile("a.bin", QByteArray(100, 'x'));
        // An upload's bytes are kept in a file on disk; they count as well.
        QTemporaryDir dir;
        QFile uploaded(dir.filePath(QStringLiteral("object")));
        QVERIFY(uploaded.open(QIODevice::WriteOnly));
        QCOMPARE(uploaded.write(QByteArray(1000, 'y')), qint64(1000));
        // Closed before its name is handed over, so that buffered bytes are on disk when the
        // service counts them.
        uploaded.close();
        m_api->AddDiskFile("b.bin", uploaded.fileName());
        UserInfo info;
        QCOMPARE(m_requester->GetUserInfor(&info), 1);
        QVERIFY(m_api->LastRequest().encoded);
        // Remaining is 2^42 - 2^40 - 100 - 1000 = 3298534882228. The extra 1100 bytes are too few
        // to show in the rounded "1.00 TB" or in the ratio of 0.25, so only the byte count proves
        // that both files were included.
        QCOMPARE(Described(info),
                 QStringLiteral("10001|tester||1023|1700086400|13800000000|1|4.00 TB|1.00 TB|"
                                "3298534882228|0.25"));
    }

    void readsUserKey_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        // The key beside state is used, and the one inside data is ignored.
        QTest::newRow("top-level userkey")
            << Json("{'state':true,'userkey':'k1','data':{'userkey':'k2'}}") << 200 << 1 << "k1";
        // Unlike the user record, the key is read without regard to state: the call succeeds and a
        // missing key empties the output.
        QTest::newRow("state false still reads") << Json("{'state':false}") << 200 << 1 << "";
        QTest::newRow("not json") << QByteArray("<html>") << 200 << -1 << "old";
        QTest::newRow("service error") << Json("{'userkey':'k1'}") << 500 << -1 << "old";
    }

    void readsUserKey()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, key);
        m_api->Answer("GET", "/app/user/info", reply, status);
        QString out = QStringLiteral("old");
        QCOMPARE(m_requester->GetUserKey(&out), result);
        QCOMPARE(out, key);
    }

    void readsUserKeyFromService()
    {
        EditProfile([](FakeProfile &profile) { profile.userKey = QStringLiteral("abc123"); });
        QString key;
        QCOMPARE(m_requester->GetUserKey(&key), 1);
        QCOMPARE(key, QStringLiteral("abc123"));
    }

    void storesFaceImages_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("cookieSent");
        // The login cookie goes with the image request only when the address is on the service's
        // own host. Face addresses come from the profile and may point elsewhere, and such a host
        // must not receive the cookie.
        QTest::newRow("service's own host") << ServiceHosts::Host("face") << true;
        QTest::newRow("foreign host gets no cookie") << QStringLiteral("avatars.cdn.test") << false;
    }

    void storesFaceImages()
    {
        QFETCH(QString, host);
        QFETCH(bool, cookieSent);
        AddFaceImageRoute(m_api->Service(), host);
        EditProfile([](FakeProfile &profile) { profile.faceImage = "first image"; });
        // GetHeadImg takes no arguments: the address and the user id both come from the stored
        // user.
        StoreUser(m_userId, FakeFaceUrl(host, FakeApi::kUserId), 0, 0);
        QCOMPARE(m_requester->GetHeadImg(), 1);
        const FakeRequest request = m_api->LastRequest();
        QCOMPARE(request.host, host);
        QCOMPARE(!request.Header("cookie").isEmpty(), cookieSent);
        QVERIFY(!request.encoded);
        const QString path = GetHeadImagePath(m_userId);
        QVERIFY(path.startsWith(SettingManager::GetInstance()->GetUserPath() + "/head/"));
        QCOMPARE(ReadFile(path), QByteArray("first image"));

        // The second image is shorter than the first, so bytes left over from the old file would
        // show up in the comparison.
        EditProfile([](FakeProfile &profile) { profile.faceImage = "second"; });
        QCOMPARE(m_requester->GetHeadImg(), 1);
        QCOMPARE(ReadFile(path), QByteArray("second"));
    }

    void reportsFaceImageFailures_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("blockFile");
        QTest::addColumn<int>("result");
        const QString face = FakeFaceUrl(ServiceHosts::Host("face"), FakeApi::kUserId);
        // Having no address is not an error: the result is 0 and no request is made.
        QTest::newRow("no face address") << ""
                                         << "10001" << false << 0;
        QTest::newRow("no such image")
            << FakeFaceUrl(ServiceHosts::Host("face"), 4242) << "10001" << false << -1;
        QTest::newRow("file cannot be written") << face << "10001" << true << -1;
        // The id becomes part of the file path, so one containing "../" must be refused with -1.
        // The image has been requested by then, as the request count below shows.
        QTest::newRow("user id that leaves the folder") << face << "../10001" << false << -1;
        // Only web addresses are fetched; a file address fails before a request goes out.
        QTest::newRow("local file address") << "file:///etc/hostname"
                                            << "10001" << false << -1;
    }

    void reportsFaceImageFailures()
    {
        QFETCH(QString, face);
        QFETCH(QString, userId);
        QFETCH(bool, blockFile);
        QFETCH(int, result);
        EditProfile([](FakeProfile &profile) { profile.faceImage = "image"; });
        StoreUser(userId, face, 0, 0);
        const QString path = GetHeadImagePath(QStringLiteral("10001"));
        // An image written for this user by an earlier test would make the isFile check below
        // fail, so the file, or an empty folder in its place, is removed first.
        QFile::remove(path);
        QDir().rmpath(path);
        if (blockFile)
            QVERIFY(QDir().mkpath(path + "/taken"));
        QCOMPARE(m_requester->GetHeadImg(), result);
        QVERIFY(!QFileInfo(path).isFile());
        // One request is expected for a web address and none otherwise, which separates failures
        // before the download from those after it.
        QCOMPARE(m_api->Service().Requests().size(), face.startsWith("http") ? 1 : 0);
        // Takes away the blocking folder, which would otherwise hinder later writes to the same
        // path.
        QDir(path).removeRecursively();
    }

    void readsUserSettings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("settings");
        // Here show is expected as text: '1' gives 1, while the JSON number 1 in the next row
        // reads as 0.
        QTest::newRow("show as text")
            << Json("{'state':true,'data':{'valid_type':'v','show':'1'}}") << 200 << 1 << "v|1";
        QTest::newRow("show as number reads 0")
            << Json("{'state':true,'data':{'valid_type':'v','show':1}}") << 200 << 1 << "v|0";
        // An answer that refuses or cannot be parsed gives 0, whereas an HTTP error gives -1. The
        // outputs keep their old values in these cases.
        QTest::newRow("state false") << Json("{'state':false}") << 200 << 0 << "old|7";
        QTest::newRow("not json") << QByteArray("<html>") << 200 << 0 << "old|7";
        QTest::newRow("service error") << Json("{'state':true}") << 500 << -1 << "old|7";
    }

    void readsUserSettings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, settings);
        m_api->Answer("GET", "/pc/user/setting", reply, status);
        QString validType = QStringLiteral("old");
        int show = 7;
        QCOMPARE(m_requester->GetUserSetting(&validType, &show), result);
        QCOMPARE(validType + '|' + QString::number(show), settings);
    }

    void readsUserSettingsFromService()
    {
        EditProfile([](FakeProfile &profile) {
            profile.validType = QStringLiteral("vt");
            profile.show = QStringLiteral("1");
        });
        QString validType;
        int show = 0;
        QCOMPARE(m_requester->GetUserSetting(&validType, &show), 1);
        // The query is compared as raw bytes, including its leading ampersand.
        QCOMPARE(m_api->LastRequest().query, QByteArray("&user_id=10001"));
        QCOMPARE(validType + '|' + QString::number(show), QStringLiteral("vt|1"));
    }

    void skipsPasswordTipsOverHttps_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        // An empty reply leaves the service's own route in place, the only case in which the
        // service records the change.
        QTest::newRow("service route") << QByteArray() << 1;
        // Success is judged by errno, and a reply without one counts as success.
        QTest::newRow("no errno") << Json("{'state':true}") << 1;
        QTest::newRow("errno set") << Json("{'state':false,'errno':40101}") << -1;
        QTest::newRow("not json") << QByteArray("<html>") << -1;
    }

    void skipsPasswordTipsOverHttps()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support");
        TestCertificateAuthority authority;
        QVERIFY(authority.IsValid());
        const QString passport = ServiceHosts::Host(ServiceHosts::kPassport);
        const TestCertificateAuthority::Issued issued = authority.Issue({passport});
        QVERIFY(m_api->Service().StartTls(issued.certificatePem, issued.keyPem));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // The default TLS settings apply to the whole process, so a copy is kept to restore them
        // after the call.
        const QSslConfiguration original = config;
        // Adding the test authority lets the client verify the certificate issued for the passport
        // host, so certificate checking can stay switched on.
        config.addCaCertificate(QSslCertificate(authority.CertificatePem()));
        QSslConfiguration::setDefaultConfiguration(config);
        ConnectRelay relay;
        QVERIFY(relay.Start(m_api->Service().TlsPort()));
        // The client asks this proxy for a tunnel to the real host name on port 443, and the relay
        // leads it to the local TLS port. The client therefore still checks the certificate
        // against the passport host.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), relay.Port()));
        if (!reply.isEmpty()) {
            m_api->Service().AddRoute(
                "POST", "passport", kSkipTipsPath, [reply](const FakeRequest &, FakeReply &r) {
                    r.body = reply;
                });
        }

        const int skipped = m_requester->SkipResetPasswordTips();
        // Restored before the comparisons, because a failed QCOMPARE returns at once and would
        // leave the changed settings behind.
        QSslConfiguration::setDefaultConfiguration(original);
        QCOMPARE(skipped, result);
        // Exactly one tunnel, to port 443 of the passport host, shows that the request went over
        // TLS and nowhere else.
        QCOMPARE(relay.Targets(), QStringList({passport + ":443"}));
        QCOMPARE(m_api->LastRequest().path, kSkipTipsPath);
        QVERIFY(m_api->LastRequest().plainBody.isEmpty());
        const bool recorded = m_api->Service().Edit([](FakeState &state) {
            return state.Record(FakeApi::kUserId).profile.resetTipsSkipped;
        });
        // A scripted reply bypasses the route that sets the flag, so the flag stays unset even in
        // the row where the call succeeds.
        QCOMPARE(recorded, reply.isEmpty());
    }

    void showsVipTips_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<qint64>("expire");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no VIP") << 0 << kNow + 86400 << false;
        QTest::newRow("yearly VIP") << 0x3FF << kNow + 86400 << true;
        // The expiry second itself no longer counts: with expiry equal to the current time, the
        // tip is refused.
        QTest::newRow("yearly VIP expired this second") << 0x3FF << kNow << false;
        // For mark 11 the expiry is not decisive: 0 lies far in the past and the call is still
        // allowed.
        QTest::newRow("trial mark after expiry") << 11 << qint64(0) << true;
    }

    void showsVipTips()
    {
        QFETCH(int, mark);
        QFETCH(qint64, expire);
        QFETCH(bool, allowed);
        StoreUser(m_userId, QString(), mark, expire);
        // First without a dialog installed: the answer must be the same, so the decision does not
        // depend on the hook.
        QCOMPARE(m_requester->ShowArchiveVipTip(nullptr), allowed);
        Requester::SetUpgradeVipDialog(RecordDialog);
        s_shown = ShownDialog();
        QCOMPARE(m_requester->ShowArchiveVipTip(nullptr), allowed);
        // The dialog appears only on refusal; an allowed user must not see it.
        QCOMPARE(s_shown.count, allowed ? 0 : 1);
        if (allowed)
            return;
        QCOMPARE(s_shown.heading, QStringLiteral("使用该功能，请升级至VIP进行体验"));
        QCOMPARE(s_shown.text, QStringLiteral("升级月费或以上VIP，可享在线预览解压15GB内压缩包"));
        QVERIFY(!s_shown.showSecond);
        QCOMPARE(s_shown.secondText, QString());

        // Reached only by the rows that are refused. The count goes from 1 to 2 because s_shown is
        // not reset in between.
        QVERIFY(!m_requester->ShowVideoVipTip(nullptr));
        QCOMPARE(s_shown.count, 2);
        // The link's host comes from ServiceHosts, so the expected text is assembled around it and
        // follows the configured host.
        QCOMPARE(
            s_shown.text,
            "在线预览视频时，可能需要进行视频转码，根据VIP等级享受不同级别的转码速度，购买/"
            "升级前请详细阅读<a href=\"http://"
                + ServiceHosts::Host(ServiceHosts::kVip)
                + "/?ct=info&ac=information&tab=review\" "
                  "style=\"color:rgb(36,173,255);text-decoration:none;\">《在线预览视频特权》</"
                  "a>介绍");
    }
};

VYN_TEST_MAIN(TestRequesterUserInfo)
#include "tst_requesteruserinfo.moc"
