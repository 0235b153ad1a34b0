/*
 * Runs CUtility's folder walks and address lookups against a fake service and real files on disk.
 * A test builds a cloud tree with AddFolder and AddFile, or a local one with Touch, then calls the
 * walk and compares the returned count, the element lists and the byte total. The address tests
 * turn a pick code into a download URL, through the service or through DataCenter's mapping, and
 * read the recorded requests to see whether the service was asked. SettingManager and DataCenter
 * are shared by the whole run, so a test that changes the filter puts it back and mappings use
 * pick codes of their own.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadAddress.h"
#include "client/transfer/UploadSource.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {
// Below the six files and four folders of downloadWalkListsTheWholeTree, so a listing cut at this
// limit can hold neither set in one go.
constexpr int kPageLimit = 3;

// Cuts the base out of each fileid and sorts, so a test does not depend on the order of the walk.
// An element that is the base itself becomes an empty string, which is how the tables name the
// root folder.
QStringList Paths(const QList<TransferElementInfo> &elements, const QString &base)
{
    QStringList paths;
    for (const TransferElementInfo &element : elements)
        paths << QString(element.fileid).remove(base);
    paths.sort();
    return paths;
}

// Creates the parent folders, replaces an existing file and reports true only when each byte was
// taken. The file is closed on return, so a walk that follows sees its full size.
bool Touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// Qt Test calls init and cleanup around each test and each row of its table; a slot ending in
// _data only fills the table for the test it is named after.
class TestTransferWalks : public QObject
{
    Q_OBJECT

private:
    // New for each test, so request counts start at zero.
    std::unique_ptr<FakeApi> m_api;
    // One folder for the whole run; cleanup empties it, and its path stays the same.
    QTemporaryDir m_dir;

    // Ends in a slash because element paths are joined by plain concatenation, as in path +
    // localname.
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }

    // The cloud folder is named by its pick code alone. The local name is fixed to R, so expected
    // paths start with Folder() + "R".
    TransferElementInfo DownloadRoot(qint64 folderId)
    {
        TransferElementInfo root;
        root.type = 0;
        root.path = Folder();
        root.localname = QStringLiteral("R");
        root.pick = m_api->PickCode(folderId);
        return root;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service(), kPageLimit);
    }

    void cleanup()
    {
        m_api.reset();
        // This deletes the folder itself as well, hence the mkpath after it. Links inside are
        // removed as links, so the home folder that one test links to keeps its content.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // The tree is R with r0 to r3, A with file a, A/B with file b, and an empty folder. The root
    // counts as a folder too: 4 folders and 6 files give 10 elements.
    void downloadWalkListsTheWholeTree()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        const qint64 a = m_api->AddFolder(QStringLiteral("A"), root);
        const qint64 b = m_api->AddFolder(QStringLiteral("B"), a);
        m_api->AddFolder(QStringLiteral("Empty"), root);
        // Sizes 1, 2, 3 and 4 differ, so a file left out or taken twice shows in the total.
        for (int i = 0; i < 4; ++i)
            m_api->AddFile(QStringLiteral("r%1").arg(i), QByteArray(i + 1, 'r'), root);
        m_api->AddFile(QStringLiteral("a"), "aaaa", a);
        m_api->AddFile(QStringLiteral("b"), "bbbbbbbb", b);
        QList<TransferElementInfo> elements;
        // Starts at a value no walk can count to, so a count left unwritten would show.
        int folders = -1;
        qint64 total = 0;
        const std::atomic_bool quit{false};
        const int files
            = CUtility::GetDownloadAllChild(DownloadRoot(root), &elements, &folders, &total, &quit);
        QCOMPARE(files, 6);
        QCOMPARE(folders, 4);
        QCOMPARE(total, qint64(1 + 2 + 3 + 4 + 4 + 8));
        QCOMPARE(elements.size(), 10);
        QStringList folderPaths;
        for (const TransferElementInfo &element : elements) {
            if (element.type == 0)
                folderPaths << element.path + element.localname;
            else
                QVERIFY(!element.pick.isEmpty() && !element.sha1.isEmpty());
        }
        // Only the set of folders is checked here, not their order among themselves.
        folderPaths.sort();
        QCOMPARE(folderPaths,
                 (QStringList{
                     Folder() + "R", Folder() + "R/A", Folder() + "R/A/B", Folder() + "R/Empty"}));
        // Folders come before files, so each folder exists before its files land.
        QCOMPARE(elements.first().type, 0);
        QCOMPARE(elements.last().type, 1);
    }

    // A root that is a file is its own only element, and a folder the service does not know gives
    // -1 with nothing queued. Both calls pass a null quit flag, which the walk must accept.
    void downloadWalkOfFileAndFailures()
    {
        TransferElementInfo file;
        file.type = 1;
        // No such file exists on the service, so the 77 bytes can only come from the element.
        file.filesize = 77;
        QList<TransferElementInfo> elements;
        int folders = 0;
        qint64 total = 0;
        QCOMPARE(CUtility::GetDownloadAllChild(file, &elements, &folders, &total, nullptr), 1);
        QCOMPARE(total, qint64(77));
        QCOMPARE(elements.size(), 1);

        TransferElementInfo missing;
        missing.path = Folder();
        missing.localname = QStringLiteral("R");
        missing.pick = QStringLiteral("nosuchpick");
        // The list still holds the file of the first walk; without this the check for an empty
        // list would fail.
        elements.clear();
        QCOMPARE(CUtility::GetDownloadAllChild(missing, &elements, &folders, &total, nullptr), -1);
        QVERIFY(elements.isEmpty());
    }

    // A stop between the folder listing and the file listing gives 0, not the -1 of a failure, and
    // drops the folders already listed.
    void quitBetweenListingsQueuesNothing()
    {
        const qint64 root = m_api->AddFolder(QStringLiteral("R"));
        m_api->AddFolder(QStringLiteral("A"), root);
        m_api->AddFile(QStringLiteral("f"), "f", root);
        std::atomic_bool quit{false};
        // The flag is raised while the service handles the folder listing, so the walk has started
        // but has yet to ask for files.
        m_api->Service().SetGate([&](const FakeRequest &request, FakeReply &) {
            if (request.path.startsWith("/pc/ufile/downfolders"))
                quit = true;
            return false;
        });
        QList<TransferElementInfo> elements;
        int folders = 0;
        qint64 total = 0;
        QCOMPARE(
            CUtility::GetDownloadAllChild(DownloadRoot(root), &elements, &folders, &total, &quit),
            0);
        QVERIFY(elements.isEmpty());
        QVERIFY(m_api->RequestsTo("GET", "/pc/ufile/downfiles").isEmpty());
        // The gate refers to the local quit flag, so it is taken off before that flag goes out of
        // scope.
        m_api->Service().SetGate({});
    }

    // Paths are relative to the walked folder, and the wanted lists are in sorted order because
    // Paths sorts what it is compared with. Wanted folders are the ones reported as empty.
    void uploadWalk_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("emptyFolders");
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("wantFiles");
        QTest::addColumn<QStringList>("wantFolders");
        QTest::newRow("empty folder")
            << QStringList() << QStringList() << QStringList() << QStringList() << QStringList{""};
        // One filter entry is a whole name, the other an ending. With both files filtered the root
        // counts as empty and is reported itself.
        QTest::newRow("only filtered files")
            << QStringList{"Thumbs.db", "x.tmp"} << QStringList()
            << QStringList{"Thumbs.db", ".tmp"} << QStringList() << QStringList{""};
        // Filter entries match by case: ".TXT" does not hold back a.txt.
        QTest::newRow("upper-case filter")
            << QStringList{"a.txt"} << QStringList() << QStringList{".TXT"} << QStringList{"a.txt"}
            << QStringList();
        // Only the deepest empty folder is reported: a/b/ stands for a as well, and c is left out
        // because it holds g.
        QTest::newRow("nested empties")
            << QStringList{"f", "c/g"} << QStringList{"a/b", "c/d", "e"} << QStringList()
            << QStringList{"c/g", "f"} << QStringList{"a/b/", "c/d/", "e/"};
        QTest::newRow("hidden entries")
            << QStringList{".hidden", ".dir/x"} << QStringList() << QStringList()
            << QStringList{".dir/x", ".hidden"} << QStringList();
    }

    void uploadWalk()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, emptyFolders);
        QFETCH(QStringList, filter);
        QFETCH(QStringList, wantFiles);
        QFETCH(QStringList, wantFolders);
        // The filter belongs to the shared settings, so the old value is kept and set again at the
        // end.
        const QStringList saved = SettingManager::GetInstance()->GetUploadFilter();
        SettingManager::GetInstance()->SetUploadFilter(filter);
        const QString base = Folder() + QStringLiteral("up");
        QVERIFY(QDir().mkpath(base));
        // Each file has five bytes, so the total must be five times the wanted files; bytes of a
        // filtered file would show.
        for (const QString &file : files)
            QVERIFY(Touch(base + "/" + file, "12345"));
        for (const QString &folder : emptyFolders)
            QVERIFY(QDir().mkpath(base + "/" + folder));
        TransferElementInfo root;
        root.type = 0;
        root.fileid = base + "/";
        root.parentid = Folder();
        root.targetid = QStringLiteral("77");
        QList<TransferElementInfo> found;
        QList<TransferElementInfo> folders;
        qint64 total = 0;
        const std::atomic_bool quit{false};
        QCOMPARE(CUtility::GetUploadAllChild(root, &found, &folders, &total, &quit),
                 wantFiles.size());
        QCOMPARE(Paths(found, base + "/"), wantFiles);
        QCOMPARE(Paths(folders, base + "/"), wantFolders);
        QCOMPARE(total, qint64(5 * wantFiles.size()));
        // Target and parent are handed down from the root to each file, however deep it lies. The
        // path keeps its closing slash, so path + name gives the fileid again.
        for (const TransferElementInfo &file : found) {
            QCOMPARE(file.targetid, QStringLiteral("77"));
            QCOMPARE(file.parentid, Folder());
            QCOMPARE(file.path + file.name, file.fileid);
            QVERIFY(file.modifytime > 0);
        }
        SettingManager::GetInstance()->SetUploadFilter(saved);
    }

    void uploadWalkSkipsSymbolicLinks()
    {
        const QString base = Folder() + QStringLiteral("links");
        QVERIFY(Touch(base + "/real", "abc"));
        // This folder lies beside the walked root, so only the link leads to it.
        QVERIFY(Touch(Folder() + "outside/secret", "abc"));
        QVERIFY(QFile::link(base + "/real", base + "/file link"));
        QVERIFY(QFile::link(Folder() + "outside", base + "/folder link"));
        TransferElementInfo root;
        root.fileid = base + QLatin1Char('/');
        QList<TransferElementInfo> found;
        QList<TransferElementInfo> folders;
        qint64 total = 0;
        QCOMPARE(CUtility::GetUploadAllChild(root, &found, &folders, &total, nullptr), 1);
        QCOMPARE(Paths(found, base + "/"), QStringList{"real"});
        // A skipped folder link is not reported as an empty folder either.
        QVERIFY(folders.isEmpty());
    }

    // The client's own data folder is known by what it is, not by its name:
    // met below the root, however the root was reached, it is left out; a
    // folder of the same name elsewhere is the user's; the data folder picked
    // itself is walked.
    void uploadWalkLeavesTheOwnDataFolderOut_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("the home folder") << QStringLiteral("home") << true;
        QTest::newRow("the home folder through a link") << QStringLiteral("link") << true;
        QTest::newRow("the data folder itself") << QStringLiteral("data") << false;
    }

    void uploadWalkLeavesTheOwnDataFolderOut()
    {
        QFETCH(QString, root);
        QFETCH(bool, leftOut);
        const QString home = TestHome::Path() + QLatin1Char('/');
        const QString data = SettingManager::GetInstance()->GetUserDataPath();
        // The probe's relative path is cut out by the length of home further down, which only
        // works if the data folder lies below it.
        QVERIFY(data.startsWith(home));
        QVERIFY(Touch(data + QStringLiteral("probe")));
        QVERIFY(Touch(home + QStringLiteral("mine.txt")));
        QVERIFY(Touch(home + QStringLiteral("copy/User Data/probe")));
        QString base = root == QLatin1String("data") ? data : home;
        if (root == QLatin1String("link")) {
            base = Folder() + QStringLiteral("home link/");
            // A link's name cannot end in a slash, while the walk's root needs one; chopped(1)
            // takes it off for the link only.
            QVERIFY(QFile::link(TestHome::Path(), base.chopped(1)));
        }
        TransferElementInfo element;
        element.type = 0;
        element.fileid = base;
        QList<TransferElementInfo> found;
        QList<TransferElementInfo> folders;
        qint64 total = 0;
        // The count is not compared, since the home folder may hold more than the files made here;
        // the checks ask for single files by name.
        CUtility::GetUploadAllChild(element, &found, &folders, &total, nullptr);
        const QStringList files = Paths(found, base);
        const QString probe = data.mid(home.size()) + QStringLiteral("probe");
        if (leftOut) {
            QVERIFY2(files.contains(QStringLiteral("mine.txt"))
                         && files.contains(QStringLiteral("copy/User Data/probe"))
                         && !files.contains(probe),
                     qPrintable(files.join(QLatin1Char(','))));
            // Compared as files and not as strings, because the link row spells the same folder
            // with another path.
            for (const TransferElementInfo &folder : folders)
                QVERIFY(!UploadSource::IsSameFile(folder.fileid, data));
        } else {
            QVERIFY2(files.contains(QStringLiteral("probe")), qPrintable(files.join(',')));
        }
    }

    // The count is the first c= value, kept between 1 and 10: 25 becomes 10, while 0, a missing
    // value or letters become 1.
    void blockCountFromUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("count");
        QTest::newRow("c=4") << "http://h/f?t=1&c=4&s=2" << 4;
        QTest::newRow("c=0") << "http://h/f?c=0" << 1;
        QTest::newRow("empty number") << "http://h/f?c=&x=1" << 1;
        QTest::newRow("not a number") << "http://h/f?c=abc" << 1;
        QTest::newRow("above ten") << "http://h/f?c=25" << 10;
        QTest::newRow("none") << "http://h/f?t=5" << 1;
        QTest::newRow("first one decides") << "http://h/f?c=3&c=7" << 3;
        QTest::newRow("empty address") << "" << 1;
    }

    void blockCountFromUrl()
    {
        QFETCH(QString, address);
        QFETCH(int, count);
        QCOMPARE(DownloadAddress::BlockCount(address), count);
    }

    // The element starts with a local folder and a pick code; name, size, SHA-1, address and
    // cookies come from the lookup.
    void addressOfACloudFile()
    {
        const QByteArray content = "bytes of the file";
        const qint64 id = m_api->AddFile(QStringLiteral("doc.txt"), content);
        TransferElementInfo element;
        element.path = Folder();
        element.pick = m_api->PickCode(id);
        QVERIFY(CUtility::GetDownloadUrl(QStringLiteral("task"), &element));
        QVERIFY(element.downloadurl.contains(element.pick));
        QCOMPARE(element.blockcount, 2);
        QCOMPARE(element.name, QStringLiteral("doc.txt"));
        QCOMPARE(element.filesize, qint64(content.size()));
        QCOMPARE(element.sha1, FakeRouteHelpers::Sha1Hex(content));
        QCOMPARE(element.cookies.size(), 1);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/ufile/downurl");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().messageEncoded);
        const QJsonObject json = QJsonDocument::fromJson(sent.first().plainBody).object();
        QCOMPARE(json.value("pickcode").toString(), element.pick);
        QVERIFY(!json.value("app_ver").toString().isEmpty());

        // Held: nothing is asked again.
        QVERIFY(CUtility::GetDownloadUrl(QStringLiteral("task"), &element));
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/downurl").size(), 1);
    }

    void addressRequestIsEscaped()
    {
        // Pasted in unescaped, this value would close its string and add a second app_ver.
        // Escaped, it reads back whole and the object keeps two keys.
        const QString pick = QStringLiteral("a\",\"app_ver\":\"9\\");
        const QByteArray json = DownloadAddress::RequestJson(pick, QStringLiteral("2.0"));
        // Checked on the bytes, since a parsed QJsonObject sorts its keys and would hide that
        // pickcode comes first.
        QVERIFY(json.startsWith("{\"pickcode\":"));
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QCOMPARE(object.size(), 2);
        QCOMPARE(object.value("pickcode").toString(), pick);
        QCOMPARE(object.value("app_ver").toString(), QStringLiteral("2.0"));

        // The service reads the same value back from the sealed form.
        TransferElementInfo element;
        element.path = Folder();
        element.pick = QStringLiteral("p\"q");
        // No file has this pick code, so the lookup fails, but the request is recorded and can be
        // read.
        QVERIFY(!CUtility::GetDownloadUrl(QStringLiteral("task"), &element));
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/ufile/downurl");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(
            QJsonDocument::fromJson(sent.first().plainBody).object().value("pickcode").toString(),
            element.pick);
        QVERIFY(element.downloadurl.isEmpty());
    }

    // The mapped text is split at !@@@! into address and cookies, and the cookies at the
    // semicolon: "a=1;b=two" gives two. The block count set before stays 3.
    void addressFromTheMapping()
    {
        const QString pick = QStringLiteral("handed-over-file-0001");
        DataCenter::GetInstance()->AddDownloadMapping(
            pick, QStringLiteral("http://h/blob!@@@!a=1;b=two"));
        TransferElementInfo element;
        element.pick = pick;
        element.blockcount = 3;
        QVERIFY(CUtility::GetDownloadUrl(QStringLiteral("task"), &element));
        QCOMPARE(element.downloadurl, QStringLiteral("http://h/blob"));
        QCOMPARE(element.cookies.size(), 2);
        QCOMPARE(element.cookies.at(1).name(), QByteArray("b"));
        QCOMPARE(element.cookies.at(1).value(), QByteArray("two"));
        QCOMPARE(element.blockcount, 3);

        // Without the separator the call still reports success but leaves the address empty.
        const QString other = QStringLiteral("handed-over-file-0002");
        DataCenter::GetInstance()->AddDownloadMapping(other, QStringLiteral("http://h/only"));
        TransferElementInfo unchanged;
        unchanged.pick = other;
        QVERIFY(CUtility::GetDownloadUrl(QStringLiteral("task"), &unchanged));
        QVERIFY(unchanged.downloadurl.isEmpty());
        QVERIFY(m_api->RequestsTo("POST", "/pc/ufile/downurl").isEmpty());
    }
};

VYN_TEST_MAIN(TestTransferWalks)
#include "tst_transferwalks.moc"
