// Every program's HTTP client under the request rules they share: a reply
// that never ends, or that announces more than its bound, fails the exchange
// while memory stays near the bound; a cookie that holds CR/LF sends nothing.
#include "client/api/CRequestHttps.h"
#include "client/core/SettingManager.h"
#include "docviewer/CRequestHttps.h"
#include "msgclient/CRequestHttps.h"
#include "player/CRequestHttps.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>

#include <functional>

namespace {
using Headers = QMap<QString, QString>;
// A client given the address and headers of one GET; its result and reply.
using Exchange = std::function<int(const QString &url, const Headers &headers, QByteArray *out)>;

const QString kUrl = QStringLiteral("http://webapi.vyn.example/sized");
// The per-request bound of the clients that take one; the others keep the API's.
constexpr qint64 kSmallBound = 1024 * 1024;
// What Qt, the fake service and the test itself may add while a reply runs.
constexpr qint64 kSlackBytes = 48LL * 1024 * 1024;
// Every client gives an exchange 30 s: a bound ends it long before.
constexpr int kEndedByTheBoundMs = 20000;

struct Client
{
    Exchange run;
    qint64 bound;
    // How the client tells a reply over its bound: what it hands back, what it logs.
    QByteArray tooLarge;
    QString logged;
    // What it logs when its time-out ends an exchange; empty when it logs nothing.
    QString timedOut;
};
} // namespace

Q_DECLARE_METATYPE(Client)

namespace {
Client MainClient()
{
    return {[](const QString &url, const Headers &headers, QByteArray *out) {
                HttpRequestInfo info;
                info.url = url;
                info.headers = headers;
                info.out = out;
                info.ecAllowed = false;
                info.maxReplyBytes = kSmallBound;
                return CRequestHttps().Request(info);
            },
            kSmallBound,
            "reply too large",
            QStringLiteral("RequestHttps reply over %1 bytes. url is ").arg(kSmallBound),
            QStringLiteral("RequestHttps is timeout")};
}

Client CompanionClient()
{
    return {[](const QString &url, const Headers &headers, QByteArray *out) {
                player::CRequestHttps http;
                http.SetMaxReplyBytes(kSmallBound);
                return http.Request(url, 0, headers, QByteArray(), out);
            },
            kSmallBound,
            QByteArray(),
            QStringLiteral("RequestHttps reply over %1 bytes").arg(kSmallBound),
            QStringLiteral("RequestHttps is timeout")};
}

Client MessageClient()
{
    return {[](const QString &url, const Headers &headers, QByteArray *out) {
                return support::CRequestHttps().Request(
                    url, support::CRequestHttps::Get, headers, QByteArray(), *out);
            },
            kDefaultMaxReplyBytes,
            "reply too large",
            QString(),
            QString()};
}

Client DocumentClient()
{
    return {[](const QString &url, const Headers &headers, QByteArray *out) {
                return docviewer::CRequestHttps().Request(
                    url, docviewer::CRequestHttps::Get, headers, QByteArray(), out);
            },
            kDefaultMaxReplyBytes,
            QByteArray(),
            QStringLiteral("reply over %1 bytes:").arg(kDefaultMaxReplyBytes),
            QString()};
}

void AddClientRows()
{
    QTest::addColumn<Client>("client");
    QTest::newRow("Vyn") << MainClient();
    QTest::newRow("VynPlayer, VynMusic, VynPhoto") << CompanionClient();
    QTest::newRow("VynSupport") << MessageClient();
    QTest::newRow("VynDocViewer") << DocumentClient();
}

// The process's peak resident size starts again from its current size.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 StatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
int s_typeWarnings = 0;

// Qt's own word that a POST went out without a type.
void CountTypeWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("content-type missing")))
        ++s_typeWarnings;
}
} // namespace

class TestHttpClients : public QObject
{
    Q_OBJECT

    FakeService m_service;

    // Runs the exchange and gives how far the peak memory rose above where it
    // began; -1 when the peak cannot be read.
    static qint64 PeakRise(const Client &client, int *result, QByteArray *out, qint64 *elapsedMs)
    {
        if (!ResetPeakMemory())
            return -1;
        const qint64 before = StatusBytes("VmHWM:");
        QElapsedTimer timer;
        timer.start();
        *result = client.run(kUrl, {}, out);
        *elapsedMs = timer.elapsed();
        return before < 0 ? -1 : qMax<qint64>(0, StatusBytes("VmHWM:") - before);
    }

    // The exchange fails as over its bound, and the bound's abort ended it,
    // not the client's time-out.
    static void CheckEndedByTheBound(const Client &client)
    {
        LogCapture log;
        int result = 0;
        QByteArray out;
        qint64 elapsed = 0;
        const qint64 rise = PeakRise(client, &result, &out, &elapsed);
        QCOMPARE(result, -1);
        QCOMPARE(out, client.tooLarge);
        if (!client.logged.isEmpty())
            QCOMPARE(log.Matching(client.logged).size(), 1);
        if (!client.timedOut.isEmpty()) {
            QCOMPARE(log.Matching(client.timedOut), QStringList());
        } else {
            // This client's wait leaves no trace of what ended it: only the
            // time tells the bound's abort from the 30 s time-out.
            QVERIFY2(elapsed < kEndedByTheBoundMs, qPrintable(QString::number(elapsed)));
        }
        QVERIFY2(rise >= 0 && rise < client.bound + kSlackBytes, qPrintable(QString::number(rise)));
    }

private slots:
    void initTestCase()
    {
        m_service.AddRoute(
            "GET",
            QStringLiteral("webapi"),
            "/sized",
            [](const FakeRequest &, FakeReply &reply) { reply.body = "{\"state\":true}"; },
            FakeService::Access::Open);
        QVERIFY(m_service.Start());
        // Plain HTTP to the fake; the main client would switch to HTTPS by default.
        SettingManager::GetInstance()->SetUseHttps(false);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void cleanupTestCase() { m_service.Stop(); }

    void init()
    {
        m_service.ClearFaults();
        m_service.ClearRequests();
    }

    void answered_data() { AddClientRows(); }

    // The route itself answers every client: the failures below are the rules'.
    void answered()
    {
        QFETCH(Client, client);
        QByteArray out;
        QCOMPARE(client.run(kUrl, {{"cookie", "UID=1;"}}, &out), 0);
        QCOMPARE(out, QByteArray("{\"state\":true}"));
    }

    void endlessReplyFails_data() { AddClientRows(); }

    void endlessReplyFails()
    {
        QFETCH(Client, client);
        m_service.SetFault("GET", QStringLiteral("webapi"), "/sized", FakeFault::EndlessBody());
        CheckEndedByTheBound(client);
    }

    void longerThanTheBoundFails_data() { AddClientRows(); }

    void longerThanTheBoundFails()
    {
        QFETCH(Client, client);
        const qint64 announced = client.bound + 100LL * 1024 * 1024;
        m_service.SetFault(
            "GET", QStringLiteral("webapi"), "/sized", FakeFault::AnnouncedLength(announced));
        CheckEndedByTheBound(client);
    }

    // A cookie from a channel that holds a line break would end its header
    // and start one of the sender's making: nothing goes out.
    void lineBreakInACookieSendsNothing_data() { AddClientRows(); }

    void lineBreakInACookieSendsNothing()
    {
        QFETCH(Client, client);
        QByteArray out;
        QCOMPARE(client.run(kUrl, {{"cookie", "UID=1\r\nX-Injected: yes"}}, &out), -1);
        QVERIFY(m_service.Requests().isEmpty());
    }

    // A POST with a body goes out with its content type: a caller that names
    // none sends a form, the type Qt would pick with a warning on the terminal.
    void postBodyCarriesItsType_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("Vyn") << 0;
        QTest::newRow("VynPlayer, VynMusic, VynPhoto") << 1;
        QTest::newRow("VynSupport") << 2;
        QTest::newRow("VynDocViewer") << 3;
    }

    void postBodyCarriesItsType()
    {
        QFETCH(int, program);
        m_service.AddRoute(
            "POST",
            QStringLiteral("webapi"),
            "/posted",
            [](const FakeRequest &, FakeReply &reply) { reply.body = "{\"state\":true}"; },
            FakeService::Access::Open);
        s_typeWarnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(CountTypeWarnings);
        const QString url = QStringLiteral("http://webapi.vyn.example/posted");
        const QByteArray body = "a=1&b=2";
        QByteArray out;
        int result = -1;
        if (program == 0) {
            HttpRequestInfo info;
            info.url = url;
            info.method = 1;
            info.body = body;
            info.out = &out;
            info.ecAllowed = false;
            result = CRequestHttps().Request(info);
        } else if (program == 1) {
            result = player::CRequestHttps().Request(url, 1, {}, body, &out);
        } else if (program == 2) {
            result = support::CRequestHttps().Request(
                url, support::CRequestHttps::Post, {}, body, out);
        } else {
            result = docviewer::CRequestHttps().Request(
                url, docviewer::CRequestHttps::Post, {}, body, &out);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(result, 0);
        QCOMPARE(s_typeWarnings, 0);
        const QList<FakeRequest> requests = m_service.Requests();
        QCOMPARE(requests.size(), 1);
        QByteArray type;
        for (const auto &header : requests.first().headers) {
            if (header.first.toLower() == "content-type")
                type = header.second;
        }
        // The main client and the message client name their charset too.
        QVERIFY2(type.startsWith("application/x-www-form-urlencoded"), type.constData());
        QCOMPARE(requests.first().body, body);
    }
};

VYN_TEST_MAIN(TestHttpClients)
#include "tst_httpclients.moc"
