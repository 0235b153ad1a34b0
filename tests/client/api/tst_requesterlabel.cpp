/*
 * Exercises the label calls of Requester against a FakeApi, checking both the requests that go out
 * and the values read back from replies. The table-driven slots pair a _data function, which
 * stores calls or canned replies as rows, with a slot that runs one row. One longer slot instead
 * follows labels through add, edit, search and delete on the state kept by the fake. Requester is
 * a shared instance that outlives the fakes, so the fresh FakeApi made before each row is what
 * keeps requests and labels of one row out of the next.
 */
#include "client/api/Requester.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <functional>

namespace {
using Operation = std::function<void()>;

// "name/colour/default" of each label, in order.
QStringList Described(const QList<LabelInfo> &labels)
{
    QStringList texts;
    // The two-string arg() fills %1 and %2 in one pass and leaves %3 for is_default. A label text
    // that itself held a marker such as %1 would be filled in its place, so test labels must not
    // contain one.
    for (const LabelInfo &label : labels)
        texts << QStringLiteral("%1/%2/%3").arg(label.name, label.color).arg(label.is_default);
    return texts;
}

// Builds one entry in the form AddLabel takes: name, the character 0x07, colour. In a request body
// the separator shows up as %07, so Entry("a+b", "#00ff00") is sent as a%2Bb%07%2300ff00.
QString Entry(const QString &name, const QString &color)
{
    return name + QChar(0x07) + color;
}
} // namespace

// Lets a std::function be stored in a test data column and fetched with QFETCH. The macro
// specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

class TestRequesterLabel : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    Requester *m_requester = Requester::GetInstance();

    // Asks for the whole list again on each call and returns the first label with that name. The
    // result of GetLabelList is ignored, so a failed call and an unknown name both give a default
    // LabelInfo with an empty id.
    LabelInfo Find(const QString &name)
    {
        QList<LabelInfo> labels;
        m_requester->GetLabelList(&labels);
        for (const LabelInfo &label : labels) {
            if (label.name == name)
                return label;
        }
        return {};
    }

private slots:
    // Qt Test runs this before each data row, not once per slot. If the check fails here, the
    // row's test body is not run.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // Runs after failed rows too. Dropping the fake here means the old one is gone before init()
    // builds the next; assignment alone would create the new one first.
    void cleanup() { m_api.reset(); }

    // Qt Test calls a _data function before init(), so m_api must not be used here. The rows store
    // lambdas that run later, when the slot has a running fake.
    void sendsRequests_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        Requester *r = Requester::GetInstance();
        // The lambdas run after this function has returned, so the objects they write to must be
        // static; plain locals would dangle. Labels left over from an earlier row do not matter,
        // as these rows compare requests and not results.
        static QList<LabelInfo> list;
        static QString error;
        QTest::newRow("list") << Operation([r] { r->GetLabelList(&list); }) << "GET"
                              << QByteArray("/pc/label/list")
                              << QByteArray("sort=create_time&order=desc&offset=0&limit=1000")
                              << QByteArray();
        // The space becomes %20 and the single character 中 becomes its three UTF-8 bytes. A bare &
        // would end the keyword and start a new parameter.
        QTest::newRow("search encodes the keyword")
            << Operation([r] { r->SearchLabel(&list, QStringLiteral("a b&中")); }) << "GET"
            << QByteArray("/pc/label/list") << QByteArray("keyword=a%20b%26%E4%B8%AD&limit=30")
            << QByteArray();
        // The field name[] is repeated for each entry, in the order given. The plus sign must
        // travel as %2B, because a form decoder reads a bare + as a space.
        QTest::newRow("add: one field per entry")
            << Operation([r] {
                   r->AddLabel({Entry("红", "#ff0000"), Entry("a+b", "#00ff00")}, &list, &error);
               })
            << "POST" << QByteArray("/pc/label/add_multi") << QByteArray()
            << QByteArray("name[]=%E7%BA%A2%07%23ff0000&name[]=a%2Bb%07%2300ff00");
        // An empty colour is no reason to refuse the edit: the field is still sent, with nothing
        // after the equals sign.
        QTest::newRow("edit with empty colour")
            << Operation([r] { r->EditLabel("5", QStringLiteral("旅 行"), QString(), &error); })
            << "POST" << QByteArray("/pc/label/edit") << QByteArray()
            << QByteArray("id=5&name=%E6%97%85%20%E8%A1%8C&color=");
        QTest::newRow("delete") << Operation([r] { r->DeleteLabel("5", &error); }) << "POST"
                                << QByteArray("/pc/label/delete") << QByteArray()
                                << QByteArray("id=5");
    }

    void sendsRequests()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        operation();
        const QList<FakeRequest> requests = m_api->Service().Requests();
        // QCOMPARE leaves the slot on a mismatch, so requests[0] is not reached when nothing was
        // sent. It also catches a call that sends a second request.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, method);
        QCOMPARE(requests[0].path, path);
        QCOMPARE(FakeApi::PlainQuery(requests[0]), query);
        QCOMPARE(requests[0].plainBody, body);
    }

    void refusesWithoutRequest_data()
    {
        QTest::addColumn<Operation>("operation");
        Requester *r = Requester::GetInstance();
        static QList<LabelInfo> list;
        static QString error;
        // Adding no entries counts as success, while an edit or delete that lacks a needed field
        // returns false. A failing QVERIFY inside a lambda leaves just the lambda, but the row is
        // still marked as failed.
        QTest::newRow("add nothing") << Operation([r] { QVERIFY(r->AddLabel({}, &list, &error)); });
        QTest::newRow("edit without id")
            << Operation([r] { QVERIFY(!r->EditLabel("", "n", "#fff", &error)); });
        QTest::newRow("edit without name")
            << Operation([r] { QVERIFY(!r->EditLabel("5", "", "#fff", &error)); });
        QTest::newRow("delete without id")
            << Operation([r] { QVERIFY(!r->DeleteLabel("", &error)); });
    }

    void refusesWithoutRequest()
    {
        QFETCH(Operation, operation);
        operation();
        QVERIFY(m_api->Service().Requests().isEmpty());
    }

    // The steps build on one another and on a single fake: the ids come from the add, and the
    // error cases at the end need the earlier delete and the surviving second label.
    void keepsLabelsOnTheService()
    {
        QList<LabelInfo> labels;
        QVERIFY(m_requester->GetLabelList(&labels));
        // Uses contains() so that the order of the list and further labels do not matter.
        QVERIFY(Described(labels).contains(QStringLiteral("工作/#2670FC/1")));
        QVERIFY(Described(labels).contains(QStringLiteral("个人/#FF4B30/1")));

        QList<LabelInfo> added;
        QString error;
        QVERIFY(m_requester->AddLabel(
            {Entry("旅行", "#ff0000"), Entry("a&b", "#00ff00")}, &added, &error));
        // Labels come back in the order of the entries with is_default 0. The exact match also
        // proves there are two, so added[0] may be used below.
        QCOMPARE(Described(added), QStringList({"旅行/#ff0000/0", "a&b/#00ff00/0"}));
        QVERIFY(!added[0].id.isEmpty());

        // The id stays the same while name and colour change, so finding the new name with the new
        // colour shows that both were stored.
        QVERIFY(m_requester->EditLabel(added[0].id, "出差", "#0000ff", &error));
        QCOMPARE(Find("出差").color, QStringLiteral("#0000ff"));
        QList<LabelInfo> found;
        QVERIFY(m_requester->SearchLabel(&found, QStringLiteral("a&")));
        QCOMPARE(Described(found), QStringList({"a&b/#00ff00/0"}));

        QVERIFY(m_requester->DeleteLabel(added[0].id, &error));
        QVERIFY(Find("出差").id.isEmpty());
        // The same id is deleted twice; the second try must fail and fill the error text.
        QVERIFY(!m_requester->DeleteLabel(added[0].id, &error));
        QCOMPARE(error, QStringLiteral("标签不存在"));
        // The label a&b is still there, as just added[0] was deleted. The colour differs from the
        // stored one, so the name alone makes it a duplicate.
        QVERIFY(!m_requester->AddLabel({Entry("a&b", "#000000")}, &added, &error));
        QCOMPARE(error, QStringLiteral("标签已存在"));
    }

    // Each expected list starts with old//0, the label the slot puts in beforehand. It shows that
    // new labels are appended and that a failed call leaves the caller's list as it was.
    void readsListReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("labels");
        // These two names read as default whatever the reply says: 个人 carries is_default 0 and 工作
        // has no such field, yet both end in 1.
        QTest::newRow("default name is default, colour kept")
            << Json("{'state':true,'data':{'list':[{'id':'1','name':'个人',"
                    "'color':'#abc','is_default':0},{'id':'2','name':'工作','color':'#def'}]}}")
            << true << QStringList({"old//0", "个人/#abc/1", "工作/#def/1"});
        // The text '1' gives 0 and the number 1 gives 1.
        QTest::newRow("is_default as text reads 0")
            << Json("{'state':true,'data':{'list':[{'name':'x','is_default':'1'},"
                    "{'name':'y','is_default':1}]}}")
            << true << QStringList({"old//0", "x//0", "y//1"});
        // A reply without a list is a success that adds nothing, unlike state false, which is a
        // failure.
        QTest::newRow("no list") << Json("{'state':true,'data':{}}") << true
                                 << QStringList({"old//0"});
        QTest::newRow("state false")
            << Json("{'state':false,'message':'x'}") << false << QStringList({"old//0"});
        QTest::newRow("not an object") << QByteArray("[]") << false << QStringList({"old//0"});
    }

    void readsListReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QStringList, labels);
        m_api->Answer("GET", "/pc/label/list", reply);
        QList<LabelInfo> list{{"", "old", "", 0}};
        QCOMPARE(m_requester->GetLabelList(&list), result);
        QCOMPARE(Described(list), labels);
    }

    void readsAddReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("error");
        // Here the default name drops its colour, so #abc is gone from 个人//1, whereas the list
        // call keeps it. Other names keep theirs.
        QTest::newRow("default name loses its colour")
            << Json("{'state':true,'data':[{'id':'3','name':'个人','color':'#abc'},"
                    "{'id':'4','name':'n','color':'#123','is_default':0}]}")
            << 200 << true << QStringList({"个人//1", "n/#123/0"}) << "";
        // The add call expects data to be an array. The object form used by list replies yields no
        // labels but still returns true.
        QTest::newRow("data as an object adds nothing")
            << Json("{'state':true,'data':{'list':[{'name':'n'}]}}") << 200 << true << QStringList()
            << "";
        QTest::newRow("state false")
            << Json("{'state':false,'message':'重复'}") << 200 << false << QStringList() << "重复";
        // With status 500 the body holds no message, so the error text comes from the client and
        // not from the reply.
        QTest::newRow("http error")
            << QByteArray("{}") << 500 << false << QStringList() << "网络异常";
    }

    void readsAddReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(QStringList, labels);
        QFETCH(QString, error);
        m_api->Answer("POST", "/pc/label/add_multi", reply, status);
        QList<LabelInfo> list;
        QString text;
        // The entry sent has no bearing on the outcome, since the reply is fixed: the first row
        // sends n and reads back 个人 as well.
        QCOMPARE(m_requester->AddLabel({Entry("n", "#123")}, &list, &text), result);
        QCOMPARE(Described(list), labels);
        QCOMPARE(text, error);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
VYN_TEST_MAIN(TestRequesterLabel)
#include "tst_requesterlabel.moc"
