#pragma once

#include "client/records/LoginInfo.h"
#include "testing/fakeservice/FakeCloud.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QString>
#include <QVariantMap>

#include <memory>

class ConnectRelay;
class QThread;
class TestCertificateAuthority;

// Reply fixtures written with single quotes: "{'state':true}".
QByteArray Json(QByteArray text);

// The whole fake cloud, reached by the client as its HTTP proxy, and a
// signed-in account whose login the client holds. Plain HTTP with the real
// body codec, as the client runs by default; tests read requests as the
// service decoded them. What it changes for the whole process (the proxy, the
// client's HTTPS and encoding switches, the client's login) it puts back when
// it goes.
class FakeApi
{
public:
    static constexpr qint64 kUserId = 10001;

    FakeApi();
    ~FakeApi();
    FakeApi(const FakeApi &) = delete;
    FakeApi &operator=(const FakeApi &) = delete;

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return m_cloud.Service(); }
    FakeSigning &Signing() { return m_cloud.Signing(); }
    FakePassport &Passport() { return m_cloud.Passport(); }
    FakeCaptcha &Captcha() { return m_cloud.Captcha(); }
    FakeTwoStep &TwoStep() { return m_cloud.TwoStep(); }
    FakeQrcode &Qrcode() { return m_cloud.Qrcode(); }
    FakeUpgrade &Upgrade() { return m_cloud.Upgrade(); }
    FakeObjectStore &ObjectStore() { return m_cloud.ObjectStore(); }

    // Serves HTTPS for these hosts as well: the proxy becomes a relay that
    // tunnels to a TLS listener whose certificate the process trusts while
    // the fixture lives; plain requests still reach the plain listener.
    bool ServeTls(const QStringList &hosts);

    // Answers a route of the API host with a fixed reply (a fixture).
    void
    Answer(const QString &method, const QByteArray &path, const QByteArray &body, int status = 200);
    // The requests of one method and path, oldest first.
    QList<FakeRequest> RequestsTo(const QString &method, const QByteArray &path) const;
    // The last request; empty when none was made.
    FakeRequest LastRequest() const;

    // Fields set values the routes answer with in place of the entry's own.
    qint64 AddFolder(const QString &name, qint64 parentId = 0, const QVariantMap &fields = {});
    qint64 AddFile(const QString &name,
                   const QByteArray &content,
                   qint64 parentId = 0,
                   const QVariantMap &fields = {});
    // A file served from disk; see FakeDriveHelpers::AddDiskFile.
    qint64 AddDiskFile(const QString &name,
                       const QString &sourceFile,
                       qint64 parentId = 0,
                       const QVariantMap &fields = {});
    QString PickCode(qint64 entryId);

    // Whether the thread, waiting on this service, ends within a minute. When
    // it does not, the service stops, which ends its exchange: the thread
    // never outlives the test.
    bool ThreadEnds(QThread *thread);

    // The query without the codec's token.
    static QByteArray PlainQuery(const FakeRequest &request);
    // The client forgets its login.
    static void SignOutClient();

private:
    // What the process had before, put back by the destructor.
    struct Saved
    {
        QNetworkProxy proxy;
        QSslConfiguration ssl;
        bool useHttps = false;
        bool encodeRequests = false;
        LoginInfo login;
    };

    static Saved Save();
    static void Restore(const Saved &saved);

    Saved m_saved;
    FakeCloud m_cloud;
    std::unique_ptr<TestCertificateAuthority> m_authority;
    std::unique_ptr<ConnectRelay> m_relay;
    bool m_running = false;
};
