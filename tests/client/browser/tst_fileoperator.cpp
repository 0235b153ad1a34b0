/*
 * Drives FileOperator against a fake service and checks it from three sides: the exact request it
 * sends, the effect on the service's state, and the reading of replies passed straight to its
 * static parsers. Every test gets a fresh FakeApi from init(), but the operator is a singleton and
 * the request time-out is shared by the process, so cleanup() puts the time-out back. Many data
 * rows carry the call itself as an Operation, which the test function runs before it inspects the
 * recorded requests. Effects are mostly read by loading the folder again through the client's own
 * loader.
 */
#include "client/api/CRequestHttps.h"
#include "client/browser/CFileSystemThread.h"
#include "client/browser/FileOperator.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {
using Operation = std::function<void()>;
const QString kUser = QString::number(FakeApi::kUserId);

// Names of a folder's listing as the client loads it, or of the recycle bin.
QStringList Listed(const QString &cid)
{
    CDirNode page;
    page.SetId(cid);
    FileListRequest request;
    request.cid = cid;
    // LoaderFor() picks the loader by folder id, which is how one helper can list both ordinary
    // folders and the recycle bin. Anything but 1 is a failure and gives a marker name, so a
    // failed load is not mistaken for an empty folder.
    if (CFileSystemThread::LoaderFor(cid)(request, &page) != 1)
        return {QStringLiteral("<failed>")};
    QStringList names;
    for (const CNode *child : page.GetChildren())
        names.append(child->GetName());
    // Sorted so that expected lists do not depend on the service's order. Plain letters sort
    // before Chinese ones, so a.txt comes before 里面.
    names.sort();
    return names;
}

// Ids from 1 up to and including count, so Ids(1001) is one more than a single delete accepts.
QStringList Ids(int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids.append(QString::number(i));
    return ids;
}
} // namespace

// Lets a std::function be stored in a QVariant, which QTest::addColumn and QFETCH need to pass the
// calls from the data rows to the tests.
Q_DECLARE_METATYPE(Operation)

class TestFileOperator : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // The one shared instance, not owned here. It outlives each test's fake service, so anything
    // it remembers carries over from test to test.
    FileOperator *m_operator = FileOperator::GetInstance();
    QString m_error;

    QString Id(qint64 id) const { return QString::number(id); }

    // Reads one field of an entry. A missing entry yields "<gone>", while an entry without that
    // field yields an invalid QVariant, so the two cases can be told apart. The value is returned
    // as a copy, and no pointer into the service's state leaves the callback.
    QVariant EntryField(qint64 id, const QString &field)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            const FakeEntry *entry = state.Entry(id);
            return entry ? entry->fields.value(field) : QVariant(QStringLiteral("<gone>"));
        });
    }

    // Keeps the stored order, which matters to changesLabels: a replaced label must take the place
    // of the old one.
    QList<qint64> Labels(qint64 id)
    {
        QList<qint64> labels;
        for (const QVariant &label : EntryField(id, QStringLiteral("labels")).toList())
            labels.append(label.toLongLong());
        return labels;
    }

    // Gives the fake account a security key. Until this is called the account has none, and
    // keyCheckWithoutKeyOnTheAccount depends on that.
    void SetSecurityKey(const QString &key)
    {
        m_api->Service().Edit(
            [&](FakeState &state) { state.Record(FakeApi::kUserId).securityKey = key; });
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        m_error.clear();
    }

    void cleanup()
    {
        m_api.reset();
        // Qt Test runs cleanup() after a failed test too, so a time-out of 300 set for a hanging
        // service does not spill over into the next test.
        CRequestHttps::SetTimeoutMs(30000);
    }

    void sendsBodies_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("sent");
        FileOperator *f = FileOperator::GetInstance();
        // The lambdas run only after this function has returned, so what they write to must be
        // static. Being static, error and node also need no capture.
        static QString error;
        static CFileNode node;
        QTest::newRow("copy: the ids as given")
            << Operation([f] { f->Copy("11,12,", "5", "", &error); }) << "POST"
            << QByteArray("/pc/ufile/copy") << QByteArray("fid=11%2C12%2C&pid=5");
        // The arguments are ids, target, source, while the body names the source first: "7" ends
        // up in to_cid and "5" in cid.
        QTest::newRow("move") << Operation([f] { f->Move("11,12", "7", "5", &error); }) << "POST"
                              << QByteArray("/pc/ufile/move")
                              << QByteArray("user_id=10001&aid=1&cid=5&ids=11%2C12&to_aid=1"
                                            "&to_cid=7&cp=0");
        // A blank becomes %20 and not a plus sign, and the & in the name becomes %26. Left as it
        // is, it would end the file_name value early.
        QTest::newRow("rename: blank, Chinese and &")
            << Operation([f] { f->Rename("11", QStringLiteral("新 文件&.txt"), &error); }) << "POST"
            << QByteArray("/pc/ufile/update")
            << QByteArray("file_id=11&file_name=%E6%96%B0%20%E6%96%87%E4%BB%B6%26.txt");
        QTest::newRow("new folder")
            << Operation([f] { f->CreateFolder("0", QStringLiteral("资料 a"), &node, &error); })
            << "POST" << QByteArray("/pc/folder/update")
            << QByteArray("user_id=10001&aid=1&pid=0&name=%E8%B5%84%E6%96%99%20a");
        QTest::newRow("delete, text form keeps its trailing comma")
            << Operation([f] { f->DeleteFiles(QStringLiteral("11,12,"), &error); }) << "POST"
            << QByteArray("/pc/rb/delete") << QByteArray("user_id=10001&file_ids=11%2C12%2C");
        QTest::newRow("delete, list form comma-joined") << Operation([f] {
            f->DeleteFiles(QStringList{"11", "12"}, &error);
        }) << "POST" << QByteArray("/pc/rb/delete") << QByteArray("user_id=10001&file_ids=11%2C12");
        // Here every id is followed by a comma, the last one too, unlike the list form of
        // DeleteFiles, which puts commas only between ids.
        QTest::newRow("delete for good, comma-terminated")
            << Operation([f] {
                   f->DeleteForever({"11", "12"}, &error);
               })
            << "POST" << QByteArray("/pc/rb/secret_del")
            << QByteArray("user_id=10001&tid=11%2C12%2C");
        QTest::newRow("restore, comma-terminated")
            << Operation([f] { f->RevertFiles({"11"}, &error); }) << "POST"
            << QByteArray("/pc/rb/revert") << QByteArray("user_id=10001&tid=11%2C");
        // Actions 1, 2 and 3 mean reset, replace and remove. Any other number, such as 7 here, is
        // sent as add. The doubled & before action is part of the expected bytes in all the label
        // rows.
        QTest::newRow("labels, unknown action adds")
            << Operation([f] {
                   f->BatchLabel(7, {"11", "12"}, {"3", "4"}, &error);
               })
            << "POST" << QByteArray("/pc/ufile/batch_label")
            << QByteArray("file_ids=11%2C12&file_label=3%2C4&&action=add");
        QTest::newRow("labels, reset")
            << Operation([f] { f->BatchLabel(1, {"11"}, {"3"}, &error); }) << "POST"
            << QByteArray("/pc/ufile/batch_label")
            << QByteArray("file_ids=11&file_label=3&&action=reset");
        QTest::newRow("labels, remove")
            << Operation([f] { f->BatchLabel(3, {"11"}, {"3"}, &error); }) << "POST"
            << QByteArray("/pc/ufile/batch_label")
            << QByteArray("file_ids=11&file_label=3&&action=remove");
        // The first label goes into the brackets of the key and the second becomes the value, so 3
        // is replaced by 4. The third label, 5, is not sent at all.
        QTest::newRow("labels, replace the first by the second")
            << Operation([f] {
                   f->BatchLabel(2, {"11", "12"}, {"3", "4", "5"}, &error);
               })
            << "POST" << QByteArray("/pc/ufile/batch_label")
            << QByteArray("file_ids=11%2C12&file_label[3]=4&&action=replace");
        QTest::newRow("star") << Operation([f] {
            f->StarFiles({"11", "12"}, "5", 1);
        }) << "POST" << QByteArray("/pc/ufile/star")
                              << QByteArray("user_id=10001&aid=1&cid=5&ids=11%2C12%2C&star=1");
        QTest::newRow("unstar") << Operation([f] { f->StarFiles({"11"}, "0", 0); }) << "POST"
                                << QByteArray("/pc/ufile/star")
                                << QByteArray("user_id=10001&aid=1&cid=0&ids=11%2C&star=0");
        QTest::newRow("hide") << Operation([f] { f->HideFiles({"11"}, true, &error); }) << "POST"
                              << QByteArray("/pc/ufile/hiddenfiles")
                              << QByteArray("user_id=10001&fid=11%2C&hidden=1");
        QTest::newRow("unhide") << Operation([f] {
            f->HideFiles({"11", "12"}, false, &error);
        }) << "POST" << QByteArray("/pc/ufile/hiddenfiles")
                                << QByteArray("user_id=10001&fid=11%2C12%2C&hidden=0");
        // The number runs opposite to the show parameter: 1 switches the display of hidden items
        // off and sends show=0, while 0 switches it on and sends show=1 together with safe_pwd.
        QTest::newRow("hidden switch off, in the query")
            << Operation([f] { f->SwitchHidden(QString(), 1, &error); }) << "GET"
            << QByteArray("/pc/ufile/hiddenswitch") << QByteArray("user_id=10001&show=0");
        QTest::newRow("hidden switch on without a key")
            << Operation([f] { f->SwitchHidden(QString(), 0, &error); }) << "GET"
            << QByteArray("/pc/ufile/hiddenswitch") << QByteArray("user_id=10001&show=1&safe_pwd=");
    }

    void sendsBodies()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, sent);
        operation();
        const QList<FakeRequest> requests = m_api->Service().Requests();
        // Exactly one request, so an operation that sent a second one, or repeated itself, fails
        // even if the first was right.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, method);
        QCOMPARE(requests[0].path, path);
        // A GET carries its parameters in the query and a POST in the body, so the expected text
        // is compared with whichever applies.
        QCOMPARE(method == "GET" ? FakeApi::PlainQuery(requests[0]) : requests[0].plainBody, sent);
        // The encoded flag is required of the copy, move, rename, folder, recycle bin and label
        // requests. For the star and hidden ones nothing is asserted about it.
        if (method == "POST" && !path.contains("star") && !path.contains("hidden"))
            QVERIFY(requests[0].encoded);
        // Without a type Qt guesses one and warns on the terminal.
        if (method == "POST") {
            QCOMPARE(requests[0].Header("Content-Type"),
                     QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
        }
    }

    void limitsDeletes_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("sent");
        FileOperator *f = FileOperator::GetInstance();
        static QString error;
        // The comma after the last id must not count as a further item: 1000 ids with a trailing
        // comma are still within the limit and are sent.
        QTest::newRow("text, 1000 and a trailing comma")
            << Operation([f] { f->DeleteFiles(Ids(1000).join(',') + ',', &error); }) << true;
        // A failing QVERIFY in a lambda returns from the lambda only. The failure is recorded all
        // the same, and limitsDeletes() goes on to its request checks.
        QTest::newRow("text, 1001")
            << Operation([f] { QVERIFY(!f->DeleteFiles(Ids(1001).join(','), &error)); }) << false;
        QTest::newRow("list, 1000")
            << Operation([f] { f->DeleteFiles(Ids(1000), &error); }) << true;
        QTest::newRow("list, 1001")
            << Operation([f] { QVERIFY(!f->DeleteFiles(Ids(1001), &error)); }) << false;
        // An empty list counts as success without a request. DeleteForever differs: there an empty
        // list is sent and empties the bin.
        QTest::newRow("empty list: done, nothing sent")
            << Operation([f] { QVERIFY(f->DeleteFiles(QStringList(), &error)); }) << false;
        QTest::newRow("empty restore: done, nothing sent")
            << Operation([f] { QVERIFY(f->RevertFiles(QStringList(), &error)); }) << false;
    }

    void limitsDeletes()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, sent);
        operation();
        QCOMPARE(m_api->RequestsTo("POST", "/pc/rb/delete").size() == 1, sent);
        // The path above is that of deletes only, so the empty restore needs this wider check that
        // no request of any kind went out.
        if (!sent)
            QCOMPARE(m_api->Service().Requests().size(), 0);
    }

    void refusesTooManyWithItsText()
    {
        QVERIFY(!m_operator->DeleteFiles(Ids(1001), &m_error));
        QCOMPARE(m_error, QStringLiteral("删除文件(夹)个数不能超过1000!"));
        m_error.clear();
        // Replacing takes a pair, the old label and the new one. With a single label the call
        // returns 0 and sets its text without asking the service.
        QCOMPARE(m_operator->BatchLabel(2, {"11"}, {"3"}, &m_error), 0);
        QCOMPARE(m_error, QStringLiteral("参数错误"));
        QVERIFY(m_api->Service().Requests().isEmpty());
    }

    void copiesMovesAndRenames()
    {
        const qint64 from = m_api->AddFolder(QStringLiteral("来源"));
        const qint64 to = m_api->AddFolder(QStringLiteral("目标"));
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a", from);
        const qint64 inner = m_api->AddFolder(QStringLiteral("里面"), from);
        m_api->AddFile(QStringLiteral("b.txt"), "b", inner);

        QVERIFY(m_operator->Copy(Id(inner) + ',', Id(to), QString(), &m_error));
        QCOMPARE(Listed(Id(to)), QStringList({"里面"}));
        // The source folder comes last in the arguments. Both folders are listed afterwards, since
        // a move that left the file behind would look right in the target alone.
        QVERIFY(m_operator->Move(Id(file), Id(to), Id(from), &m_error));
        QCOMPARE(Listed(Id(to)), QStringList({"a.txt", "里面"}));
        QCOMPARE(Listed(Id(from)), QStringList({"里面"}));
        QVERIFY(m_operator->Rename(Id(file), QStringLiteral("新 名&.txt"), &m_error));
        QCOMPARE(Listed(Id(to)), QStringList({"新 名&.txt", "里面"}));

        // inner lies inside from, so this move would put a folder below its own child. It must
        // fail and hand over the reason.
        QVERIFY(!m_operator->Move(Id(from), Id(inner), QStringLiteral("0"), &m_error));
        QCOMPARE(m_error, QStringLiteral("不能移动到自身或其子目录"));
    }

    void createsFolder()
    {
        CDirNode node;
        // A name set beforehand shows that success really overwrites the node's fields.
        node.SetName(QStringLiteral("untouched"));
        QVERIFY(m_operator->CreateFolder(
            QStringLiteral("0"), QStringLiteral("资料 a"), &node, &m_error));
        QCOMPARE(node.GetName(), QStringLiteral("资料 a"));
        QCOMPARE(node.GetParentId(), QStringLiteral("0"));
        QCOMPARE(node.GetType(), 0);
        QVERIFY(!node.GetId().isEmpty());
        QVERIFY(!node.GetPickCode().isEmpty());
        QVERIFY(Listed(QStringLiteral("0")).contains(QStringLiteral("资料 a")));

        // A refused creation must leave the caller's node alone, so its id is still empty after
        // the call.
        CDirNode again;
        QVERIFY(!m_operator->CreateFolder(
            QStringLiteral("0"), QStringLiteral("资料 a"), &again, &m_error));
        QCOMPARE(m_error, QStringLiteral("该目录名称已存在"));
        QVERIFY(again.GetId().isEmpty());
    }

    void deletesRestoresAndEmptiesTheBin()
    {
        const qint64 folder = m_api->AddFolder(QStringLiteral("文档"));
        const qint64 a = m_api->AddFile(QStringLiteral("a.txt"), "a", folder);
        const qint64 b = m_api->AddFile(QStringLiteral("b.txt"), "b", folder);
        QVERIFY(m_operator->DeleteFiles(Id(a) + ',' + Id(b) + ',', &m_error));
        QCOMPARE(Listed(Id(folder)), QStringList());
        QCOMPARE(Listed(RecycleFolderId), QStringList({"a.txt", "b.txt"}));
        const QList<FakeRecycled> bin = m_api->Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).recycleBin; });
        QCOMPARE(bin.size(), 2);
        // The bin remembers the folder an entry came from, and the restore below brings a.txt back
        // to that folder.
        QCOMPARE(bin[0].formerParentId, folder);
        QVERIFY(bin[0].deletedAt > 0);

        QVERIFY(m_operator->RevertFiles({Id(a)}, &m_error));
        QCOMPARE(Listed(Id(folder)), QStringList({"a.txt"}));
        QCOMPARE(Listed(RecycleFolderId), QStringList({"b.txt"}));

        QVERIFY(m_operator->DeleteForever({Id(b)}, &m_error));
        QCOMPARE(Listed(RecycleFolderId), QStringList());
        // The field name does not matter here. Only an entry that no longer exists gives "<gone>",
        // so this proves that the file was removed and not just unlisted.
        QCOMPARE(EntryField(b, "x").toString(), QStringLiteral("<gone>"));

        QVERIFY(m_operator->DeleteFiles(QStringList{Id(a)}, &m_error));
        // An empty list is not a no-op here: the request goes out with an empty tid and clears the
        // whole bin. A caller whose selection might be empty must check that first, or every
        // deleted item is lost.
        QVERIFY(m_operator->DeleteForever({}, &m_error));
        QCOMPARE(m_api->LastRequest().plainBody, QByteArray("user_id=10001&tid="));
        QCOMPARE(Listed(RecycleFolderId), QStringList());
    }

    void restoreReportsTheRefusedItem()
    {
        const qint64 a = m_api->AddFile(QStringLiteral("a.txt"), "a");
        const qint64 b = m_api->AddFile(QStringLiteral("b.txt"), "b");
        QVERIFY(m_operator->DeleteFiles(QStringList{Id(a), Id(b)}, &m_error));
        // This field makes the fake service refuse to restore b, while a stays restorable.
        m_api->Service().Edit([&](FakeState &state) {
            state.Entry(b)->fields.insert(QStringLiteral("revert_error"),
                                          QStringLiteral("空间不足"));
        });
        // The call reports failure as soon as one item is refused, yet nothing is rolled back:
        // a.txt is back in its folder. False therefore does not mean that nothing changed.
        QVERIFY(!m_operator->RevertFiles({Id(a), Id(b)}, &m_error));
        QCOMPARE(m_error, QStringLiteral("空间不足"));
        QCOMPARE(Listed(QStringLiteral("0")), QStringList({"a.txt"}));
    }

    void changesLabels_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("after");
        // Every row starts from labels 1 and 2. Adding 2 and 3 gives 1, 2, 3 without doubling the
        // 2, and replacing 1 by 4 gives 4, 2, with the new label in the old one's place.
        QTest::newRow("add") << 0 << QStringList{"2", "3"} << QList<qint64>{1, 2, 3};
        QTest::newRow("reset") << 1 << QStringList{"3"} << QList<qint64>{3};
        QTest::newRow("replace") << 2 << QStringList{"1", "4"} << QList<qint64>{4, 2};
        QTest::newRow("remove") << 3 << QStringList{"1"} << QList<qint64>{2};
    }

    void changesLabels()
    {
        QFETCH(int, action);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, after);
        const QVariantMap start{{"labels", QVariantList{1, 2}}};
        const qint64 a = m_api->AddFile(QStringLiteral("a.txt"), "a", 0, start);
        const qint64 b = m_api->AddFile(QStringLiteral("b.txt"), "b", 0, start);
        // Two files in one call, so that a change reaching only the first of them would be
        // noticed.
        QCOMPARE(m_operator->BatchLabel(action, {Id(a), Id(b)}, labels, &m_error), 1);
        QCOMPARE(Labels(a), after);
        QCOMPARE(Labels(b), after);
    }

    void starsAndHides()
    {
        const qint64 a = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(m_operator->StarFiles({Id(a)}, QStringLiteral("0"), 1), 1);
        QCOMPARE(EntryField(a, "ism").toString(), QStringLiteral("1"));
        QCOMPARE(m_operator->StarFiles({Id(a)}, QStringLiteral("0"), 0), 1);
        QCOMPARE(EntryField(a, "ism").toString(), QStringLiteral("0"));
        QCOMPARE(m_operator->HideFiles({Id(a)}, true, &m_error), 1);
        // A hidden file drops out of its folder's listing but is not deleted, and it appears again
        // once it is unhidden.
        QCOMPARE(Listed(QStringLiteral("0")), QStringList());
        QCOMPARE(m_operator->HideFiles({Id(a)}, false, &m_error), 1);
        QCOMPARE(Listed(QStringLiteral("0")), QStringList({"a.txt"}));
        // An id the service does not know gives 0 and the service's reason, not a silent success.
        QCOMPARE(m_operator->HideFiles({QStringLiteral("999999")}, true, &m_error), 0);
        QCOMPARE(m_error, QStringLiteral("文件不存在"));
    }

    void keyShowsHiddenItems()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support");
        // The key check goes to the kPassport host, as the next test shows by serving that one
        // alone. TLS has to be served before HTTPS is switched on, or the calls would find no one
        // listening.
        QVERIFY(m_api->ServeTls(
            {ServiceHosts::Host(ServiceHosts::kPassport), ServiceHosts::Host(ServiceHosts::kApi)}));
        SettingManager::GetInstance()->SetUseHttps(true);
        // The & in the key shows that it is escaped in the query: unescaped, safe_pwd would arrive
        // as 24 alone.
        SetSecurityKey(QStringLiteral("24&68"));
        // The isp field marks the file as hidden, so it stays out of the listing until the switch
        // is on.
        m_api->AddFile(QStringLiteral("secret.txt"), "s", 0, {{"isp", 1}});

        // A wrong key gives -1, and the switch request is never sent: the key is checked first,
        // and the switch follows only if that check succeeds.
        QCOMPARE(m_operator->SwitchHidden(QStringLiteral("wrong"), 0, &m_error), -1);
        QCOMPARE(m_error, QStringLiteral("安全密钥错误"));
        QVERIFY(m_api->RequestsTo("GET", "/pc/ufile/hiddenswitch").isEmpty());

        m_error.clear();
        QCOMPARE(m_operator->SwitchHidden(QStringLiteral("24&68"), 0, &m_error), 1);
        const FakeRequest check
            = m_api->RequestsTo("POST", "/app/1.0/windows/21.6.0/user/security_key_check").last();
        // The check sends the MD5 of the key in hex, whereas the switch request that follows
        // carries the key itself in safe_pwd.
        const QByteArray digest
            = QCryptographicHash::hash("24&68", QCryptographicHash::Md5).toHex();
        QCOMPARE(check.plainBody, "passwd=" + digest + "&client=ios");
        const FakeRequest hidden = m_api->RequestsTo("GET", "/pc/ufile/hiddenswitch").last();
        QCOMPARE(hidden.params.value("safe_pwd"), QStringLiteral("24&68"));
        QCOMPARE(Listed(QStringLiteral("0")), QStringList({"secret.txt"}));

        // Switching off again needs no key, and the file disappears from the listing.
        QCOMPARE(m_operator->SwitchHidden(QString(), 1, &m_error), 1);
        QCOMPARE(Listed(QStringLiteral("0")), QStringList());
    }

    void keyCheckWithoutKeyOnTheAccount()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support");
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kPassport)}));
        SettingManager::GetInstance()->SetUseHttps(true);
        // An empty result means that the check failed, with the reason in the error text. Success
        // is any result that is not empty.
        QVERIFY(m_operator->CheckSecurityKey(QStringLiteral("1"), &m_error).isEmpty());
        QCOMPARE(m_error, QStringLiteral("未设置安全密钥"));
        SetSecurityKey(QStringLiteral("1"));
        QVERIFY(!m_operator->CheckSecurityKey(QStringLiteral("1"), &m_error).isEmpty());
    }

    void setsAFilesLabelsOverTls()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support");
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kApi)}));
        SettingManager::GetInstance()->SetUseHttps(true);
        const qint64 a
            = m_api->AddFile(QStringLiteral("a.txt"), "a", 0, {{"labels", QVariantList{1, 2}}});
        // Although the action is add, the file ends up with exactly the labels sent: from 1 and 2,
        // sending 2 and 5 leaves 2 and 5. Labels that should stay must be in the list.
        // BatchLabel's add, by contrast, merges with what is there.
        QVERIFY(m_operator->AddFileLabels(Id(a), {"2", "5"}, &m_error));
        QCOMPARE(m_api->LastRequest().plainBody,
                 "file_id=" + Id(a).toLatin1() + "&file_label=2%2C5&&action=add");
        QCOMPARE(Labels(a), QList<qint64>({2, 5}));
        // Unlike the hiding of an unknown file, this failure gives the general network text and
        // not a reason from the service.
        QVERIFY(!m_operator->AddFileLabels(QStringLiteral("999999"), {"2"}, &m_error));
        QCOMPARE(m_error, QStringLiteral("网络异常"));
    }

    // With HTTPS switched off (the local fake service speaks plain HTTP) the
    // key check and the file's labels go the plain way like every other address.
    void secureAddressesFollowTheSwitchedOffHttps()
    {
        // Switched off explicitly, since the tests above turn it on. No TLS is served here, so a
        // call that still insisted on it would fail.
        SettingManager::GetInstance()->SetUseHttps(false);
        SetSecurityKey(QStringLiteral("123456"));
        QVERIFY(!m_operator->CheckSecurityKey(QStringLiteral("123456"), &m_error).isEmpty());
        const qint64 a = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QVERIFY(m_operator->AddFileLabels(Id(a), {"3"}, &m_error));
        QCOMPARE(Labels(a), QList<qint64>({3}));
    }

    void readsStateReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("error");
        // "unset" is what the text holds before the call, so seeing it afterwards means that the
        // parser did not touch it. That is the case for success and for a reply that is not JSON.
        QTest::newRow("true") << Json("{'state':true}") << 1 << "unset";
        QTest::newRow("false with text") << Json("{'state':false,'error':'e'}") << -1 << "e";
        QTest::newRow("missing") << Json("{'error':'x'}") << -1 << "x";
        // Only a JSON true counts as success. The number 1 gives -1, and because the reply is
        // valid JSON the text is overwritten, here with nothing.
        QTest::newRow("a number is no boolean") << Json("{'state':1}") << -1 << "";
        QTest::newRow("an array") << Json("[1]") << -1 << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << -1 << "unset";
    }

    void readsStateReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, state);
        QFETCH(QString, error);
        QString text = QStringLiteral("unset");
        QCOMPARE(FileOperator::ParseStateReply(reply, &text), state);
        QCOMPARE(text, error);
    }

    void readsRecycleReplies_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("perItem");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        // The request as a whole succeeds while item 2 is refused, so the outcome depends on
        // whether the caller asks for the per-item check.
        const QByteArray oneRefused = Json("{'state':true,'data':{'1':{'state':true},"
                                           "'2':{'state':false,'error':'refused'}}}");
        QTest::newRow("one refused item")
            << QStringList{"1", "2"} << true << oneRefused << false << "refused";
        // Without that check only the top state counts: the same reply is a success, and the text
        // is cleared although one item was refused.
        QTest::newRow("without the per-item check")
            << QStringList{"1", "2"} << false << oneRefused << true << "";
        QTest::newRow("no ids: the top state")
            << QStringList() << true << Json("{'state':true,'error':''}") << true << "";
        // The refusal has no data for the single items, so the text must come from the top of the
        // reply and not from the missing entry of id 1.
        QTest::newRow("whole request refused: its own text")
            << QStringList{"1"} << true << Json("{'state':false,'error':'空间不足'}") << false
            << "空间不足";
        QTest::newRow("not JSON") << QStringList{"1"} << true << QByteArray("x") << false
                                  << "unset";
    }

    void readsRecycleReplies()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, perItem);
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QString, error);
        QString text = QStringLiteral("unset");
        QCOMPARE(FileOperator::ParseRecycleReply(ids, reply, &text, perItem), result);
        QCOMPARE(text, error);
    }

    void readsNewFolderReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("id");
        // category_id is what becomes the node's id, so 77 is expected after success. The id "old"
        // stands for a node left as it was.
        const QByteArray data = "'data':{'parent_id':'0','category_id':'77','category_name':'n',"
                                "'pick_code':'pc','utime':'1700000000'}";
        QTest::newRow("created") << Json("{'state':true," + data + "}") << true << "77";
        // A reply that says true but carries an error text is still a failure. The state alone
        // does not decide here, unlike in the recycle replies, whose success row has an error
        // field with nothing in it.
        QTest::newRow("state true and an error text")
            << Json("{'state':true,'error':'e'," + data + "}") << false << "old";
        QTest::newRow("state missing") << Json("{" + data + "}") << false << "old";
        // The text 'true' is not accepted in place of the boolean, in line with the number 1 in
        // the state replies.
        QTest::newRow("state as text") << Json("{'state':'true'," + data + "}") << false << "old";
        QTest::newRow("not JSON") << QByteArray("{") << false << "old";
    }

    void readsNewFolderReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(QString, id);
        CDirNode node;
        node.SetId(QStringLiteral("old"));
        QCOMPARE(FileOperator::ParseCreateFolderResponse(reply, &node, &m_error), result);
        QCOMPARE(node.GetId(), id);
    }

    void plainRepliesKeepTheExchangeResult()
    {
        m_api->Service().SetFault("POST", "webapi", "/pc/ufile/star", FakeFault::NotJsonBody());
        // StarFiles() tells the two failures apart: a reply that arrives but is not JSON gives 0,
        // while an exchange that times out gives a negative number. Callers that test for 1 treat
        // both as failure.
        QCOMPARE(m_operator->StarFiles({"1"}, QStringLiteral("0"), 1), 0);
        CRequestHttps::SetTimeoutMs(300);
        m_api->Service().SetFault("POST", "webapi", "/pc/ufile/star", FakeFault::Hanging());
        QVERIFY(m_operator->StarFiles({"1"}, QStringLiteral("0"), 1) < 0);
    }

    void stalledServiceEnds_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Operation>("operation");
        FileOperator *f = FileOperator::GetInstance();
        static QString error;
        QTest::newRow("rename") << QByteArray("/pc/ufile/update")
                                << Operation([f] { QVERIFY(!f->Rename("1", "n", &error)); });
        QTest::newRow("labels") << QByteArray("/pc/ufile/batch_label") << Operation([f] {
            // For labels a time-out comes back as 0, not as a negative number as with StarFiles(),
            // and the general network text is set.
            QCOMPARE(f->BatchLabel(0, {"1"}, {"1"}, &error), 0);
            QCOMPARE(error, QStringLiteral("网络异常"));
        });
        QTest::newRow("delete") << QByteArray("/pc/rb/delete") << Operation([f] {
            QVERIFY(!f->DeleteFiles(QStringList{"1"}, &error));
        });
    }

    void stalledServiceEnds()
    {
        QFETCH(QByteArray, path);
        QFETCH(Operation, operation);
        // The faulty service never answers, so the test ends only if the operation keeps to the
        // time-out. The short value spares it the usual 30000 milliseconds.
        CRequestHttps::SetTimeoutMs(300);
        m_api->Service().SetFault("POST", "webapi", path, FakeFault::Hanging());
        operation();
    }

    void stopEndsACopy()
    {
        CRequestHttps::SetTimeoutMs(300);
        m_api->Service().SetFault("POST", "webapi", "/pc/ufile/copy", FakeFault::Hanging());
        // The copy waits past the time-out of other requests until it is stopped.
        QElapsedTimer timer;
        timer.start();
        // The timer belongs to this thread, which is busy inside Copy(). It can fire only because
        // Copy() runs an event loop while it waits.
        QTimer::singleShot(1000, [this] { m_operator->StopCopy(); });
        QVERIFY(!m_operator->Copy("1,", "0", QString(), &m_error));
        // The general time-out is 300 here, so a copy that obeyed it would be back well before
        // 1000 milliseconds and fail this check.
        QVERIFY(timer.elapsed() >= 1000);
    }

    void stopFromAnotherThreadEndsACopy()
    {
        m_api->Service().SetFault("POST", "webapi", "/pc/ufile/copy", FakeFault::Hanging());
        // Starts as true, so the last check passes only if Copy() itself returned false. The
        // thread writes to this local and to m_error by reference, so both must outlive it.
        bool copied = true;
        std::unique_ptr<QThread> copying(
            QThread::create([&] { copied = m_operator->Copy("1,", "0", QString(), &m_error); }));
        copying->start();
        // Stopping before the copy has reached the service might find nothing to stop. Waiting for
        // the request makes sure that a running copy is hit.
        const bool sent = m_api->Service().WaitForRequests(1, 20000);
        m_operator->StopCopy();
        // The copy has no time-out: only the stop ends it.
        QVERIFY(m_api->ThreadEnds(copying.get()));
        // Checked only after the thread has ended. A failing QVERIFY returns at once, which would
        // destroy the thread object and copied while the copy was still running.
        QVERIFY(sent);
        QVERIFY(!copied);
    }
};

VYN_TEST_MAIN(TestFileOperator)
#include "tst_fileoperator.moc"
