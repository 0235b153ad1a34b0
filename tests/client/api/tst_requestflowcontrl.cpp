#include "client/api/RequestFlowContrl.h"
#include "common/Clock.h"
#include "testing/support/TestMain.h"

class TestRequestFlowContrl : public QObject
{
    Q_OBJECT

private:
    qint64 m_now = 1700000000000;

    // Checks and records one request the way the two callers do.
    static bool Send(RequestFlowContrl &limiter, const QString &url)
    {
        if (!limiter.CanRequest(url))
            return false;
        return limiter.AddRequest(url);
    }

private slots:
    void init()
    {
        Clock::SetSourceForTest([this] { return m_now; });
    }
    void cleanup() { Clock::SetSourceForTest({}); }

    void burstIsCappedPerHostWithinWindow()
    {
        RequestFlowContrl limiter;
        const QString url = QStringLiteral("http://webapi.vyn.example/files/download?pickcode=%1");
        for (int i = 0; i < 31; ++i) {
            QVERIFY2(Send(limiter, url.arg(i)), qPrintable(QString::number(i)));
            m_now += 10;
        }
        QVERIFY(!limiter.CanRequest(url.arg(99)));
        // Same host, other scheme and path: still the same budget.
        QVERIFY(!limiter.CanRequest(QStringLiteral("https://webapi.vyn.example/other")));
        // Another host has a budget of its own.
        QVERIFY(limiter.CanRequest(QStringLiteral("http://uplb.vyn.example/init")));

        m_now = 1700000000000 + 5000; // the first record is exactly 5 s old: no longer counted
        QVERIFY(limiter.CanRequest(url.arg(100)));
    }

    void clockGoingBackStillCounts()
    {
        RequestFlowContrl limiter;
        for (int i = 0; i < 31; ++i)
            QVERIFY(Send(limiter, QStringLiteral("http://a.example/%1").arg(i)));
        m_now -= 60000;
        QVERIFY(!limiter.CanRequest(QStringLiteral("http://a.example/x")));
    }

    void emptyUrlIsNeverRecorded()
    {
        RequestFlowContrl limiter;
        QVERIFY(!limiter.AddRequest(QString()));
        for (int i = 0; i < 40; ++i)
            limiter.AddRequest(QStringLiteral("http://a.example/"));
        QVERIFY(limiter.CanRequest(QString()));
    }

    void purgeDropsOnlyExpiredRecords()
    {
        RequestFlowContrl limiter;
        const QString url = QStringLiteral("http://a.example/");
        const qint64 start = m_now;
        for (int i = 0; i < 31; ++i)
            limiter.AddRequest(url);

        m_now = start + 5000; // exactly 5 s old: kept by the purge
        QCOMPARE(limiter.PurgeExpired(), 0);
        m_now = start + 1000;
        QVERIFY(!limiter.CanRequest(url));

        m_now = start + 5001; // older than 5 s: dropped
        limiter.PurgeExpired();
        m_now = start + 1000; // the dropped records no longer count even inside their window
        QVERIFY(limiter.CanRequest(url));
    }
};

VYN_TEST_MAIN(TestRequestFlowContrl)
#include "tst_requestflowcontrl.moc"
