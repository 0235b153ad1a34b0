/*
 * Follows the upload credentials that DataCenter::GetOssToken hands out, using a fake service and
 * a clock the test moves itself. A table of steps drives the one test: each step sets whether the
 * service refuses, empties the request log, advances the clock and asks once. Whether a fetch took
 * place is read from the requests the service received, and whether the token is new from
 * comparing it with the previous step's.
 */
#include "client/core/DataCenter.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

class TestOssToken : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeApi> m_api;
    qint64 m_nowSecs = 1700000000;

    // The normal routes are registered anew on each call, which is what ends an earlier refusal. A
    // refusing route is added after them and must win over the normal one for the same path.
    void RefuseTokens(bool refuse)
    {
        UploadRoutes::Register(&m_api->Service());
        if (!refuse)
            return;
        m_api->Service().AddRoute(
            "GET", "uplb", UploadRoutes::kTokenPath, [](const FakeRequest &, FakeReply &r) {
                // The refusal still carries a SecurityToken, so a token taken without regard to
                // the status would be noticed.
                r.SetJson({{"StatusCode", "403"}, {"SecurityToken", "not for you"}});
            });
    }

private slots:
    void initTestCase()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Clock::SetSourceForTest([this] { return m_nowSecs * 1000; });
    }

    void cleanupTestCase()
    {
        // The clock source captures this object, so it is taken out before the object goes away.
        Clock::SetSourceForTest({});
        m_api.reset();
    }

    // One credential cache for the whole process: the steps run in order.
    void refreshesByAgeAndOnlyOnNewCredentials()
    {
        struct Step
        {
            const char *what;
            qint64 advanceSecs;
            bool refuse;
            bool fetches;
            bool result;
            char token; // 'e' none yet, 's' the same as before, 'n' a new one
        };
        // The age counts from the last success: 1000 and then 1800 seconds are served from the
        // cache, and 1801 fetches. After the refused refresh the credentials are 1802 seconds old
        // on the next step, so it fetches at once.
        const Step steps[] = {
            {"refused before any success", 0, true, true, false, 'e'},
            {"next call tries again", 1, false, true, true, 'n'},
            {"fresh", 1000, false, false, false, 's'},
            {"exactly 1800 s old", 800, false, false, false, 's'},
            {"1801 s old", 1, false, true, true, 'n'},
            {"refresh refused keeps the old ones", 1801, true, true, false, 's'},
            {"and does not restart the period", 1, false, true, true, 'n'},
        };
        QString before;
        for (const Step &step : steps) {
            RefuseTokens(step.refuse);
            m_api->Service().ClearRequests();
            m_nowSecs += step.advanceSecs;
            QString id;
            QString secret;
            QString endpoint;
            QString token;
            const bool result
                = DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
            const bool fetched = !m_api->RequestsTo("GET", UploadRoutes::kTokenPath).isEmpty();
            QVERIFY2(result == step.result, step.what);
            QVERIFY2(fetched == step.fetches, step.what);
            QVERIFY2(step.token == 'e' ? token.isEmpty() : !token.isEmpty(), step.what);
            // Before starts out empty, so the first step, which also yields no token, counts as
            // unchanged.
            QVERIFY2((token == before) == (step.token != 'n'), step.what);
            before = token;
            QVERIFY2(endpoint == ServiceHosts::ObjectStorageEndpoint(), step.what);
            if (!token.isEmpty()) {
                // The id and secret must end like the token does after its first five characters,
                // which shows that all three came from the same reply.
                QVERIFY2(id == QStringLiteral("STS.id") + token.mid(5), step.what);
                QVERIFY2(secret == QStringLiteral("secret") + token.mid(5), step.what);
            }
        }
    }
};

VYN_TEST_MAIN(TestOssToken)
#include "tst_osstoken.moc"
