// An archive's online extraction without a window: against the fake's real
// archive, and the readers of its replies.
#include "client/api/ExtractRequests.h"
#include "client/records/CDirNode.h"
#include "testing/fakeservice/FakeArchive.h"
#include "testing/fakeservice/FakeExtractRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

namespace {
// The readers for the state and the listing report this text; those for progress and cancelling
// report the one below, which announces another try.
const QString kUnreadable = QStringLiteral("解析接收接口失败！");
const QString kUnreadableRetry = QStringLiteral("解析接收接口失败！正在重新尝试！");

// Marks folders (type 0) with a slash so that a name and its kind are compared together. The list
// is sorted, so a test doesn't depend on the order of the listing; Latin names come before Chinese
// ones, as in "other.bin", "图片/", "说明.txt".
QStringList Names(const CDirNode &node)
{
    QStringList names;
    for (const CNode *entry : node.GetChildren())
        names.append(entry->GetName() + (entry->GetType() == 0 ? "/" : ""));
    names.sort();
    return names;
}
} // namespace

// Each test and each data row gets its own FakeApi, so files, extraction tasks and faults don't
// carry over and no test has to clear them.
class TestExtractRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // Moves the fake's preview extraction on by one step. A test decides in this way when progress
    // happens and needs no waiting.
    void Step()
    {
        m_api->Service().Edit([](FakeState &state) {
            FakeExtract::Step(state, FakeApi::kUserId);
            return 0;
        });
    }

    // Reads a folder straight from the fake's state and not through the client, so the result
    // doesn't depend on the code under test.
    QStringList MyNames(qint64 folder)
    {
        QStringList names;
        const QList<FakeEntry> children = m_api->Service().Edit(
            [&](FakeState &state) { return state.Children(FakeApi::kUserId, folder); });
        for (const FakeEntry &child : children)
            names.append(child.name);
        names.sort();
        return names;
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanup() { m_api.reset(); }

    void extractionOnTheService_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        // The ampersand and the space would split or change the value if the password went out
        // unescaped.
        QTest::newRow("with a password") << QStringLiteral("p&w d");
    }

    // Preview, listing, extraction into a folder and its progress, read back
    // from the drive.
    void extractionOnTheService()
    {
        QFETCH(QString, password);
        // "图片" has no entry of its own; the listing has to derive the folder from the path of
        // a.png. The third file is never selected for extraction, so it must be missing from the
        // target.
        const QList<FakeArchive::Entry> entries{{QStringLiteral("图片/a.png"), false, "png"},
                                                {QStringLiteral("说明.txt"), false, "hello"},
                                                {QStringLiteral("other.bin"), false, "other"}};
        const QString pickCode = m_api->PickCode(
            m_api->AddFile(QStringLiteral("资料.zip"),
                           FakeArchive::Write(entries, FakeArchive::Format::Zip, password)));
        const qint64 target = m_api->AddFolder(QStringLiteral("解压到"));

        ExtractRequests::ExtractReply pushed = ExtractRequests::Push(pickCode, password);
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        QCOMPARE(pushed.unzipStatus, 1);
        // The status stays at 1 with progress 50 after the first step and becomes 4 after the
        // second. Only then is the listing fetched.
        Step();
        ExtractRequests::ExtractReply state = ExtractRequests::FetchState(pickCode);
        QVERIFY(state.ok);
        QCOMPARE(state.unzipStatus, 1);
        QCOMPARE(state.progress, 50);
        Step();
        QCOMPARE(ExtractRequests::FetchState(pickCode).unzipStatus, 4);

        CDirNode top;
        const ExtractRequests::ListingReply listing = ExtractRequests::FetchListing(
            ExtractRequests::ListingQuery(pickCode, QString(), QString(), "文件", 999), &top);
        QVERIFY2(listing.ok, qPrintable(listing.error));
        // Here this means that no further page follows, not that the archive is empty.
        QVERIFY(!listing.hasFile);
        QCOMPARE(Names(top), QStringList({"other.bin", "图片/", "说明.txt"}));

        // Folders and files are passed as separate lists, with the path they were chosen from
        // between them.
        const ExtractRequests::ExtractReply started
            = ExtractRequests::StartFiles(ExtractRequests::ExtractBody(
                {"图片"}, "文件", {"说明.txt"}, pickCode, QString::number(target)));
        QVERIFY2(started.ok, qPrintable(started.error));
        QVERIFY(started.extractId != 0);
        int percent = 0;
        // Limited to 200 polls, so a stuck extraction ends in a failed comparison and not in an
        // endless loop. The percentage may stand still between polls but must not fall.
        for (int poll = 0; poll < 200 && percent < 100; ++poll) {
            const ExtractRequests::ExtractReply progress
                = ExtractRequests::FetchProgress(started.extractId);
            QVERIFY(progress.ok);
            QVERIFY(progress.percent >= percent);
            percent = progress.percent;
        }
        QCOMPARE(percent, 100);
        // Selecting the folder and one file brings exactly these two; other.bin stays behind.
        QCOMPARE(MyNames(target), QStringList({"图片", "说明.txt"}));
        // The service answers "not yet" before the cancel takes.
        QList<bool> cancels;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const ExtractRequests::ExtractReply cancel = ExtractRequests::Cancel(started.extractId);
            QVERIFY(cancel.ok);
            cancels.append(cancel.cancelled);
        }
        QCOMPARE(cancels, QList<bool>({false, false, true}));
        // The third cancel removed the task, so a fourth request for the same id is refused with
        // an error.
        const ExtractRequests::ExtractReply unknown = ExtractRequests::Cancel(started.extractId);
        QVERIFY(!unknown.ok);
        QCOMPARE(unknown.error, QStringLiteral("解压任务不存在"));
    }

    // Separates "no answer" from "refused": with status 502 both ok and answered are false, and
    // the text is a network message of the client's own.
    void unanswered()
    {
        m_api->Service().SetFault(
            "GET", "webapi", "/pc/ufile/push_extract", FakeFault::WithStatus(502));
        const ExtractRequests::ExtractReply state = ExtractRequests::FetchState("pc1");
        QVERIFY(!state.ok);
        QVERIFY(!state.answered);
        QCOMPARE(state.error, QStringLiteral("网络异常，请刷新重试"));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // What this holds depends on the request: the unzip status, the extraction id, the
        // percentage, or 1 and 0 for cancelled and not cancelled.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("state")
            << "state"
            << Json("{'state':true,'data':{'extract_status':{'unzip_status':4,'progress':100}}}")
            << true << "" << 4 << 0;
        QTest::newRow("state refused") << "state" << Json("{'state':false,'message':'文件不存在'}")
                                       << false << "文件不存在" << 0 << 0;
        QTest::newRow("state unreadable")
            << "state" << QByteArray("<html>") << false << kUnreadable << 0 << 0;
        QTest::newRow("push") << "push" << Json("{'state':true,'data':{'unzip_status':1}}") << true
                              << "" << 1 << 0;
        QTest::newRow("push refused: a password is wanted")
            << "push" << Json("{'state':false,'message':'请输入密码'}") << false << "请输入密码"
            << 0 << 0;
        QTest::newRow("start") << "start" << Json("{'state':true,'data':{'extract_id':77}}") << true
                               << "" << 77 << 0;
        // The number is kept beside the text, so a caller can recognise this refusal without
        // comparing messages.
        QTest::newRow("start refused keeps its code")
            << "start" << Json("{'state':false,'code':990029,'message':'空间不足'}") << false
            << "空间不足" << 0 << 990029;
        QTest::newRow("progress") << "progress" << Json("{'state':true,'data':{'percent':40}}")
                                  << true << "" << 40 << 0;
        QTest::newRow("progress unreadable: tried again")
            << "progress" << QByteArray("{") << false << kUnreadableRetry << 0 << 0;
        // The key is spelled "cancel_statue" in the replies, and the reader looks it up in that
        // form.
        QTest::newRow("cancelled")
            << "cancel" << Json("{'state':true,'data':{'cancel_statue':true}}") << true << "" << 1
            << 0;
        // A valid answer and no error: ok is true while cancelled stays false, so the caller can
        // ask again.
        QTest::newRow("cancel refused for now")
            << "cancel" << Json("{'state':true,'data':{'cancel_statue':false}}") << true << "" << 0
            << 0;
        // "[]" is valid JSON, but it isn't an object and is treated like unreadable text.
        QTest::newRow("cancel unreadable: tried again")
            << "cancel" << QByteArray("[]") << false << kUnreadableRetry << 0 << 0;
    }

    // Picks the reader by the row's request and maps its field of interest to one number, so all
    // five readers share the same checks.
    void replies()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, value);
        QFETCH(int, code);
        ExtractRequests::ExtractReply parsed;
        int got = 0;
        if (request == QLatin1String("state")) {
            parsed = ExtractRequests::ParseState(reply);
            got = parsed.unzipStatus;
        } else if (request == QLatin1String("push")) {
            parsed = ExtractRequests::ParsePush(reply);
            got = parsed.unzipStatus;
        } else if (request == QLatin1String("start")) {
            parsed = ExtractRequests::ParseStart(reply);
            got = parsed.extractId;
        } else if (request == QLatin1String("progress")) {
            parsed = ExtractRequests::ParseProgress(reply);
            got = parsed.percent;
        } else {
            parsed = ExtractRequests::ParseCancel(reply);
            got = parsed.cancelled ? 1 : 0;
        }
        QCOMPARE(parsed.ok, ok);
        // True even for an unreadable reply, because something did arrive; only a failed exchange
        // leaves it false.
        QVERIFY(parsed.answered);
        QCOMPARE(parsed.error, error);
        QCOMPARE(got, value);
        QCOMPARE(parsed.code, code);
    }

    // More entries follow only when has_file is the text "true". The boolean true counts as the
    // end of the listing.
    void listings_data()
    {
        QTest::addColumn<QByteArray>("hasFile");
        QTest::addColumn<bool>("more");
        QTest::newRow("text true: more follow") << QByteArray("'true'") << true;
        QTest::newRow("boolean true: nothing more") << QByteArray("true") << false;
        QTest::newRow("text false") << QByteArray("'false'") << false;
    }

    void listings()
    {
        QFETCH(QByteArray, hasFile);
        QFETCH(bool, more);
        CDirNode node;
        // The row's value is inserted as it stands, so its own quotes decide whether has_file is a
        // text or a boolean.
        const ExtractRequests::ListingReply listing = ExtractRequests::ParseListing(
            Json("{'state':true,'data':{'next_marker':'m1','has_file':" + hasFile
                 + ",'list':[{'file_name':'d','file_category':0},{'file_name':'a.txt',"
                   "'file_category':1,'size':12,'ico':'txt'}],'paths':[{'file_name':'文件'}]}}"),
            &node);
        QVERIFY(listing.ok);
        QCOMPARE(listing.hasFile, more);
        QCOMPARE(listing.marker, QStringLiteral("m1"));
        // Category 0 becomes a folder and category 1 a file.
        QCOMPARE(Names(node), QStringList({"a.txt", "d/"}));
        QCOMPARE(node.GetPath().first().second, QStringLiteral("文件"));
    }

    void listingRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << Json("{'state':false,'message':'密码错误'}") << "密码错误";
        QTest::newRow("unreadable") << QByteArray("<html>") << kUnreadable;
    }

    void listingRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        CDirNode node;
        const ExtractRequests::ListingReply listing = ExtractRequests::ParseListing(reply, &node);
        QVERIFY(!listing.ok);
        QCOMPARE(listing.error, error);
        // A refused or unreadable listing adds nothing to the node it was given.
        QVERIFY(node.GetChildren().isEmpty());
    }

    // In file_name every separator is escaped, so "a/b&c=d" becomes "a%2Fb%26c%3Dd" and can't
    // start a parameter of its own. In paths the slash stays, while a space becomes %20 and not a
    // plus sign.
    void namesArePercentEncoded()
    {
        QCOMPARE(
            ExtractRequests::ListingQuery("pc9", "3", "a/b&c=d", "文件/x y", 999),
            QStringLiteral("?pick_code=pc9&page_count=999&next_marker=3&file_name=a%2Fb%26c%3Dd"
                           "&paths=%E6%96%87%E4%BB%B6%2Fx%20y"));
    }
};

VYN_TEST_MAIN(TestExtractRequests)
#include "tst_extractrequests.moc"
