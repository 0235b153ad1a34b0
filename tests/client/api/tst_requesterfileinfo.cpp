/*
 * Checks the Requester calls that read or change single entries: details, file records, new
 * folders, directory-tree exports and the supervision check. Tables plant one prepared reply and
 * compare the result, error text and output values; the other tests let the fake service answer
 * from its own entries and compare the exact query or form it received. Nodes are flattened to one
 * line of text, so a row can state a whole expected node in a single column. Output values usually
 * start with a recognisable text or number, which shows whether a failed call left them alone.
 */
#include "client/api/Requester.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QVariantMap>

namespace {
const QByteArray kDetailPath = "/pc/category/get";
const QByteArray kRecordPath = "/pc/ufile/getinfo";

// Receives the six values that GetPropertyInfo writes through pointers. They start at zero and
// empty, so a property never set reads the same as one the node holds as zero.
struct Properties
{
    QString sizeText;
    int folderCount = 0;
    int itemCount = 0;
    int lastOpened = 0;
    int time = 0;
    int playLength = 0;
};

// Takes the base type, since the tests ask for the properties of both file and folder nodes.
Properties PropertiesOf(const CNode &node)
{
    Properties p;
    node.GetPropertyInfo(
        &p.sizeText, &p.folderCount, &p.itemCount, &p.lastOpened, &p.time, &p.playLength);
    return p;
}

// Order of the text: name, pick code, hash, size in bytes, then the size text with folder count,
// item count, last opened, time and play length, and last the private flag. An unfilled node gives
// "|||0|,0,0,0,0,0|0".
QString Described(const CFileNode &node)
{
    const Properties p = PropertiesOf(node);
    return QStringLiteral("%1|%2|%3|%4|%5,%6,%7,%8,%9,%10|%11")
        .arg(node.GetName(), node.GetPickCode(), node.GetSha1())
        .arg(node.GetSize())
        .arg(p.sizeText)
        .arg(p.folderCount)
        .arg(p.itemCount)
        .arg(p.lastOpened)
        .arg(p.time)
        .arg(p.playLength)
        .arg(node.GetPrivate());
}

// Order of the text: id, name, pick code, size, parent id, hash. A node that holds nothing but the
// id 1 gives "1|||0||".
QString Record(const CFileNode &node)
{
    return QStringList({node.GetId(),
                        node.GetName(),
                        node.GetPickCode(),
                        QString::number(node.GetSize()),
                        node.GetParentId(),
                        node.GetSha1()})
        .join(QLatin1Char('|'));
}

// With named set, the name, pick code and hash are filled beforehand, to see whether a reply may
// overwrite them.
CFileNode FileNode(const QString &id, bool named)
{
    CFileNode node;
    node.SetType(1);
    node.SetId(id);
    if (named) {
        node.SetName(QStringLiteral("old"));
        node.SetPickCode(QStringLiteral("oldpc"));
        node.SetSha1(QStringLiteral("OLD"));
    }
    return node;
}
} // namespace

// Needed for the operation column of encodesUnlessTheOperationSaysNot, whose closures are stored
// in QVariant.
Q_DECLARE_METATYPE(std::function<void()>)

class TestRequesterFileInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Shared by all rows and not owned here; only the fake service is replaced between them.
    Requester *m_requester = Requester::GetInstance();

    // Replaces all the extra fields of the entry and doesn't merge them. The id must belong to an
    // existing entry, because the result of Entry is used unchecked.
    void SetFields(qint64 id, const QVariantMap &fields)
    {
        m_api->Service().Edit([&](FakeState &state) { state.Entry(id)->fields = fields; });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // Ends the old service before init builds the next, so two are never alive together.
    void cleanup() { m_api.reset(); }

    // An error of "before" means the call didn't touch the text, as on success. A reply is
    // accepted when it has a name or a pick code; the root needs neither.
    void readsDetails_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("node");
        const QString untouched = QStringLiteral("|||0|,0,0,0,0,0|0");
        // The byte size comes from og_size, while size is kept only as display text. Counts, ptime
        // and is_private arrive as text, open_time and play_long as numbers.
        QTest::newRow("fills an unnamed file")
            << "5" << false
            << Json("{'file_name':'a.mkv','pick_code':'pc5','sha1':'AB','size':'1.5 MB',"
                    "'folder_count':'2','count':'9','open_time':12,'ptime':'1700000000',"
                    "'play_long':3600,'og_size':'1572864','is_private':'1'}")
            << 200 << 1 << "before"
            << "a.mkv|pc5|AB|1572864|1.5 MB,2,9,12,1700000000,3600|1";
        QTest::newRow("2^40 bytes")
            << "5" << false << Json("{'pick_code':'p','og_size':'1099511627776'}") << 200 << 1
            << "before"
            << "|p||1099511627776|,0,0,0,0,0|0";
        // The value is 2^53 + 1. Read through a double it would become 9007199254740992, so the
        // text has to be parsed as a whole number.
        QTest::newRow("beyond a double's precision")
            << "5" << false << Json("{'pick_code':'p','og_size':'9007199254740993'}") << 200 << 1
            << "before"
            << "|p||9007199254740993|,0,0,0,0,0|0";
        // Every property here has the other JSON type, number for text or text for number. Each
        // reads as zero or empty, yet the call succeeds because the name is there.
        QTest::newRow("wrong types read 0")
            << "5" << false
            << Json("{'file_name':'f','size':5,'folder_count':2,'count':3,'open_time':'12',"
                    "'ptime':1700000000,'play_long':'9','og_size':5,'is_private':1}")
            << 200 << 1 << "before"
            << "f|||0|,0,0,0,0,0|0";
        // Name, pick code and hash are filled only where they were empty. Size and the private
        // flag are taken from the reply all the same.
        QTest::newRow("named node keeps name, pick code and hash")
            << "5" << true
            << Json("{'file_name':'new','pick_code':'np','sha1':'NEW','og_size':'7','is_private':'"
                    "1'}")
            << 200 << 1 << "before"
            << "old|oldpc|OLD|7|,0,0,0,0,0|1";
        // The root, given as "0" or as an empty id, succeeds without a name or pick code, but
        // nothing is stored: even the count of 3 leaves the node untouched. The same reply for
        // folder 7 is a parse error.
        QTest::newRow("root without name or pick code")
            << "0" << false << Json("{'count':'3'}") << 200 << 1 << "before" << untouched;
        QTest::newRow("empty id is the root")
            << "" << false << Json("{}") << 200 << 1 << "before" << untouched;
        QTest::newRow("folder without name or pick code")
            << "7" << false << Json("{'count':'3'}") << 200 << -1 << "解析错误" << untouched;
        QTest::newRow("not json") << "7" << false << QByteArray("<html>") << 200 << -1 << "解析错误"
                                  << untouched;
        // The status decides before the body does. A readable reply with 500 gives the network
        // message, not the one for parsing, and its name isn't used.
        QTest::newRow("service error") << "7" << false << Json("{'file_name':'x'}") << 500 << -1
                                       << "网络异常，请稍后再试" << untouched;
    }

    void readsDetails()
    {
        QFETCH(QString, id);
        QFETCH(bool, named);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, error);
        QFETCH(QString, node);
        // The reply has to be planted before the call, and for exactly this method and path.
        m_api->Answer("GET", kDetailPath, reply, status);
        CFileNode file = FileNode(id, named);
        QString text = QStringLiteral("before");
        QCOMPARE(m_requester->GetDetailInfor(&file, &text), result);
        QCOMPARE(text, error);
        QCOMPARE(Described(file), node);
    }

    // The folder holds one subfolder and one file, so it counts one folder and two items, and its
    // size is the file's 10 bytes. The name contains & and Chinese text to show that both survive
    // the reply.
    void detailsFromService()
    {
        const qint64 folder = m_api->AddFolder(QStringLiteral("电影 & 音乐"));
        m_api->AddFolder(QStringLiteral("sub"), folder);
        m_api->AddFile(QStringLiteral("a.txt"), QByteArray(10, 'a'), folder);
        CDirNode node;
        node.SetId(QString::number(folder));
        QString error;
        QCOMPARE(m_requester->GetDetailInfor(&node, &error), 1);
        QCOMPARE(FakeApi::PlainQuery(m_api->LastRequest()),
                 QStringLiteral("cid=%1").arg(folder).toLatin1());
        QCOMPARE(node.GetName(), QStringLiteral("电影 & 音乐"));
        QCOMPARE(node.GetPickCode(), QStringLiteral("pc%1").arg(folder));
        QCOMPARE(PropertiesOf(node).folderCount, 1);
        QCOMPARE(PropertiesOf(node).itemCount, 2);
        QCOMPARE(node.GetSize(), 10);
    }

    // Both calls return -1 without sending and leave the error text as it was, so a caller can't
    // count on finding a message there.
    void detailsNeedALogin()
    {
        FakeApi::SignOutClient();
        CDirNode node;
        node.SetId(QStringLiteral("5"));
        QString error = QStringLiteral("before");
        QCOMPARE(m_requester->GetDetailInfor(&node, &error), -1);
        QCOMPARE(m_requester->GetFileInfo("5", "", &node, &error), -1);
        QCOMPARE(error, QStringLiteral("before"));
        QVERIFY(m_api->Service().Requests().isEmpty());
    }

    // The result is 1 in every row, even for an unreadable reply, so success has to be judged by
    // the error text and the node. State must be the number 1; true isn't accepted.
    void readsFileRecords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("node");
        const QString filled = QStringLiteral("9|b.zip|pcb|1099511627777|3|CD");
        const QByteArray data = "'data':{'aid':'1','fid':'9','fn':'b.zip','pc':'pcb',"
                                "'fs':'1099511627777','pid':'3','sha1':'CD'}";
        QTest::newRow("state 1") << Json("{'state':1," + data + "}") << "" << filled;
        // With aid 2 the text says that the file was deleted, but the record is still filled in.
        // Callers get both and have to look at the text.
        QTest::newRow("deleted file is filled all the same")
            << Json(QByteArray("{'state':1," + data + "}").replace("'aid':'1'", "'aid':'2'"))
            << "文件被删除" << filled;
        QTest::newRow("state true is no success")
            << Json("{'state':true,'message':'请求错误'," + data + "}") << "请求错误"
            << "1|||0||";
        QTest::newRow("missing state") << Json("{'message':'x'}") << "x"
                                       << "1|||0||";
        QTest::newRow("not json") << QByteArray("<html>") << ""
                                  << "1|||0||";
    }

    void readsFileRecords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(QString, node);
        m_api->Answer("GET", kRecordPath, reply);
        CFileNode file = FileNode("1", false);
        QString text;
        QCOMPARE(m_requester->GetFileInfo("1", "", &file, &text), 1);
        QCOMPARE(text, error);
        QCOMPARE(Record(file), node);
    }

    // Without a file id the pick code is sent, escaped as a%20b%26c. With both, only the id is
    // sent, so the wrong pick code "other" does no harm. The hash is the SHA-1 of "abc" in
    // capitals.
    void findsFileRecordsOnService()
    {
        const qint64 folder = m_api->AddFolder("f");
        const qint64 id = m_api->AddFile("c.txt", "abc", folder);
        SetFields(id, {{"pick_code", "a b&c"}});
        CFileNode file;
        file.SetType(1);
        QString error;
        QCOMPARE(m_requester->GetFileInfo("", "a b&c", &file, &error), 1);
        QCOMPARE(FakeApi::PlainQuery(m_api->LastRequest()), QByteArray("pick_code=a%20b%26c"));
        QCOMPARE(Record(file),
                 QStringLiteral("%1|c.txt|a b&c|3|%2|A9993E364706816ABA3E25717850C26C9CD0D89D")
                     .arg(id)
                     .arg(folder));
        QCOMPARE(m_requester->GetFileInfo(QString::number(id), "other", &file, &error), 1);
        QCOMPARE(FakeApi::PlainQuery(m_api->LastRequest()),
                 QStringLiteral("file_id=%1").arg(id).toLatin1());
        QVERIFY(error.isEmpty());
    }

    // A folder counts as made only when the reply holds a non-empty cid as text and errCode is
    // absent or 0. In all other cases the result is -1 and the caller's cid keeps its old value.
    void createsFoldersOnlyWithAnId_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cid");
        QTest::newRow("cid without errCode") << Json("{'cid':'123'}") << 200 << 1 << "123";
        QTest::newRow("errCode 0") << Json("{'errCode':0,'cid':'77'}") << 200 << 1 << "77";
        QTest::newRow("error reply without errCode")
            << Json("{'state':false,'error':'x'}") << 200 << -1 << "old";
        QTest::newRow("errCode set") << Json("{'errCode':20004,'cid':'5'}") << 200 << -1 << "old";
        QTest::newRow("empty cid") << Json("{'errCode':0,'cid':''}") << 200 << -1 << "old";
        QTest::newRow("cid as a number") << Json("{'errCode':0,'cid':123}") << 200 << -1 << "old";
        QTest::newRow("not json") << QByteArray("<html>") << 200 << -1 << "old";
        QTest::newRow("service error") << Json("{'cid':'1'}") << 500 << -1 << "old";
    }

    void createsFoldersOnlyWithAnId()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, cid);
        m_api->Answer("POST", "/pc/ufile/add_path", reply, status);
        QString out = QStringLiteral("old");
        QCOMPARE(m_requester->CreateFolder("10001", "0", "a", &out), result);
        QCOMPARE(out, cid);
    }

    // One path can make several levels: "a b/c&d" makes "a b" with "c&d" in it, and the id
    // returned is that of the last. The slash is escaped along with the rest, as the whole path is
    // one form value.
    void createsFolderPathsOnService()
    {
        const QString user = QString::number(FakeApi::kUserId);
        QString cid;
        QCOMPARE(m_requester->CreateFolder(user, "0", "a b/c&d", &cid), 1);
        QCOMPARE(m_api->LastRequest().plainBody,
                 QByteArray("user_id=10001&parent_id=0&path=a%20b%2Fc%26d"));
        // Edit returns a copy of the entry, so it can be read after the state is let go.
        const FakeEntry made = m_api->Service().Edit(
            [&](FakeState &state) { return *state.Entry(cid.toLongLong()); });
        QCOMPARE(made.name, QStringLiteral("c&d"));
        QVERIFY(made.folder);
        QString again;
        // Asking for the same path again returns the existing folder's id and makes no second one.
        QCOMPARE(m_requester->CreateFolder(user, "0", "a b/c&d", &again), 1);
        QCOMPARE(again, cid);
        // An unknown parent and a user other than the signed-in one are both refused, and the id
        // from the call before must still be there.
        QCOMPARE(m_requester->CreateFolder(user, "99999", "x", &again), -1);
        QCOMPARE(m_requester->CreateFolder("1", "0", "x", &again), -1);
        QCOMPARE(again, cid);
    }

    // An export takes two steps: start the job, then ask for its result until it is ready. The ids
    // travel as one value, joined by an escaped comma.
    void exportsDirectoryTrees()
    {
        const qint64 a = m_api->AddFolder("A");
        m_api->AddFile("in-a.txt", "1", a);
        const qint64 b = m_api->AddFolder("B");
        int exportId = 0;
        QString error;
        QVERIFY(m_requester->ExportDir(
            {QString::number(a), QString::number(b)}, "U_1_0", &exportId, &error));
        QCOMPARE(m_api->LastRequest().plainBody,
                 "file_ids=" + QByteArray::number(a) + "%2C" + QByteArray::number(b)
                     + "&target=U_1_0");
        QString fileId, fileName, pickCode;
        // The first question comes too early. False with an empty error means the job is still
        // running; false with a text, as for the unknown job at the end, means that it failed.
        QVERIFY(!m_requester->GetExportDirResult(exportId, &error, &fileId, &fileName, &pickCode));
        QCOMPARE(FakeApi::PlainQuery(m_api->LastRequest()),
                 QStringLiteral("export_id=%1").arg(exportId).toLatin1());
        QVERIFY(error.isEmpty());
        QVERIFY(pickCode.isEmpty());
        QVERIFY(m_requester->GetExportDirResult(exportId, &error, &fileId, &fileName, &pickCode));
        QCOMPARE(fileName, QStringLiteral("目录树_%1.txt").arg(exportId));
        // The result is an ordinary file on the drive. Its content lists the chosen folders in the
        // order given, with entries inside them indented by two blanks.
        const QByteArray tree = m_api->Service().Edit(
            [&](FakeState &state) { return state.Entry(fileId.toLongLong())->content; });
        QCOMPARE(tree, QByteArray("A\n  in-a.txt\nB\n"));
        QVERIFY(!pickCode.isEmpty());
        QVERIFY(
            !m_requester->GetExportDirResult(exportId + 1, &error, &fileId, &fileName, &pickCode));
        QCOMPARE(error, QStringLiteral("导出任务不存在"));
    }

    // Only an id inside an object called data starts an export. An array in its place fails
    // without a text, because the reply names no error, and the id stays at the -1 it was given.
    void readsExportReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("exportId");
        QTest::addColumn<QString>("error");
        QTest::newRow("started") << Json("{'state':true,'data':{'export_id':42}}") << 200 << true
                                 << 42 << "";
        QTest::newRow("data an array")
            << Json("{'state':true,'data':[{'export_id':42}]}") << 200 << false << -1 << "";
        QTest::newRow("refused") << Json("{'state':false,'error':'太多'}") << 200 << false << -1
                                 << "太多";
        QTest::newRow("not an object") << QByteArray("[]") << 200 << false << -1 << "";
        QTest::newRow("service error")
            << Json("{'state':true}") << 500 << false << -1 << "网络异常";
    }

    void readsExportReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(int, exportId);
        QFETCH(QString, error);
        m_api->Answer("POST", "/pc/2.0/ufile/export_dir", reply, status);
        int id = -1;
        QString text;
        QCOMPARE(m_requester->ExportDir({"1"}, "U_1_0", &id, &text), result);
        QCOMPARE(id, exportId);
        QCOMPARE(text, error);
    }

    // True means that the file is blocked. Of the codes here only 0 and 430004 let it pass; a
    // negative code blocks too. The caller gets the code each time, which it needs to tell 430004
    // from 0.
    void checksSupervision_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("no review") << 0 << false;
        QTest::newRow("430004 is left to the caller") << 430004 << false;
        QTest::newRow("blocked") << 430003 << true;
        QTest::newRow("negative code") << -1 << true;
    }

    void checksSupervision()
    {
        QFETCH(int, code);
        QFETCH(bool, blocked);
        const qint64 id = m_api->AddFile("p.jpg", "x");
        // The pick code is replaced by one containing &, so the exact form compared below also
        // proves the escaping.
        SetFields(id,
                  {{"pick_code", "pick&1"},
                   {"supervision",
                    QVariantMap{{"code", code},
                                {"msg", "违规"},
                                {"appeal_unique_ids", "a1,a2"},
                                {"label", "L"}}}});
        // No row uses 7, so a code that was never written can't pass for the expected one.
        int outCode = 7;
        QString message, appealIds, label;
        QCOMPARE(m_requester->CheckSupervision("pick&1", &outCode, &message, &appealIds, &label),
                 blocked);
        QCOMPARE(m_api->LastRequest().plainBody,
                 QByteArray("module=10&pickcode=pick%261&preview_type=pic"));
        QCOMPARE(outCode, code);
        QCOMPARE(message + '|' + appealIds + '|' + label, QStringLiteral("违规|a1,a2|L"));
    }

    // Each row runs one operation for the sake of its request alone; results are ignored, and an
    // operation may fail as long as it sends.
    void encodesUnlessTheOperationSaysNot_data()
    {
        QTest::addColumn<std::function<void()>>("operation");
        QTest::addColumn<bool>("encoded");
        Requester *r = Requester::GetInstance();
        // Static because the closures run after the data function has returned. As locals captured
        // by reference, these targets would be gone by then.
        static CFileNode node;
        static QString text;
        static int number = 0;
        node.SetId(QStringLiteral("1"));
        QTest::newRow("details") << std::function<void()>([r] { r->GetDetailInfor(&node, &text); })
                                 << false;
        QTest::newRow("file record")
            << std::function<void()>([r] { r->GetFileInfo("1", "", &node, &text); }) << false;
        QTest::newRow("folder path")
            << std::function<void()>([r] { r->CreateFolder("10001", "0", "a", &text); }) << true;
        QTest::newRow("export") << std::function<void()>([r] {
            r->GetExportDirResult(1, &text, &text, &text, &text);
        }) << true;
        QTest::newRow("supervision") << std::function<void()>([r] {
            r->CheckSupervision("p", &number, &text, &text, &text);
        }) << true;
    }

    void encodesUnlessTheOperationSaysNot()
    {
        QFETCH(std::function<void()>, operation);
        QFETCH(bool, encoded);
        operation();
        QCOMPARE(m_api->LastRequest().encoded, encoded);
    }

    // An empty pick code is answered with "not blocked" before anything is sent, and the code
    // keeps its 7. A caller must not read that false as a completed check.
    void supervisionNeedsAPickCode()
    {
        int code = 7;
        QString message;
        QVERIFY(!m_requester->CheckSupervision("", &code, &message, &message, &message));
        QCOMPARE(code, 7);
        QVERIFY(m_api->Service().Requests().isEmpty());
    }
};

VYN_TEST_MAIN(TestRequesterFileInfo)
#include "tst_requesterfileinfo.moc"
