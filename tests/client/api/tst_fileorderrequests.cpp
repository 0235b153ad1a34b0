/*
 * Sends a folder's sort order to a fake service and checks both the form that arrives there and
 * the result read from the reply. Qt Test runs init and cleanup around each data row, so a row
 * starts with its own service and request log. One data-driven test goes the whole way through
 * SetOrder, with faults set on the service beforehand to spoil or withhold the reply. The other
 * hands reply bytes straight to ParseOrderReply.
 */
#include "client/api/CRequestHttps.h"
#include "client/api/FileOrderRequests.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

namespace {
const QByteArray kPath = FileOrderRequests::kOrderPath;
const QString kUnreadable = QStringLiteral("解析接收接口失败！");
const QString kNoAnswer = QStringLiteral("网络异常, 设置排序模式失败！");
} // namespace

// The folder sort order's request and reply without a window.
class TestFileOrderRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // The timeout is static and outlives the row. A failed check returns from the test at once, so
    // restoring it here also covers a "no answer" row that fails.
    void cleanup()
    {
        CRequestHttps::SetTimeoutMs(30000);
        m_api.reset();
    }

    void orderOnTheService_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("asc");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        // "folder" stands for a folder the test makes.
        QTest::newRow("name ascending") << "folder"
                                        << "file_name" << 1 << "" << true << "";
        QTest::newRow("time descending") << "folder"
                                         << "user_ptime" << 0 << "" << true << "";
        QTest::newRow("a folder that is gone") << "987654"
                                               << "file_name" << 1 << "" << false << "目录不存在";
        QTest::newRow("no folder") << ""
                                   << "file_size" << 1 << "" << false << "目录不存在";
        QTest::newRow("an order the service does not know")
            << "folder"
            << "colour" << 1 << "" << false << "排序方式错误";
        // With folder 12 the id becomes "12&user_order=file_name". Sent unescaped, it would add a
        // second, valid user_order; the refusal of "colour" and the file_id check below show that
        // it stayed one value.
        QTest::newRow("an id cannot add a field") << "folder&user_order=file_name"
                                                  << "colour" << 1 << "" << false << "排序方式错误";
        // The first row's values are accepted, so the failure here comes from reading the spoiled
        // reply.
        QTest::newRow("a reply that is no JSON")
            << "folder"
            << "file_name" << 1 << "notjson" << false << kUnreadable;
        QTest::newRow("no answer") << "folder"
                                   << "file_name" << 1 << "hang" << false << kNoAnswer;
    }

    // Each request built from values reaches the service, which keeps or
    // refuses the order; the reader turns its reply into the result.
    void orderOnTheService()
    {
        QFETCH(QString, fileId);
        QFETCH(QString, order);
        QFETCH(int, asc);
        QFETCH(QString, fault);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const QString folder = QString::number(m_api->AddFolder(QStringLiteral("排序")));
        fileId.replace(QLatin1String("folder"), folder);
        if (fault == QLatin1String("notjson")) {
            m_api->Service().SetFault("POST", "webapi", kPath, FakeFault::NotJsonBody());
        } else if (fault == QLatin1String("hang")) {
            // Shortens the wait for a reply that never comes; it has to be set before SetOrder
            // sends.
            CRequestHttps::SetTimeoutMs(300);
            m_api->Service().SetFault("POST", "webapi", kPath, FakeFault::Hanging());
        }
        const FileOrderRequests::OrderResult result
            = FileOrderRequests::SetOrder(fileId, order, asc);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.error, error);
        const QList<FakeRequest> requests = m_api->RequestsTo("POST", kPath);
        // A second send after a fault would show up here. The check also keeps the indexing below
        // within the list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].form.value(QStringLiteral("file_id")), fileId);
        QCOMPARE(requests[0].form.value(QStringLiteral("user_order")), order);
        QCOMPARE(requests[0].form.value(QStringLiteral("user_asc")), QString::number(asc));
        QCOMPARE(requests[0].form.value(QStringLiteral("fc_mix")), QStringLiteral("0"));
        // A prefix match, so a charset after the type would pass too.
        QVERIFY(requests[0].Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(requests[0].userId, FakeApi::kUserId);
    }

    void readsReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("state true") << Json("{'state':true}") << true << "";
        QTest::newRow("refused with a reason")
            << Json("{'state':false,'error':'不能排序'}") << false << "不能排序";
        QTest::newRow("refused without a reason") << Json("{'state':false}") << false << "";
        // A number in the error field is turned into text, 40 into "40", and not dropped.
        QTest::newRow("a numeric reason") << Json("{'state':false,'error':40}") << false << "40";
        // The state must be a JSON boolean; the text 'true' counts as a refusal, here without a
        // reason.
        QTest::newRow("state as text is no acceptance") << Json("{'state':'true'}") << false << "";
        // Valid JSON is not enough: a reply whose top level is no object gets the same text as
        // HTML or no bytes.
        QTest::newRow("an array") << QByteArray("[true]") << false << kUnreadable;
        QTest::newRow("a page of HTML")
            << QByteArray("<html>502 Bad Gateway</html>") << false << kUnreadable;
        QTest::newRow("nothing") << QByteArray() << false << kUnreadable;
    }

    void readsReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const FileOrderRequests::OrderResult result = FileOrderRequests::ParseOrderReply(reply);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.error, error);
    }
};

VYN_TEST_MAIN(TestFileOrderRequests)
#include "tst_fileorderrequests.moc"
