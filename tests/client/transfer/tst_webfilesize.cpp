#include "client/records/TransferElementInfo.h"
#include "client/transfer/WebFileSize.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

namespace {
const QString kHost = QStringLiteral("files.other.example");
const QByteArray kPath = "/saved/report.pdf";
// Longer than a pick code of the service: an address the viewer handed over.
const QString kHandedOver = QStringLiteral("web-handed-over-address-1");
constexpr qint64 kSize = 3 * 1024 * 1024 + 17;
constexpr int kHoldMs = 20000;

enum class Host {
    // Answers a range with 206 and its Content-Range.
    ServesRanges,
    // Answers every request with 200 and the whole file's length.
    IgnoresRanges,
    // 200, chunked: the whole file without a length.
    IgnoresRangesWithoutLength,
};
} // namespace

Q_DECLARE_METATYPE(Host)

// The size of a web file the document viewer handed over without one, asked
// of a stand-in host: one byte asked, the total read from the answer's head,
// and no body read.
class TestWebFileSize : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    QList<FakeRequest> Requests() const
    {
        QList<FakeRequest> requests;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.host == kHost && request.path == kPath)
                requests.append(request);
        }
        return requests;
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanup() { m_api.reset(); }

    void oneByteAsked_data()
    {
        QTest::addColumn<Host>("host");
        QTest::addColumn<qint64>("size");
        QTest::newRow("206 with the total in its Content-Range") << Host::ServesRanges << kSize;
        QTest::newRow("200 with the whole length, the range ignored")
            << Host::IgnoresRanges << kSize;
        QTest::newRow("200 without a length, the range ignored")
            << Host::IgnoresRangesWithoutLength << qint64(-1);
    }

    // The answer's body stops after its first byte until the ask has
    // returned: an ask that waited for the body would not return.
    void oneByteAsked()
    {
        QFETCH(Host, host);
        QFETCH(qint64, size);
        const QByteArray content(int(kSize), 'p');
        auto bodyRelease = std::make_shared<QSemaphore>();
        m_api->Service().AddRoute(
            QStringLiteral("GET"),
            kHost,
            kPath,
            [content, host, bodyRelease](const FakeRequest &request, FakeReply &reply) {
                reply.contentType = "application/octet-stream";
                reply.body = content;
                reply.chunked = host == Host::IgnoresRangesWithoutLength;
                reply.ignoreRange = host == Host::IgnoresRanges;
                // The listener cuts the body to the range asked for.
                if (host == Host::ServesRanges && !request.Header("Range").isEmpty())
                    reply.status = 206;
                reply.holdAfter = 1;
                reply.hold = [bodyRelease] {
                    return bodyRelease->tryAcquire(1, kHoldMs);
                };
            },
            FakeService::Access::Open);
        TransferElementInfo element;
        element.pick = kHandedOver;
        element.downloadurl = QStringLiteral("http://") + kHost + QString::fromLatin1(kPath);
        QVERIFY(WebFileSize::IsHandedOver(element));
        std::atomic_bool quit{false};

        const qint64 asked = WebFileSize::Ask(element, &quit);
        bodyRelease->release();

        QCOMPARE(asked, size);
        const QList<FakeRequest> requests = Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().Header("Range"), QByteArray("bytes=0-0"));
    }
};

VYN_TEST_MAIN(TestWebFileSize)
#include "tst_webfilesize.moc"
