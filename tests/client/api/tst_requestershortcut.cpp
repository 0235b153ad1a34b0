/*
 * Drives the shortcut calls of Requester against a fake service and checks both directions: the
 * form bodies sent by POST and the values read back from replies. Each "_data" slot fills a table,
 * and Qt Test runs the slot of the same name once per row, with init and cleanup around each run,
 * so recorded requests and scripted replies do not pass from one row to the next. The Requester is
 * a single shared instance and outlives each FakeApi. Some tests use the service's own folders and
 * shortcuts, while others script the reply with Answer to reach odd or failing input.
 */
#include "client/api/Requester.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <functional>

namespace {
// Changes and list reads share this address; the tests tell them apart by the method, POST for a
// change and GET for the list.
const QByteArray kPath = "/pc/category/shortcut";

using Operation = std::function<bool(QString *error)>;

QStringList Names(const QList<ShortcutInfo> &list)
{
    QStringList names;
    for (const ShortcutInfo &info : list)
        names << info.name + QLatin1Char('@') + QString::number(info.sort);
    return names;
}
} // namespace

// Lets a table column hold the callable in a QVariant. It has to stand at global scope because it
// specialises a Qt template, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestRequesterShortcut : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    Requester *m_requester = Requester::GetInstance();

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanup() { m_api.reset(); }

    void sendsChangeBodies_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("body");
        Requester *r = Requester::GetInstance();
        // The ids are joined to "12,34" before the form is encoded, so the comma arrives as %2C
        // inside one file_id field.
        QTest::newRow("add joins ids with commas") << Operation([r](QString *e) {
            return r->AddShortcut({"12", "34"}, e);
        }) << QByteArray("file_id=12%2C34&op=add");
        // An empty id list is not a shortcut out of the call: a request with an empty file_id is
        // still expected.
        QTest::newRow("add without ids still sends")
            << Operation([r](QString *e) { return r->AddShortcut({}, e); })
            << QByteArray("file_id=&op=add");
        QTest::newRow("delete") << Operation([r](QString *e) {
            return r->DeleteShortcut({"5"}, e);
        }) << QByteArray("file_id=5&op=delete");
        QTest::newRow("top") << Operation([r](QString *e) { return r->SetShortcutTop("9", e); })
                             << QByteArray("file_id=9&op=top");
        QTest::newRow("sort key with six decimals")
            << Operation([r](QString *e) { return r->SortShortcut("7", 2.5, e); })
            << QByteArray("file_id=7&op=sort&sort=2.500000");
        QTest::newRow("small sort key")
            << Operation([r](QString *e) { return r->SortShortcut("7", 0.01, e); })
            << QByteArray("file_id=7&op=sort&sort=0.010000");
        // The value has an exact binary form, so the six decimals show formatting alone. An
        // exponent form or a shortened number would fail here.
        QTest::newRow("negative sort key")
            << Operation([r](QString *e) { return r->SortShortcut("7", -1234567.125, e); })
            << QByteArray("file_id=7&op=sort&sort=-1234567.125000");
        // The & and = inside the id must be sent as %26 and %3D. Left as they are, they would end
        // file_id early and add a second op field.
        QTest::newRow("an id cannot add a field")
            << Operation([r](QString *e) { return r->SetShortcutTop("9&op=delete", e); })
            << QByteArray("file_id=9%26op%3Ddelete&op=top");
    }

    void sendsChangeBodies()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, body);
        QString error;
        // The result is not looked at, since this test is about what was sent and not about how
        // the service judged the ids.
        operation(&error);
        const QList<FakeRequest> requests = m_api->RequestsTo("POST", kPath);
        // A failed QCOMPARE leaves the function, so this also guards the index 0 used below
        // against an empty list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].plainBody, body);
        QVERIFY(requests[0].Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(requests[0].userId == FakeApi::kUserId);
    }

    void keepsTheServiceListInOrder()
    {
        const qint64 a = m_api->AddFolder("A");
        const qint64 b = m_api->AddFolder("B");
        const qint64 c = m_api->AddFolder("C");
        QString error;
        QVERIFY(m_requester->AddShortcut(
            {QString::number(a), QString::number(b), QString::number(c)}, &error));
        QVERIFY(m_requester->SetShortcutTop(QString::number(c), &error));
        QVERIFY(m_requester->SortShortcut(QString::number(a), 1.5, &error));
        QVERIFY(m_requester->DeleteShortcut({QString::number(b)}, &error));

        // The list starts with an entry of its own to prove that GetShortcutList appends. The
        // service's entries must follow it: A with the key set by hand, then C, with the deleted B
        // gone.
        QList<ShortcutInfo> list{{"kept", "1", 9}};
        QVERIFY(m_requester->GetShortcutList(&list, &error));
        QCOMPARE(Names(list), QStringList({"kept@9", "A@1.5", "C@1"}));
        QCOMPARE(list[1].id, QString::number(a));
        QVERIFY(error.isEmpty());
    }

    void readsChangeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        // Success leaves the caller's error text alone, which is why "before" is expected rather
        // than an empty string.
        QTest::newRow("state true") << Json("{'state':true}") << 200 << true << "before";
        QTest::newRow("state false")
            << Json("{'state':false,'error':'不存在'}") << 200 << false << "不存在";
        // A refusal without text still overwrites the error, with an empty string.
        QTest::newRow("state false without text") << Json("{'state':false}") << 200 << false << "";
        // Only a JSON true counts as success; the number 1 is treated as a refusal and its error
        // text is passed on.
        QTest::newRow("state as number is no success")
            << Json("{'state':1,'error':'x'}") << 200 << false << "x";
        // Valid JSON that is not an object fails without touching the error text, unlike a
        // refusal.
        QTest::newRow("array leaves error") << QByteArray("[1]") << 200 << false << "before";
        // The HTTP status is judged before the body: with 502, even a body saying state true gives
        // the fixed network error.
        QTest::newRow("http error") << Json("{'state':true}") << 502 << false << "网络异常";
    }

    void readsChangeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(QString, error);
        m_api->Answer("POST", kPath, reply, status);
        QString text = QStringLiteral("before");
        QCOMPARE(m_requester->AddShortcut({"1"}, &text), result);
        QCOMPARE(text, error);
    }

    void readsListReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        const QStringList kept{"kept@9"};
        // Sort keys come as text in the list, so '0.25' and '-2' are turned into numbers.
        QTest::newRow("entries appended")
            << Json("{'state':true,'data':{'list':[{'file_name':'X','file_id':'3',"
                    "'sort':'0.25'},{'file_name':'Y','file_id':'4','sort':'-2'}]}}")
            << true << QStringList({"kept@9", "X@0.25", "Y@-2"}) << "";
        // A sort sent as a JSON number is not converted and becomes 0, and the entry is kept
        // although it also lacks an id.
        QTest::newRow("sort as a number reads 0")
            << Json("{'state':true,'data':{'list':[{'file_name':'X','sort':7.5}]}}") << true
            << QStringList({"kept@9", "X@0"}) << "";
        // With state true, a missing or wrongly typed list means nothing to append, not a failure.
        QTest::newRow("no data") << Json("{'state':true}") << true << kept << "";
        QTest::newRow("list not an array")
            << Json("{'state':true,'data':{'list':{}}}") << true << kept << "";
        QTest::newRow("state false")
            << Json("{'state':false,'error':'失败'}") << false << kept << "失败";
        QTest::newRow("not json") << QByteArray("<html>") << false << kept << "";
    }

    void readsListReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        m_api->Answer("GET", kPath, reply);
        QList<ShortcutInfo> list{{"kept", "1", 9}};
        QString text;
        QCOMPARE(m_requester->GetShortcutList(&list, &text), result);
        QCOMPARE(Names(list), names);
        QCOMPARE(text, error);
    }

    void listFailsWithoutService()
    {
        // The fault makes the service itself answer 500, so this takes the HTTP failure path of
        // the list call, where the output must stay empty.
        m_api->Service().SetFault("GET", "webapi", kPath, FakeFault::WithStatus(500));
        QList<ShortcutInfo> list;
        QString error;
        QVERIFY(!m_requester->GetShortcutList(&list, &error));
        QCOMPARE(error, QStringLiteral("网络异常"));
        QVERIFY(list.isEmpty());
    }
};

VYN_TEST_MAIN(TestRequesterShortcut)
#include "tst_requestershortcut.moc"
