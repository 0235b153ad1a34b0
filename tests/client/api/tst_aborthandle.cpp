/*
 * Checks that an AbortHandle ends Requester::Send at four moments: before the call, between
 * attaching and starting, while the service hangs, and after an earlier exchange has finished. The
 * tests put a handle into the ApiCall from Call() and expect 1 for an aborted exchange and 0 for a
 * completed one. The requests recorded by the FakeApi that init creates show whether anything was
 * sent.
 */
#include "client/api/AbortHandle.h"
#include "client/api/CRequestHttps.h"
#include "client/api/Requester.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QThread>

#include <memory>

namespace {
const QByteArray kPath = "/pc/abort/test";

Requester::ApiCall Call()
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kPath));
    return call;
}
} // namespace

// Another thread ends an exchange of Requester::Send through its handle.
class TestAbortHandle : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // With this answer in place an exchange that is not aborted succeeds with 0, so a result
        // of 1 points to the abort.
        m_api->Answer("GET", kPath, Json("{'state':true}"));
        // Far beyond the waits below: only the abort can end a hanging exchange in
        // time.
        CRequestHttps::SetTimeoutMs(600000);
    }

    void cleanup()
    {
        m_api.reset();
        // The timeout is set through a static function and would outlast the test, so the ten
        // minutes from init are replaced here.
        CRequestHttps::SetTimeoutMs(30000);
    }

    void endsARunningExchange_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::newRow("with the service's rules") << false;
        QTest::newRow("bare") << true;
    }

    void endsARunningExchange()
    {
        QFETCH(bool, bare);
        m_api->Service().SetFault("GET", "webapi", kPath, FakeFault::Hanging());
        AbortHandle handle;
        Requester::ApiCall call = Call();
        call.bare = bare;
        call.abort = &handle;
        // Neither 0 nor 1, so a thread that never stored a result is not mistaken for either
        // outcome.
        int result = -9;
        // The lambda holds references to call and result, and call points to handle, so the thread
        // must end before these locals go.
        std::unique_ptr<QThread> sender(QThread::create([&] {
            QByteArray reply;
            result = Requester::Send(call, &reply);
        }));
        sender->start();
        // Waiting for the request makes sure the abort hits a running exchange. The outcome is
        // only stored here: a failing QVERIFY would return at once and destroy a thread that is
        // still running.
        const bool sent = m_api->Service().WaitForRequests(1, 20000);
        handle.Abort();
        // Result is read only after the thread has ended, so the two threads never touch it at the
        // same time.
        QVERIFY(m_api->ThreadEnds(sender.get()));
        QVERIFY(sent);
        QCOMPARE(result, 1);
    }

    void abortBeforeTheExchangeCounts()
    {
        AbortHandle handle;
        handle.Abort();
        Requester::ApiCall call = Call();
        call.abort = &handle;
        QByteArray reply = "untouched";
        QCOMPARE(Requester::Send(call, &reply), 1);
        QCOMPARE(reply, QByteArray("untouched"));
        QVERIFY(m_api->RequestsTo("GET", kPath).isEmpty());
    }

    // An abort that falls after the handle took the exchange but before the
    // exchange began ends it at once: nothing is sent and the reply stays
    // untouched, although the service would answer.
    void abortBetweenAttachAndStart_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::newRow("with the service's rules") << false;
        QTest::newRow("bare") << true;
    }

    void abortBetweenAttachAndStart()
    {
        QFETCH(bool, bare);
        AbortHandle handle;
        int aborts = 0;
        handle.SetAttachedHookForTest([&handle, &aborts] {
            ++aborts;
            handle.Abort();
        });
        Requester::ApiCall call = Call();
        call.bare = bare;
        call.abort = &handle;
        QByteArray reply = "untouched";
        QCOMPARE(Requester::Send(call, &reply), 1);
        // Shows that the hook ran, and only once, within the single Send.
        QCOMPARE(aborts, 1);
        QCOMPARE(reply, QByteArray("untouched"));
        QVERIFY(m_api->RequestsTo("GET", kPath).isEmpty());
    }

    void handleOfAFinishedExchangeStopsTheNext()
    {
        AbortHandle handle;
        Requester::ApiCall call = Call();
        call.abort = &handle;
        QByteArray reply;
        QCOMPARE(Requester::Send(call, &reply), 0);
        handle.Abort();
        // The abort stays in the handle although no exchange was running when it came, so the next
        // Send fails and the service has seen only the first request.
        QCOMPARE(Requester::Send(call, &reply), 1);
        QCOMPARE(m_api->RequestsTo("GET", kPath).size(), 1);
    }
};

VYN_TEST_MAIN(TestAbortHandle)
#include "tst_aborthandle.moc"
