/*
 * Checks how CPreviewThread asks the service for a document's preview address. Start begins the
 * asking for one pick code, and GetResult is polled until there is an outcome. An answer of
 * "generating" is reported and asked again without limit, while refusals and time-outs end the
 * asking after three. The tests count the requests that reached FakeDocService to see which rule
 * applied.
 */
#include "docviewer/CPreviewThread.h"
#include "docviewer/CRequestHttps.h"
#include "testing/docviewer/FakeDocService.h"
#include "testing/fakeservice/FakeDocumentRoutes.h"
#include "testing/support/TestMain.h"

#include <QJsonObject>

using namespace docviewer;

namespace {
// One reading of GetResult. ready alone does not mean the asking is over: it is also true while
// generating is, with the service's message and no address yet.
struct Result
{
    bool ready = false;
    QString address;
    QString message;
    bool generating = false;
};

Result Poll(CPreviewThread &thread, const QString &pickCode)
{
    Result result;
    result.ready = thread.GetResult(pickCode, &result.address, &result.message, &result.generating);
    return result;
}

const QByteArray kPath = "/pc/ufile/document";
} // namespace

class TestPreviewThread : public QObject
{
    Q_OBJECT

private slots:
    // Shortens the pause after a "generating" answer to 20 ms, so that tests with many such
    // answers stay quick.
    void initTestCase() { CPreviewThread::SetGeneratingPauseForTest(20); }

    // The time-out is shared by all requests of the process, so it is put back after each test,
    // also when one fails halfway.
    void cleanup() { CRequestHttps::SetTimeoutMs(30000); }

    void answers_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("hasAddress");
        QTest::addColumn<QString>("message");
        const QString generating = FakeDocumentRoutes::GeneratingMessage();
        // Two "generating" answers and the address make three requests; no failure is counted.
        QTest::newRow("generating twice, then ready")
            << QVariantMap{{"preview_polls", 2}} << 3 << true << QString();
        // Also three requests, but here each is a failure, and the last message is kept for the
        // user.
        QTest::newRow("three refusals end the asking")
            << QVariantMap{{"preview_error", "文件含有违规内容"}} << 3 << false
            << "文件含有违规内容";
        // Code 0 ends the asking at the first answer even though there is no address to show.
        QTest::newRow("code 0 without data is done without an address")
            << QVariantMap{{"preview_reply", QJsonObject{{"code", 0}}}} << 1 << false << QString();
        // The code "2" is a string in the JSON; the answer is still treated as a refusal and its
        // message is still passed on.
        QTest::newRow("code as text")
            << QVariantMap{{"preview_reply", QJsonObject{{"code", "2"}, {"message", "稍后再试"}}}}
            << 3 << false << "稍后再试";
    }
    void answers()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(int, requests);
        QFETCH(bool, hasAddress);
        QFETCH(QString, message);
        FakeDocService fake;
        QVERIFY(fake.IsRunning());
        const qint64 id = fake.AddFile(QStringLiteral("计划.txt"), "文本", fields);
        const QString pickCode = fake.PickCode(id);
        // Declared after the service and so destroyed before it; the service is there for as long
        // as the thread may ask.
        CPreviewThread thread;
        thread.Start(QString::number(id), pickCode);
        Result result;
        // The comma keeps the latest reading in result for the checks below. Waiting for ready
        // alone could stop at a "generating" answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            (result = Poll(thread, pickCode), result.ready && !result.generating), 20000);
        QCOMPARE(result.message, message);
        QCOMPARE(!result.address.isEmpty(), hasAddress);
        if (hasAddress) {
            QCOMPARE(result.address,
                     QStringLiteral("http://www.vyn.example/document/preview?pickcode=")
                         + pickCode);
        }
        const QList<FakeRequest> sent = fake.RequestsTo(QStringLiteral("webapi"), kPath);
        QCOMPARE(sent.size(), requests);
        for (const FakeRequest &request : sent) {
            QCOMPARE(request.params.value(QStringLiteral("pickcode")), pickCode);
            QCOMPARE(request.userId, FakeDocService::kUserId); // the login cookie went along
            QVERIFY(request.Header("User-Agent").endsWith("VynDesktop/36.0.0"));
        }
    }

    void generatingIsShownAndNotCounted()
    {
        FakeDocService fake;
        // So many "generating" answers that the address never comes while the test runs.
        const qint64 id = fake.AddFile(QStringLiteral("a.txt"), "a", {{"preview_polls", 1000000}});
        CPreviewThread thread;
        thread.Start(QString::number(id), fake.PickCode(id));
        // Far more than three answers, and still asking.
        QTRY_VERIFY_WITH_TIMEOUT(fake.RequestsTo(QStringLiteral("webapi"), kPath).size() > 5,
                                 20000);
        const Result result = Poll(thread, fake.PickCode(id));
        QVERIFY(result.ready);
        QVERIFY(result.generating);
        QVERIFY(result.address.isEmpty());
        QCOMPARE(result.message, FakeDocumentRoutes::GeneratingMessage());
    }

    void timeOutsCountAsFailures()
    {
        FakeDocService fake;
        // With 300 ms for each request, three time-outs take about a second instead of a minute
        // and a half.
        CRequestHttps::SetTimeoutMs(300);
        fake.Service().SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), kPath, FakeFault::Hanging());
        const qint64 id = fake.AddFile(QStringLiteral("a.txt"), "a");
        CPreviewThread thread;
        thread.Start(QString::number(id), fake.PickCode(id));
        QTRY_VERIFY_WITH_TIMEOUT(Poll(thread, fake.PickCode(id)).ready, 30000);
        QCOMPARE(fake.RequestsTo(QStringLiteral("webapi"), kPath).size(), 3);
    }

    void anotherDocumentEndsTheExchange()
    {
        FakeDocService fake;
        // The first request hangs until the service stops, far beyond QTRY's limit.
        fake.Service().SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), kPath, FakeFault::Hanging().Times(1));
        const qint64 first = fake.AddFile(QStringLiteral("a.txt"), "a");
        const qint64 second = fake.AddFile(QStringLiteral("b.txt"), "b");
        CPreviewThread thread;
        thread.Start(QString::number(first), fake.PickCode(first));
        // Waits until the request has reached the service, so the switch happens in the middle of
        // an exchange and not before it.
        QTRY_COMPARE(fake.RequestsTo(QStringLiteral("webapi"), kPath).size(), 1);
        thread.Start(QString::number(second), fake.PickCode(second));
        // The limit is below the 30000 ms that cleanup() sets as time-out, so passing means the
        // hanging request was given up at the switch and not waited out.
        QTRY_VERIFY_WITH_TIMEOUT(Poll(thread, fake.PickCode(second)).ready, 10000);
        QVERIFY(Poll(thread, fake.PickCode(second)).address.endsWith(fake.PickCode(second)));
        // The results belong to the current document: the old pick code gets neither an address
        // nor a message.
        const Result old = Poll(thread, fake.PickCode(first));
        QVERIFY(old.address.isEmpty());
        QVERIFY(old.message.isEmpty());
    }
};

VYN_TEST_MAIN(TestPreviewThread)
#include "tst_previewthread.moc"
