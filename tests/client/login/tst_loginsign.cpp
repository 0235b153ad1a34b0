/*
 * Checks that LoginSign fetches a signing key when none is stored, keeps it in the settings and
 * produces signatures the fake service accepts. Constructing a LoginSign is what triggers the
 * fetch, so the stored "login_sign" value and the service's routes must be in place before the
 * object is created. That setting is shared by the tests, and init empties it before each one.
 */
#include "client/core/SettingManager.h"
#include "client/login/LoginSign.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeSigning.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QNetworkProxy>

class TestLoginSign : public QObject
{
    Q_OBJECT

private:
    FakeService m_service;
    FakeSigning m_signing;

    static QString StoredKey()
    {
        return SettingManager::GetInstance()->GetValue("login_sign", false).toString();
    }

    // What the login form signs: the MD5 of account and time, as hex digits.
    static QByteArray LoginText()
    {
        return QCryptographicHash::hash("demo1700000000", QCryptographicHash::Md5).toHex();
    }

private slots:
    void initTestCase()
    {
        // Over HTTPS the client would ask an HTTP proxy for a tunnel; plain HTTP lets the fake
        // service read the requests themselves.
        SettingManager::GetInstance()->SetUseHttps(false);
        m_signing.AddRoutes(m_service);
        QVERIFY(m_service.Start());
        // A client behind an HTTP proxy sends requests for every host to the proxy, so the
        // service's host names need not resolve.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void cleanupTestCase() { m_service.Stop(); }

    void init() { SettingManager::GetInstance()->SetValue("login_sign", QString()); }

    void firstStartFetchesAndKeepsKey()
    {
        // Keys are counted from here because earlier tests, run against the same service, may
        // already have drawn some.
        const int issued = m_signing.KeysIssued();
        LoginSign first;
        QVERIFY(first.IsInitialised());
        QCOMPARE(m_signing.KeysIssued(), issued + 1);
        QVERIFY(!StoredKey().isEmpty());

        const QString signature = first.Calc(QString::fromLatin1(LoginText()));
        QCOMPARE(signature.size(), 42);
        QVERIFY(m_signing.Check(LoginText(), signature));

        LoginSign later; // a later start signs with the stored key and asks for none
        QCOMPARE(m_signing.KeysIssued(), issued + 1);
        QVERIFY(m_signing.Check(LoginText(), later.Calc(QString::fromLatin1(LoginText()))));
    }

    void reloadAsksForNewKey()
    {
        LoginSign sign;
        const QString oldKey = StoredKey();
        // Constructing the object has already fetched a key, so the count is taken afterwards and
        // covers the reload alone.
        const int issued = m_signing.KeysIssued();
        sign.Reload();
        QCOMPARE(m_signing.KeysIssued(), issued + 1);
        QVERIFY(StoredKey() != oldKey);
        QVERIFY(m_signing.Check(LoginText(), sign.Calc(QString::fromLatin1(LoginText()))));
    }

    // Two clients on one service (an owner and a receiver of a share) each
    // sign with the key they were issued.
    void everyIssuedKeyStaysGood()
    {
        LoginSign first;
        const QString firstSignature = first.Calc(QString::fromLatin1(LoginText()));
        // With the setting emptied, the second object finds no key and is issued its own, hence
        // the differing signatures.
        SettingManager::GetInstance()->SetValue("login_sign", QString());
        LoginSign second;
        const QString secondSignature = second.Calc(QString::fromLatin1(LoginText()));
        QVERIFY(firstSignature != secondSignature);
        QVERIFY(m_signing.Check(LoginText(), firstSignature));
        QVERIFY(m_signing.Check(LoginText(), secondSignature));
        // Forty-two zeros have the length of a real signature, so this shows that Check looks at
        // more than the size.
        QVERIFY(!m_signing.Check(LoginText(), QString(42, QLatin1Char('0'))));
    }

    void unusableKeyGivesNoSignature_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("stored");
        // The reply does carry a sign, yet a boolean state is enough to make it unusable.
        QTest::newRow("state given as true")
            << QByteArray(R"({"state":true,"data":{"sign":"AAAA"}})") << QString();
        QTest::newRow("state 0") << QByteArray(R"({"state":0,"error":"busy"})") << QString();
        QTest::newRow("not json") << QByteArray("<html>") << QString();
        // An empty reply marks the row that leaves the normal route alone. A refused stored key
        // stays stored and is not replaced by a fetch, so no request is expected.
        QTest::newRow("stored key refused") << QByteArray() << QStringLiteral("bm90IGEga2V5");
    }

    void unusableKeyGivesNoSignature()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, stored);
        SettingManager::GetInstance()->SetValue("login_sign", stored);
        if (!reply.isEmpty()) {
            m_service.AddRoute(
                "POST",
                "passport",
                "/app/1.0/windows/1.0/login/getSign",
                [reply](const FakeRequest &, FakeReply &out) { out.body = reply; },
                FakeService::Access::Open);
        }
        const int before = m_service.Requests().size();
        LoginSign sign;
        // The normal routes go back before the checks, since a failing QVERIFY leaves the function
        // at once and later tests would get the bad reply.
        m_signing.AddRoutes(m_service);
        QVERIFY(!sign.IsInitialised());
        QVERIFY(sign.Calc(QString::fromLatin1(LoginText())).isEmpty());
        QCOMPARE(StoredKey(), stored);
        QCOMPARE(m_service.Requests().size() - before, reply.isEmpty() ? 0 : 1);
    }

    void missingLibrary()
    {
        // A path where nothing exists must not break construction; the object stays uninitialised
        // and Calc answers with an empty string.
        LoginSign sign(QStringLiteral("/nonexistent"));
        QVERIFY(!sign.IsInitialised());
        QVERIFY(sign.Calc(QStringLiteral("abc")).isEmpty());
    }
};

VYN_TEST_MAIN(TestLoginSign)
#include "tst_loginsign.moc"
