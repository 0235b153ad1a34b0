#include "client/api/CRequestHttps.h"
#include "client/login/CLoginThread.h"
#include "client/login/QrcodeRequests.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <memory>

namespace {
const QString kQrHost = QString::fromLatin1(ServiceHosts::kQrCode);
const QByteArray kStatusPath = "/get/status/";
} // namespace

// The QR login thread's quit, from the controlling thread, against the fake
// service.
class TestLoginThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // A fresh code, stored as the panel stores the one it shows.
    void ShowNewCode()
    {
        QrcodeInfo info;
        QByteArray reply;
        QVERIFY(QrcodeRequests::FetchToken(&info, &reply));
        QCOMPARE(QrcodeRequests::ParseToken(reply, &info), 1);
        info.state = 1;
        QrcodeRequests::Store(info);
    }

    int Polls() const
    {
        int polls = 0;
        for (const FakeRequest &request : m_api->Service().Requests())
            polls += request.path == kStatusPath ? 1 : 0;
        return polls;
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        FakeApi::SignOutClient(); // a signed-in client does not poll
        ShowNewCode();
        // Far beyond the waits below: only the quit can end a hanging poll in time.
        CRequestHttps::SetTimeoutMs(600000);
    }

    void cleanup()
    {
        m_api.reset();
        CRequestHttps::SetTimeoutMs(30000);
    }

    void quitAbortsTheHangingPoll()
    {
        m_api->Service().SetFault("GET", kQrHost, kStatusPath, FakeFault::Hanging());
        CLoginThread thread;
        thread.start();
        const bool sent = m_api->Service().WaitForRequests(2, 20000); // the token, then the poll
        thread.Quit();
        QVERIFY(m_api->ThreadEnds(&thread));
        QVERIFY(sent);
        QCOMPARE(Polls(), 1);
    }

    void quitBeforeTheStartSendsNothing()
    {
        CLoginThread thread;
        thread.Quit();
        thread.start();
        QVERIFY(m_api->ThreadEnds(&thread));
        QCOMPARE(Polls(), 0);
    }
};

VYN_TEST_MAIN(TestLoginThread)
#include "tst_loginthread.moc"
