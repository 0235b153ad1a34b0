/*
 * Tests OssTokenCache by itself, with fetch functions supplied by the tests in place of a service,
 * and a clock the tests move. Ask makes one call and keeps its four outputs together with the
 * return value. That value is true only for a caller whose own fetch brought new credentials;
 * answers from the cache, refusals and callers that waited for another's fetch get false. The
 * cases cover age, refused refreshes, a cache without a fetch function, and two threads asking at
 * once.
 */
#include "client/core/OssTokenCache.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "testing/support/TestMain.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {
struct Answer
{
    // False does not mean that the credentials are empty: a cached answer has false here and a
    // usable token.
    bool fetched = false;
    OssCredentials credentials;
};

Answer Ask(OssTokenCache &cache)
{
    Answer answer;
    OssCredentials &c = answer.credentials;
    answer.fetched
        = cache.GetOssToken(&c.accessKeyId, &c.accessKeySecret, &c.endpoint, &c.securityToken);
    return answer;
}

OssCredentials Issued(const QString &token)
{
    // The id and secret are derived from the token so that a mix of two issues would show. The
    // endpoint is one that the cache is expected to replace.
    return {"id-" + token, "secret-" + token, "named.endpoint.example", token};
}
} // namespace

class TestOssTokenCache : public QObject
{
    Q_OBJECT

    qint64 m_nowSecs = 1700000000;

private slots:
    void initTestCase()
    {
        Clock::SetSourceForTest([this] { return m_nowSecs * 1000; });
    }

    void cleanupTestCase() { Clock::SetSourceForTest({}); }

    // The limit is inclusive: 1800 seconds still counts as fresh and 1801 does not. A clock set
    // back gives a negative age, which also counts as fresh.
    void age_data()
    {
        QTest::addColumn<qint64>("ageSecs");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("fresh") << qint64(1000) << false;
        QTest::newRow("exactly 1800 s old") << qint64(1800) << false;
        QTest::newRow("1801 s old") << qint64(1801) << true;
        QTest::newRow("clock set back") << qint64(-3600) << false;
    }

    void age()
    {
        QFETCH(qint64, ageSecs);
        QFETCH(bool, refreshed);
        int fetches = 0;
        // Each fetch numbers its token, so "1" or "2" tells which fetch an answer came from.
        OssTokenCache cache([&fetches] { return Issued(QString::number(++fetches)); });
        const Answer first = Ask(cache);
        QVERIFY(first.fetched);
        QCOMPARE(first.credentials.securityToken, QStringLiteral("1"));
        QCOMPARE(first.credentials.accessKeyId, QStringLiteral("id-1"));
        QCOMPARE(first.credentials.accessKeySecret, QStringLiteral("secret-1"));
        // The region's endpoint, not the one the broker named.
        QCOMPARE(first.credentials.endpoint, ServiceHosts::ObjectStorageEndpoint());

        // The time is not reset between rows. That does no harm, because each row has a new cache
        // and only the difference since its first fetch counts.
        m_nowSecs += ageSecs;
        const Answer second = Ask(cache);
        QCOMPARE(second.fetched, refreshed);
        QCOMPARE(fetches, refreshed ? 2 : 1);
        QCOMPARE(second.credentials.securityToken, refreshed ? "2" : "1");
    }

    void refusedRefresh_data()
    {
        QTest::addColumn<bool>("earlierSuccess");
        QTest::newRow("before any success") << false;
        QTest::newRow("after a success") << true;
    }

    // A refused fetch keeps what was there and does not restart the period.
    void refusedRefresh()
    {
        QFETCH(bool, earlierSuccess);
        // The fetch reads this flag by reference, so it can succeed once and refuse from then on.
        bool refuse = !earlierSuccess;
        int fetches = 0;
        OssTokenCache cache([&] {
            ++fetches;
            // Blank credentials are how a fetch reports a refusal.
            return refuse ? OssCredentials() : Issued("kept");
        });
        if (earlierSuccess) {
            QVERIFY(Ask(cache).fetched);
            refuse = true;
            // One second past the limit, so that the next call has to fetch.
            m_nowSecs += 1801;
        }
        const int before = fetches;
        const Answer refused = Ask(cache);
        QVERIFY(!refused.fetched);
        QCOMPARE(fetches, before + 1);
        QCOMPARE(refused.credentials.securityToken, earlierSuccess ? "kept" : "");
        QCOMPARE(refused.credentials.endpoint, ServiceHosts::ObjectStorageEndpoint());

        // The clock has not moved since the refusal, yet this call fetches again: before + 2 in
        // all, with no waiting time after a refusal.
        const Answer next = Ask(cache);
        QCOMPARE(fetches, before + 2);
        QVERIFY(!next.fetched);
    }

    // Without a fetch function the call still returns, giving false and no token, but the endpoint
    // is filled in all the same.
    void noFetchGivesNothing()
    {
        OssTokenCache cache;
        const Answer answer = Ask(cache);
        QVERIFY(!answer.fetched);
        QVERIFY(answer.credentials.securityToken.isEmpty());
        QCOMPARE(answer.credentials.endpoint, ServiceHosts::ObjectStorageEndpoint());
    }

    void concurrentCallersShareOneFetch_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("new credentials") << false;
        QTest::newRow("refused") << true;
    }

    // The second caller comes while the first one's fetch runs: it waits for
    // that fetch, without the mutex being held across it, and takes its result.
    void concurrentCallersShareOneFetch()
    {
        QFETCH(bool, refused);
        OssTokenCache cache;
        std::atomic<int> fetches{0};
        std::atomic<bool> fetching{false};
        std::atomic<bool> waiterSeen{false};
        // The fetch is set after construction because it asks the cache itself how many callers
        // are waiting.
        cache.SetFetch([&] {
            ++fetches;
            // Tells the main thread that the first fetch is running, so the second caller can be
            // started.
            fetching = true;
            // The fetch stays open until the second caller is counted as waiting. The deadline
            // turns a cache that never gets there into a failed check instead of an endless loop.
            QDeadlineTimer deadline(10000);
            while (cache.WaitingForTest() == 0 && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            waiterSeen = cache.WaitingForTest() == 1;
            return refused ? OssCredentials() : Issued("shared");
        });
        Answer first;
        Answer second;
        QScopedPointer<QThread> a(QThread::create([&] { first = Ask(cache); }));
        a->start();
        // Starting the second thread any earlier could let it become the one that fetches.
        QTRY_VERIFY_WITH_TIMEOUT(fetching, 10000);
        QScopedPointer<QThread> b(QThread::create([&] { second = Ask(cache); }));
        b->start();
        // Both threads write to locals of this function, so they must have ended before the
        // answers are read.
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));

        QVERIFY(waiterSeen);
        // One fetch even when it was refused: the waiting caller takes over the refusal and does
        // not try for itself.
        QCOMPARE(fetches.load(), 1);
        QCOMPARE(first.fetched, !refused);
        // The waiter may hold the new token, but it did not fetch it, so its return value is false
        // in both rows.
        QVERIFY(!second.fetched);
        QCOMPARE(second.credentials.securityToken, first.credentials.securityToken);
        QCOMPARE(second.credentials.securityToken, refused ? "" : "shared");
        QCOMPARE(second.credentials.endpoint, ServiceHosts::ObjectStorageEndpoint());
    }
};

VYN_TEST_MAIN(TestOssTokenCache)
#include "tst_osstokencache.moc"
