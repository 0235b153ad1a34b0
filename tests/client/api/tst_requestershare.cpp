/*
 * Exercises the share, agreement and receive history calls of Requester against a FakeApi that is
 * built anew for each test row. Some slots compare the exact form bodies sent, while others seed
 * the fake's state through Edit(), make the calls and read the state back to see what changed. The
 * calls that change something report 1 for success, -1 for failure and 0 when an empty list left
 * nothing to send. State has to be seeded inside a slot, because the _data functions run before
 * the fake exists.
 */
#include "client/api/Requester.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <functional>

namespace {
using Operation = std::function<int()>;

// Edit() hands back what the callback returns, so it serves for reading too. The result is a copy,
// and an unknown code gives a default FakeShare, so a test must seed a code before it can draw
// conclusions from it.
FakeShare ShareOf(FakeApi &api, const QString &code)
{
    return api.Service().Edit(
        [&](FakeState &state) { return state.Record(FakeApi::kUserId).shares.value(code); });
}
} // namespace

// Needed to keep the std::function in a test data column; it must stand at global scope. The
// operations return int here so that a slot can check the result code.
Q_DECLARE_METATYPE(Operation)

class TestRequesterShare : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    Requester *m_requester = Requester::GetInstance();

    // Stores a default FakeShare under each code, replacing one that is already there. Call it
    // after init(), as it uses m_api.
    void SeedShares(const QStringList &codes)
    {
        m_api->Service().Edit([&](FakeState &state) {
            for (const QString &code : codes)
                state.Record(FakeApi::kUserId).shares.insert(code, FakeShare());
        });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // Destroys the fake before the next init() creates another, so two of them do not run at once.
    void cleanup() { m_api.reset(); }

    void sendsBodies_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        Requester *r = Requester::GetInstance();
        // Share codes end with a comma even when there is one: abc is sent as "abc,", encoded as
        // abc%2C. The history ids further down are joined without a closing comma.
        QTest::newRow("cancel: every code closed by a comma")
            << Operation([r] { return r->CancelShare({"abc"}); })
            << QByteArray("/pc/share/updateshare") << QByteArray("share_code=abc%2C&action=cancel");
        QTest::newRow("auto renewal") << Operation([r] {
            return r->SetShareAutoRenewal({"a", "b"}, 0);
        }) << QByteArray("/pc/share/updateshare")
                                      << QByteArray("share_code=a%2Cb%2C&auto_renewal=0");
        // The code's own & and = are encoded, otherwise they would split the body into further
        // fields. The format limit on codes is not applied before sending, so this odd value does
        // reach the wire.
        QTest::newRow("custom receive code, encoded")
            << Operation([r] { return r->SetShareReceiveCode({"a"}, "x&y="); })
            << QByteArray("/pc/share/updateshare")
            << QByteArray("share_code=a%2C&receive_code=x%26y%3D&is_custom_code=1");
        QTest::newRow("accept the agreement")
            << Operation([r] { return r->SetAllowShareProtocol(); })
            << QByteArray("/pc/user/allow_protocol") << QByteArray("action=pubshare");
        // The value is the list "1,7" in one field, which is why clearing removes entries of
        // exactly those two types in keepsReceiveHistory().
        QTest::newRow("clear history")
            << Operation([r] { return r->ClearReceiveHistory(); })
            << QByteArray("/pc/history/clean") << QByteArray("type=1%2C7&with_file=0");
        QTest::newRow("delete history: no comma after the last id") << Operation([r] {
            return r->DeleteReceiveHistory({"1", "2"});
        }) << QByteArray("/pc/history/delete") << QByteArray("id=1%2C2&action=delete");
    }

    void sendsBodies()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        // The result is ignored on purpose of the check: no shares or history are seeded for these
        // rows, and just the form of the request counts.
        operation();
        const QList<FakeRequest> requests = m_api->RequestsTo("POST", path);
        // Must hold before requests[0] is read; on a mismatch QCOMPARE returns from the slot.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].plainBody, body);
        QCOMPARE(requests[0].Header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
    }

    void sendsNothingForEmptyLists_data()
    {
        QTest::addColumn<Operation>("operation");
        Requester *r = Requester::GetInstance();
        QTest::newRow("auto renewal") << Operation([r] { return r->SetShareAutoRenewal({}, 1); });
        QTest::newRow("cancel") << Operation([r] { return r->CancelShare({}); });
        QTest::newRow("receive code")
            << Operation([r] { return r->SetShareReceiveCode({}, "abcd"); });
        QTest::newRow("delete history") << Operation([r] { return r->DeleteReceiveHistory({}); });
    }

    void sendsNothingForEmptyLists()
    {
        QFETCH(Operation, operation);
        // 0 sets "nothing to do" apart from both 1 and -1, and the check below confirms that no
        // request was made at all.
        QCOMPARE(operation(), 0);
        QVERIFY(m_api->Service().Requests().isEmpty());
    }

    void changesShares()
    {
        SeedShares({"s1", "s2", "s3"});
        // Two codes still give 1: the result is a success flag, not a count of changed shares.
        QCOMPARE(m_requester->SetShareAutoRenewal({"s1", "s2"}, 1), 1);
        QCOMPARE(m_requester->SetShareReceiveCode({"s2"}, "ab12"), 1);
        QCOMPARE(m_requester->CancelShare({"s3"}), 1);
        QVERIFY(ShareOf(*m_api, "s1").autoRenewal);
        QCOMPARE(ShareOf(*m_api, "s2").receiveCode, QStringLiteral("ab12"));
        QVERIFY(ShareOf(*m_api, "s2").customCode);
        // s3 was cancelled above, so cancelling it again is a failure.
        QCOMPARE(m_requester->CancelShare({"s3"}), -1);
        // The refused code must leave no trace. s1 has had just its auto renewal changed so far,
        // so its receive code is still empty.
        QCOMPARE(m_requester->SetShareReceiveCode({"s1"}, "too long"), -1);
        QCOMPARE(ShareOf(*m_api, "s1").receiveCode, QString());
    }

    // Each row starts from the share seeded in the slot, with system code sys1 and custom code
    // old1. The stored and custom columns give the state expected after the call.
    void receiveCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("newSystemCode");
        QTest::newRow("empty removes the code") << "" << 1 << "" << false << false;
        // The new code is not known in advance, so <system> is a marker that the slot replaces
        // with the share's current system code.
        QTest::newRow("1 asks the service for a new code")
            << "1" << 1 << "<system>" << false << true;
        // Sending the share's system code back selects it again, so the custom flag goes from true
        // to false.
        QTest::newRow("the service's own code") << "sys1" << 1 << "sys1" << false << false;
        QTest::newRow("four letters or digits") << "Ab12" << 1 << "Ab12" << true << false;
        // Both refused rows expect old1 and custom true, which is the seeded state left untouched.
        QTest::newRow("five characters refused") << "ab123" << -1 << "old1" << true << false;
        QTest::newRow("other characters refused") << "ab-1" << -1 << "old1" << true << false;
    }

    void receiveCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, result);
        QFETCH(QString, stored);
        QFETCH(bool, custom);
        QFETCH(bool, newSystemCode);
        m_api->Service().Edit([](FakeState &state) {
            FakeShare share;
            share.systemCode = QStringLiteral("sys1");
            share.receiveCode = share.customReceiveCode = QStringLiteral("old1");
            share.customCode = true;
            state.Record(FakeApi::kUserId).shares.insert(QStringLiteral("s1"), share);
        });
        QCOMPARE(m_requester->SetShareReceiveCode({"s1"}, code), result);
        const FakeShare share = ShareOf(*m_api, "s1");
        // Checks whether the system code changed at all. It must do so just for the input "1"; for
        // the empty input it stays sys1 although the receive code is removed.
        QCOMPARE(share.systemCode != QStringLiteral("sys1"), newSystemCode);
        QCOMPARE(share.receiveCode,
                 stored == QLatin1String("<system>") ? share.systemCode : stored);
        // Holds for the seeded sys1 as well as for a newly made code.
        QCOMPARE(share.systemCode.size(), 4);
        QCOMPARE(share.customCode, custom);
    }

    // The result runs against the method name: true before acceptance, false once the agreement
    // has been accepted. A caller should take true as "still to be shown".
    void keepsTheAgreement()
    {
        QVERIFY(m_requester->isAllowShareProtocol());
        QCOMPARE(m_requester->SetAllowShareProtocol(), 1);
        QVERIFY(!m_requester->isAllowShareProtocol());
        // Reads the request of the isAllowShareProtocol() call just above, so no other call may
        // come between. The action travels in the query here, while accepting sends it in the
        // body.
        const FakeRequest check = m_api->LastRequest();
        QCOMPARE(FakeApi::PlainQuery(check), QByteArray("action=pubshare"));
    }

    // Whatever the reason the answer can't be read, the check returns true and accepting returns
    // -1. A 503 outweighs a state of true in its body, and the text 'true' does not pass for the
    // boolean.
    void agreementShownWhenUnknown_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("service error") << Json("{'state':true}") << 503;
        QTest::newRow("state false") << Json("{'state':false}") << 200;
        QTest::newRow("state as text") << Json("{'state':'true'}") << 200;
        QTest::newRow("not json") << QByteArray("ok") << 200;
    }

    void agreementShownWhenUnknown()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        m_api->Answer("GET", "/pc/user/allow_protocol", reply, status);
        QVERIFY(m_requester->isAllowShareProtocol());
        // Replies are set per method, so the POST on the same path needs its own.
        m_api->Answer("POST", "/pc/user/allow_protocol", reply, status);
        QCOMPARE(m_requester->SetAllowShareProtocol(), -1);
    }

    void keepsReceiveHistory()
    {
        // Entries 1 and 2 have the types 1 and 7 that clearing removes. The three of type 2
        // survive it, and deleting 3 and 5 then leaves 4 alone.
        m_api->Service().Edit([](FakeState &state) {
            state.Record(FakeApi::kUserId).receiveHistory
                = {{1, 1, "a"}, {2, 7, "b"}, {3, 2, "c"}, {4, 2, "d"}, {5, 2, "e"}};
        });
        QCOMPARE(m_requester->ClearReceiveHistory(), 1);
        QCOMPARE(m_requester->DeleteReceiveHistory({"3", "5"}), 1);
        const QList<FakeHistoryEntry> left = m_api->Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).receiveHistory; });
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].id, 4);
        // Entry 3 is already gone, so a delete that matches nothing fails.
        QCOMPARE(m_requester->DeleteReceiveHistory({"3"}), -1);
    }
};

VYN_TEST_MAIN(TestRequesterShare)
#include "tst_requestershare.moc"
