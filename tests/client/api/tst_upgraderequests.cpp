// The version check and its reader without a window, against the fake
// update host.
#include "client/api/UpgradeRequests.h"
#include "client/core/SettingManager.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Fixing the time makes the signed address the same on every run, so its token can be worked out
// in the test.
constexpr qint64 kFixedTime = 1765000000;
} // namespace

class TestUpgradeRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void initTestCase()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // Qt Test runs this before each test function and each data row, so an offer or a salt set by
    // one row on the shared host does not reach the next.
    void init()
    {
        m_api->Upgrade().SetOffer(FakeUpgradeOffer());
        m_api->Upgrade().SetSalt(QString::fromLatin1(FakeUpgrade::kDefaultSalt));
        // The settings are a singleton and outlive a row, so the salt entry is overwritten with an
        // invalid QVariant each time.
        SettingManager::GetInstance()->SetValue(QStringLiteral("update_salt"), QVariant());
    }

    void cleanupTestCase() { m_api.reset(); }

    void checkAddressIsSignedWithTheTime()
    {
        const QUrl url(UpgradeRequests::CheckUrl(kFixedTime));
        QCOMPARE(url.host(), ServiceHosts::Host(ServiceHosts::kUpdate));
        QCOMPARE(url.path(), QStringLiteral("/1/pc/1.0/api/getVer"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("ac")), QStringLiteral("get"));
        QCOMPARE(query.queryItemValue(QStringLiteral("app_os")), QStringLiteral("window_Vyn"));
        QCOMPARE(query.queryItemValue(QStringLiteral("time")), QString::number(kFixedTime));
        // The token is the hex SHA-1 of app_os, the salt and the decimal time, joined in that
        // order with no separators. The time hashed here must be the one sent in the time field,
        // or the two sides get different digests.
        const QByteArray token
            = QCryptographicHash::hash("window_Vyn" + QByteArray(FakeUpgrade::kDefaultSalt)
                                           + QByteArray::number(kFixedTime),
                                       QCryptographicHash::Sha1)
                  .toHex();
        QCOMPARE(query.queryItemValue(QStringLiteral("token")).toLatin1(), token);
    }

    void offerFromTheHost_data()
    {
        QTest::addColumn<QString>("hostSalt");
        QTest::addColumn<bool>("read");
        QTest::newRow("token matches") << QString::fromLatin1(FakeUpgrade::kDefaultSalt) << true;
        // Only the host's salt changes, so the token the client sends no longer matches and the
        // query has to return false.
        QTest::newRow("another salt on the host") << QStringLiteral("another-salt-of-19c") << false;
    }

    void offerFromTheHost()
    {
        QFETCH(QString, hostSalt);
        QFETCH(bool, read);
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        offer.type = 2;
        offer.description = QStringLiteral("修复已知问题");
        offer.withDigest = true;
        m_api->Upgrade().SetOffer(offer);
        m_api->Upgrade().SetSalt(hostSalt);
        VersionInfo info;
        // This marker shows whether a refused query wrote to the caller's record: it must still be
        // there after the false return.
        info.version_code = QStringLiteral("untouched");
        QCOMPARE(UpgradeRequests::QueryVersion(QDateTime::currentSecsSinceEpoch(), &info), read);
        if (!read) {
            QCOMPARE(info.version_code, QStringLiteral("untouched"));
            return;
        }
        QCOMPARE(info.version_code, QStringLiteral("2.1"));
        // QCOMPARE needs one type on both sides, hence the cast to int.
        QCOMPARE(int(info.version_type), 2);
        QCOMPARE(info.version_desc, QStringLiteral("修复已知问题"));
        QVERIFY(info.version_size > 0);
        // A SHA-256 digest has 32 bytes, which makes 64 hex characters.
        QCOMPARE(info.version_sha256.size(), 64);
        // Only the end of the path is compared, so the test does not depend on the host and port
        // in the address.
        QVERIFY(QUrl(info.version_url).path().endsWith(QStringLiteral("/client/Vyn-setup.exe")));
    }

    void replyFields_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("type");
        QTest::newRow("size as text")
            << Json("{'state':true,'data':{'version_code':'2.1','version_size':'1234',"
                    "'version_type':2}}")
            << true << qint64(1234) << 2;
        // A size sent as a JSON number is not converted: 1234 comes out as 0, yet the reply still
        // counts as read. The missing version_type gives 0 as well.
        QTest::newRow("size as number reads 0")
            << Json("{'state':true,'data':{'version_code':'2.1','version_size':1234}}") << true
            << qint64(0) << 0;
        // 258 is 256 + 2, so keeping the low 8 bits leaves 2.
        QTest::newRow("type kept in 8 bits")
            << Json("{'state':true,'data':{'version_type':258}}") << true << qint64(0) << 2;
        // Well-formed JSON is not enough: a false state makes the parser return false.
        QTest::newRow("state false")
            << Json("{'state':false,'message':'busy'}") << false << qint64(0) << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << qint64(0) << 0;
    }

    void replyFields()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(qint64, size);
        QFETCH(int, type);
        VersionInfo info;
        QCOMPARE(UpgradeRequests::ParseVersionReply(reply, &info), ok);
        // For refused replies the size and type columns are placeholders and are not compared.
        if (!ok)
            return;
        QCOMPARE(info.version_size, size);
        QCOMPARE(int(info.version_type), type);
    }
};

VYN_TEST_MAIN(TestUpgradeRequests)
#include "tst_upgraderequests.moc"
