/*
 * Runs the download side of Requester against a fake drive: a folder walk, the request for a
 * file's address, and the fetch of its bytes. The walk fills a table from folder id to local path,
 * which the file listing then needs to place each file. The files it lists carry no local name
 * yet; the address reply supplies that. RunWalk and FetchAddress chain the Requester calls in the
 * order their results depend on, and the tests compare what comes out. A new fake service for
 * every row keeps entries, faults and recorded requests apart, while the Requester is shared.
 */
#include "client/api/RequestFlowContrl.h"
#include "client/api/Requester.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

// Lets a fault travel through a QTest column, whose values are stored in QVariant.
Q_DECLARE_METATYPE(FakeFault)

namespace {
// Entries per listing page, kept small so that a handful of folders already spans pages: the four
// folders of incompleteWalkFails need two pages, the seven of walkListsWholeTree three.
constexpr int kPageLimit = 3;
const QString kRootName = QStringLiteral("R");

// What a walk leaves behind. pathTable maps a folder's id to its local path with a closing slash;
// list holds folders and files together, told apart by their type. After a full walk, result is
// the number of entries, the root included.
struct Walk
{
    int result = 0;
    QMap<QString, QString> pathTable;
    QList<TransferElementInfo> list;
};

// Outcome of one address request. address stays empty when the request is refused or the file may
// not be downloaded; element is the caller's entry as the replies changed it.
struct Address
{
    int result = 0;
    QString address;
    QList<QNetworkCookie> cookies;
    TransferElementInfo element;
};

// The transfer engine's folder walk: folders, their second pass, then files.
Walk RunWalk(const QString &localFolder, const QString &localName, const QString &pick)
{
    // Order matters here: the folder listing fills the table, the second pass places folders whose
    // parents were listed after them, and only then can files be given paths.
    Requester *requester = Requester::GetInstance();
    Walk walk;
    walk.result
        = requester->GetDownloadDirs(localFolder, localName, pick, &walk.pathTable, &walk.list);
    // A failed second pass is reported as plain -1, whereas a code from GetDownloadDirs itself is
    // passed on unchanged. hostileTreeIsRefused relies on such codes getting through.
    if (walk.result >= 0 && requester->CheckAllDirs(&walk.list, &walk.pathTable) < 0)
        walk.result = -1;
    // Overwrites the folder result. GetDownloadFiles returns the count for the whole list, which
    // is why the tests expect folders and files added together.
    if (walk.result >= 0)
        walk.result = requester->GetDownloadFiles(pick, walk.pathTable, &walk.list);
    return walk;
}

// The transfer engine's address request: a sealed form, and its reply opened with the same key.
Address
FetchAddress(const QString &pick, TransferElementInfo element, std::function<bool()> stop = {})
{
    const QByteArray json
        = QStringLiteral(R"({"pickcode":"%1","app_ver":"2.0.10.2"})").arg(pick).toUtf8();
    // MEncode hands back the key along with the sealed text. It must be kept until the reply
    // arrives, because MDecode needs the same one.
    QByteArray sealed;
    QString key;
    StringEncrypt::GetInstance()->MEncode(json, sealed, key);
    Address address;
    QString data;
    // Percent-encoding keeps any &, = or + in the sealed text from being read as part of the
    // form's syntax.
    address.result = Requester::GetInstance()->GetDownloadAddr(
        QStringLiteral("data=") + QString::fromLatin1(sealed.toPercentEncoding()),
        &data,
        &address.cookies,
        &element,
        stop);
    // Only a successful reply has data to open. On refusal the address stays empty and the reason
    // is found in the element.
    if (address.result > 0) {
        QByteArray information;
        StringEncrypt::GetInstance()->MDecode(data.toLatin1(), information, key);
        Requester::GetInstance()->ParseDownloadInfo(
            QStringLiteral("task"), &element, information, &address.address);
    }
    // Copied outside the branch, so the error code and message of a refused request reach the
    // caller too. The parameter was taken by value, so the caller's own entry doesn't change.
    address.element = element;
    return address;
}

// Fetches the address and returns the HTTP status with the body. The cookies that came with the
// address are sent along, as downloadAddress shows that the service answers 403 without them. An
// empty range asks for the whole file.
QPair<int, QByteArray> Download(const Address &address, const QByteArray &range = QByteArray())
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address.address)};
    request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(address.cookies));
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = manager.get(request);
    // The nested loop makes the fetch synchronous and the timer ends it after ten seconds, so a
    // silent service can't hang the run. With no answer, the status attribute is unset and reads
    // as 0, which matches none of the expected codes.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The caller owns a reply from QNetworkAccessManager. Status and body are copied out before it
    // is deleted.
    delete reply;
    return {status, body};
}

// Joins path and local name of the entries of one type, 0 for folders and 1 for files, one per
// line. Sorting takes the listing order out of the comparison, since rows list the same kind of
// tree in different orders.
QString TextOf(const QList<TransferElementInfo> &list, int type)
{
    QStringList lines;
    for (const TransferElementInfo &element : list) {
        if (element.type == type)
            lines << element.path + element.localname;
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

class TestRequesterDownload : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for every row, so ids, faults and recorded requests start fresh each time.
    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_dir;

    // Ends in a slash because the tests build paths by plain joining.
    QString LocalFolder() const { return m_dir.path() + QLatin1Char('/'); }

    // Folders given by their final paths below a new walk root, made in list
    // order (the order the walk lists them in) and moved into place after.
    // Each folder holds one file named after it. Returns the root's id.
    qint64 MakeTree(const QStringList &paths, QMap<QString, qint64> *ids)
    {
        // Every folder is first made directly below the root and moved afterwards. Making them in
        // place would force parents to come first, and a listing in which a child precedes its
        // parent could not be set up.
        const qint64 root = m_api->AddFolder(kRootName);
        for (const QString &path : paths)
            ids->insert(path, m_api->AddFolder(path.section(QLatin1Char('/'), -1), root));
        m_api->Service().Edit([&](FakeState &state) {
            for (const QString &path : paths) {
                // Cuts off the last part: "A/B/C" gives "A/B", whose id is looked up, and "A"
                // gives an empty text, which means the root.
                const QString parent = path.section(QLatin1Char('/'), 0, -2);
                state.Entry(ids->value(path))->parentId
                    = parent.isEmpty() ? root : ids->value(parent);
            }
        });
        // The content is the folder's own path, so its length is known in advance.
        // walkListsWholeTree uses that to check the byte total.
        for (const QString &path : paths)
            m_api->AddFile(
                QStringLiteral("in ") + path.section('/', -1), path.toUtf8(), ids->value(path));
        return root;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Drive routes must be registered again each time, since they belong to the new service.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service(), kPageLimit);
    }

    // Releases the service before the next init. Assigning over it there would build the new one
    // while the old is still alive.
    void cleanup() { m_api.reset(); }

    void walkListsWholeTree_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("nested over three pages")
            << QStringList{"A", "A/B", "A/B/C", "D", "D/E", "F", "G"};
        // Listed three to a page, Z comes on a later page than Z/X, so the path of Z/X can't be
        // known when its own page is read.
        QTest::newRow("parent on a later page than its children")
            << QStringList{"Z/X/Y", "Z/X", "P", "Q", "Z"};
        // Each folder waits for the one listed after it, so nothing can be placed until W is
        // known, and the second pass has to settle the whole chain.
        QTest::newRow("child before parent before grandparent")
            << QStringList{"W/V/U/T", "W/V/U", "W/V", "W"};
    }

    void walkListsWholeTree()
    {
        QFETCH(QStringList, folders);
        QMap<QString, qint64> ids;
        const qint64 root = MakeTree(folders, &ids);

        Walk walk = RunWalk(LocalFolder(), kRootName, m_api->PickCode(root));

        // The root counts once, and each listed folder adds itself and its one file: seven folders
        // make 15.
        QCOMPARE(walk.result, 1 + 2 * folders.size());
        const QString rootPath = LocalFolder() + kRootName + QLatin1Char('/');
        QStringList expectedFolders{LocalFolder() + kRootName};
        QStringList expectedFiles;
        for (const QString &path : folders) {
            expectedFolders << rootPath + path;
            // Expected files end at the folder's slash because the walk leaves their local names
            // empty. FetchAddress fills the name in later, as hostileNamesStayInside shows.
            expectedFiles << rootPath + path + QLatin1Char('/');
        }
        expectedFolders.sort();
        expectedFiles.sort();
        QCOMPARE(TextOf(walk.list, 0), expectedFolders.join(QLatin1Char('\n')));
        QCOMPARE(TextOf(walk.list, 1), expectedFiles.join(QLatin1Char('\n')));
        QCOMPARE(walk.pathTable.value(QString::number(root)), rootPath);

        // ArrangeDirs gets the list by pointer, so it is called after the checks on the list. It
        // adds up the file sizes, which here are path lengths: 7 + 5 + 3 + 1 = 16 bytes for the
        // folders under W.
        qint64 total = 0;
        Requester::GetInstance()->ArrangeDirs(&walk.list, &total);
        qint64 bytes = 0;
        for (const QString &path : folders)
            bytes += path.toUtf8().size();
        QCOMPARE(total, bytes);
    }

    // Each row damages one thing: a page, an entry's id or parent, the root's name or the login.
    // Unless whole is set, the walk must fail as a whole and not return a list with gaps, which a
    // caller could take for a finished folder.
    void incompleteWalkFails_data()
    {
        QTest::addColumn<QByteArray>("faultPath");
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<QVariantMap>("folderFields");
        QTest::addColumn<QVariantMap>("fileFields");
        QTest::addColumn<QString>("rootLocalName");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("whole");

        const QByteArray none;
        const QByteArray dirs = "/pc/ufile/downfolders";
        const QByteArray files = "/pc/ufile/downfiles";
        const FakeFault noFault;
        const QVariantMap plain;
        // After(1) lets the first folder page through. A page that was already read must not make
        // the walk pass for complete.
        QTest::newRow("unreadable middle page") << dirs << FakeFault::NotJsonBody().After(1)
                                                << plain << plain << kRootName << true << false;
        // Together with the next row it fixes the number of tries for a page: three refusals in a
        // row end the walk, while after two the third try is read and the walk goes on.
        QTest::newRow("page refused three times") << dirs << FakeFault::WithStatus(500).Times(3)
                                                  << plain << plain << kRootName << true << false;
        QTest::newRow("page refused twice, then read")
            << files << FakeFault::WithStatus(502).Times(2) << plain << plain << kRootName << true
            << true;
        QTest::newRow("folder without id")
            << none << noFault << QVariantMap{{"fid", ""}} << plain << kRootName << true << false;
        QTest::newRow("folder without parent id")
            << none << noFault << QVariantMap{{"pid", ""}} << plain << kRootName << true << false;
        // The folder has an id and a parent id, but the parent appears on no page, so the second
        // pass can't find a place for it.
        QTest::newRow("folder whose parent is never listed")
            << none << noFault << QVariantMap{{"pid", "999999"}} << plain << kRootName << true
            << false;
        QTest::newRow("file without id")
            << none << noFault << plain << QVariantMap{{"fid", ""}} << kRootName << true << false;
        QTest::newRow("file without parent id")
            << none << noFault << plain << QVariantMap{{"pid", ""}} << kRootName << true << false;
        QTest::newRow("file in an unlisted folder")
            << none << noFault << plain << QVariantMap{{"pid", "999999"}} << kRootName << true
            << false;
        // A root called ".." fails the walk, unlike a folder of that name inside the tree, which
        // hostileNamesStayInside expects to be renamed to "__".
        QTest::newRow("root named ..")
            << none << noFault << plain << plain << QStringLiteral("..") << true << false;
        QTest::newRow("nobody signed in")
            << none << noFault << plain << plain << kRootName << false << false;
    }

    void incompleteWalkFails()
    {
        QFETCH(QByteArray, faultPath);
        QFETCH(FakeFault, fault);
        QFETCH(QVariantMap, folderFields);
        QFETCH(QVariantMap, fileFields);
        QFETCH(QString, rootLocalName);
        QFETCH(bool, signedIn);
        QFETCH(bool, whole);
        // Four folders and the root's own: the walk takes two folder pages.
        const qint64 root = m_api->AddFolder(kRootName);
        const qint64 a = m_api->AddFolder(QStringLiteral("A"), root);
        // B and the file f are the entries that a row can damage through folderFields and
        // fileFields; the others stay whole.
        m_api->AddFolder(QStringLiteral("B"), a, folderFields);
        m_api->AddFolder(QStringLiteral("C"), a);
        m_api->AddFolder(QStringLiteral("D"), root);
        m_api->AddFile(QStringLiteral("f"), "data", a, fileFields);
        // Set after the tree is built and before the walk starts, so only the walk's own requests
        // meet it.
        if (!faultPath.isEmpty())
            m_api->Service().SetFault("GET", "webapi", faultPath, fault);
        if (!signedIn)
            FakeApi::SignOutClient();

        const Walk walk = RunWalk(LocalFolder(), rootLocalName, m_api->PickCode(root));

        // A whole walk counts six: the root, A, B, C, D and f.
        QCOMPARE(walk.result, whole ? 6 : -1);
        // Without a login the walk has to stop before it sends anything, not fail on the service's
        // answer.
        if (!signedIn)
            QVERIFY(m_api->Service().Requests().isEmpty());
    }

    // Expected names follow a few rules. Slashes, backslashes and control characters each become
    // one underscore. A name made only of dots and blanks is replaced throughout, so "." gives "_"
    // and ". ." gives "___", while dots beside other characters stay. Names are cut to 255 bytes
    // of UTF-8 without splitting a character.
    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("localName");
        QTest::newRow("parent") << ".."
                                << "__";
        QTest::newRow("climbing path") << "a/../../b"
                                       << "a_.._.._b";
        QTest::newRow("blanks") << "   "
                                << "___";
        QTest::newRow("dots and blanks") << ". ."
                                         << "___";
        QTest::newRow("windows separators") << "..\\..\\x"
                                            << ".._.._x";
        QTest::newRow("dot") << "."
                             << "_";
        QTest::newRow("control characters") << QStringLiteral("a\x1b[2Jb\x07") << "a_[2Jb_";
        // 3 bytes each in UTF-8: 85 of them fill 255 bytes.
        QTest::newRow("Chinese over 255 bytes")
            << QString(100, QChar(0x6587)) << QString(85, QChar(0x6587));
        QTest::newRow("300 bytes") << QString(300, 'n') << QString(255, 'n');
    }

    // Folder and file share the name because they are named at different points: the folder during
    // the walk, the file when its address reply is read. Both have to arrive at the same local
    // name.
    void hostileNamesStayInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, localName);
        const qint64 root = m_api->AddFolder(kRootName);
        const qint64 folder = m_api->AddFolder(name, root);
        const qint64 file = m_api->AddFile(name, "bytes", folder);

        const Walk walk = RunWalk(LocalFolder(), kRootName, m_api->PickCode(root));
        QCOMPARE(walk.result, 3);
        const QString folderPath
            = LocalFolder() + kRootName + QLatin1Char('/') + localName + QLatin1Char('/');
        QCOMPARE(walk.pathTable.value(QString::number(folder)), folderPath);

        // Files are appended after all folders, so the last of the three entries is the file.
        TransferElementInfo element = walk.list.last();
        QCOMPARE(element.fileid, QString::number(file));
        const Address address = FetchAddress(element.pick, element);
        QCOMPARE(address.result, 1);
        // Path and name together must lie exactly one level below the renamed folder, which shows
        // that nothing in the name climbed out of it.
        QCOMPARE(address.element.path + address.element.localname, folderPath + localName);
        QVERIFY(!address.address.isEmpty());
    }

    // Refused whole, in a bounded number of pages, with the code the task
    // shows: a tree whose paths the system cannot take, a listing without end.
    void hostileTreeIsRefused_data()
    {
        QTest::addColumn<bool>("deep");
        QTest::addColumn<int>("result");
        // Pages asked at most: a deep tree is refused where it passes the limit.
        QTest::addColumn<int>("pages");
        // Each name is 56 letters and a four-digit number, 60 bytes. Three to a page, 3,000
        // folders would take 1,000 pages, so the limit of 100 holds only if the walk gives up as
        // soon as a path grows too long.
        QTest::newRow("3,000 nested folders of 60-byte names")
            << true << int(Requester::kWalkPathTooLong) << 100;
        // The root alone needs one folder page, which is the one added to the limit on pages.
        QTest::newRow("a listing that always says more")
            << false << int(Requester::kWalkTooLarge) << Requester::kMaxWalkPages + 1;
    }

    void hostileTreeIsRefused()
    {
        QFETCH(bool, deep);
        QFETCH(int, result);
        QFETCH(int, pages);
        const qint64 root = m_api->AddFolder(kRootName);
        if (deep) {
            qint64 parent = root;
            for (int level = 0; level < 3000; ++level)
                parent = m_api->AddFolder(QString(56, 'd') + QString::number(level + 1000), parent);
        } else {
            // Answers every file page with an empty list and the promise of another. As the list
            // never grows, only a count of pages can end the walk.
            m_api->Service().AddRoute(
                QStringLiteral("GET"),
                QString::fromLatin1(ServiceHosts::kApi),
                "/pc/ufile/downfiles",
                [](const FakeRequest &, FakeReply &reply) {
                    reply.SetJson({{QStringLiteral("state"), true},
                                   {QStringLiteral("data"),
                                    QJsonObject{{QStringLiteral("has_next_page"), true},
                                                {QStringLiteral("list"), QJsonArray()}}}});
                });
        }

        const Walk walk = RunWalk(LocalFolder(), kRootName, m_api->PickCode(root));
        QCOMPARE(walk.result, result);
        // Counts the requests as well as the result: the right code after reading the whole tree
        // would still be a failure here. The actual number is printed when the check fails.
        QVERIFY2(m_api->Service().Requests().size() <= pages,
                 qPrintable(QString::number(m_api->Service().Requests().size())));
    }

    // A blocked file is no failed request: the result stays 1, and the reason is put in the
    // element with an empty address. %1 in a message is the file's id, known only once
    // downloadAddress has added the file.
    void downloadAddress_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("errorcode");
        QTest::addColumn<QString>("message");
        QTest::newRow("served") << QVariantMap() << 0 << 0 << QString();
        QTest::newRow("breaks the rules, appealable")
            << QVariantMap{{"is_violation", true}, {"can_appeal", true}} << 0x8007 << 414
            << QStringLiteral("文件含违规内容！@@@&source_key=%1");
        QTest::newRow("breaks the rules") << QVariantMap{{"is_violation", true}} << 0x8007 << 414
                                          << QStringLiteral("文件含违规内容！");
        QTest::newRow("under review")
            << QVariantMap{{"is_inreview", true}} << 0x8008 << 0 << QString();
    }

    void downloadAddress()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(int, error);
        QFETCH(int, errorcode);
        QFETCH(QString, message);
        const QByteArray content = "the file's own bytes";
        const qint64 id = m_api->AddFile(QStringLiteral("report.pdf"), content, 0, fields);
        TransferElementInfo element;
        // Everything but the path and an old message is left empty, so name, size and hash must
        // come from the reply. The old text has to be gone afterwards, even where no new message
        // replaces it.
        element.path = LocalFolder();
        element.message = QStringLiteral("old text");

        const Address address = FetchAddress(m_api->PickCode(id), element);

        QCOMPARE(address.result, 1);
        QCOMPARE(address.element.fileid, QString::number(id));
        QCOMPARE(address.element.name, QStringLiteral("report.pdf"));
        QCOMPARE(address.element.localname, QStringLiteral("report.pdf"));
        QCOMPARE(address.element.filesize, qint64(content.size()));
        QCOMPARE(address.element.sha1, FakeRouteHelpers::Sha1Hex(content));
        QCOMPARE(address.element.error, error);
        QCOMPARE(address.element.errorcode, errorcode);
        QCOMPARE(address.element.message, message.contains("%1") ? message.arg(id) : message);
        QCOMPARE(address.address.isEmpty(), error != 0);
        // value(0) gives an empty request when none was sent, so the next check fails cleanly
        // where indexing would go out of range.
        const FakeRequest sent = m_api->RequestsTo("POST", "/pc/ufile/downurl").value(0);
        QVERIFY(sent.encoded && sent.messageEncoded);
        // No address exists for a blocked file, so there is nothing to fetch.
        if (error != 0)
            return;
        QCOMPARE(Download(address), qMakePair(200, content));
        // Both ends of a byte range are included: 4-7 is four bytes, here "file", and the status
        // changes from 200 to 206.
        QCOMPARE(Download(address, "bytes=4-7"), qMakePair(206, content.mid(4, 4)));
        // The same address without its cookies is refused, so whoever downloads has to carry both.
        Address stranger = address;
        stranger.cookies.clear();
        QCOMPARE(Download(stranger).first, 403);
    }

    // What the element already holds wins over the reply. The size stays 3 although the file has
    // 10 bytes, and the name stays "kept"; only the address is new. downloadAddress shows the
    // other half, where empty fields are filled.
    void knownFieldsAreKept()
    {
        const qint64 id = m_api->AddFile(QStringLiteral("new name"), "0123456789");
        TransferElementInfo element;
        element.path = LocalFolder();
        element.fileid = QString::number(id);
        element.name = element.localname = QStringLiteral("kept");
        element.filesize = 3;
        element.sha1 = QStringLiteral("ABC");
        const Address address = FetchAddress(m_api->PickCode(id), element);
        QCOMPARE(address.result, 1);
        QCOMPARE(address.element.name, QStringLiteral("kept"));
        QCOMPARE(address.element.filesize, qint64(3));
        QCOMPARE(address.element.sha1, QStringLiteral("ABC"));
        QVERIFY(!address.address.isEmpty());
    }

    // No file has this pick code. The service's own code and text must end up in the element,
    // because the result says no more than -1.
    void refusedAddressKeepsServiceReason()
    {
        TransferElementInfo element;
        const Address address = FetchAddress(QStringLiteral("pc999999"), element);
        QCOMPARE(address.result, -1);
        QCOMPARE(address.element.errorcode, 50028);
        QCOMPARE(address.element.message, QStringLiteral("文件不存在"));
    }

    // A requested stop ends the wait with nothing sent. A limiter that stays full only delays the
    // request: it is sent once in the end, and succeeds.
    void addressWaitEnds_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sent");
        QTest::newRow("stop requested") << true << -1 << 0;
        QTest::newRow("limiter never frees") << false << 1 << 1;
    }

    void addressWaitEnds()
    {
        QFETCH(bool, stop);
        QFETCH(int, result);
        QFETCH(int, sent);
        const qint64 id = m_api->AddFile(QStringLiteral("x"), "x");
        const QString url
            = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/downurl"));
        // Fake time runs in the past, so that its records are gone once the real clock is back.
        qint64 now = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
        // The clock source refers to the local variable now, so it has to be removed before the
        // function returns.
        Clock::SetSourceForTest([&now] { return now; });
        RequestFlowContrl *flow = RequestFlowContrl::GetInstance();
        // Records 31 requests to the address route at the present fake time, enough to make the
        // next one wait.
        auto fill = [&] {
            for (int i = 0; i < 31; ++i)
                flow->AddRequest(url);
        };
        // The limiter must be full before the first look, or the request would go out without
        // asking the stop function.
        fill();
        qint64 waitedMs = 0;
        // Each look at the stop flag moves time on and keeps the limiter full.
        const Address address = FetchAddress(m_api->PickCode(id), TransferElementInfo(), [&] {
            now += 1000;
            waitedMs += 1000;
            fill();
            return stop;
        });
        // Placed before the comparisons, because a failed QCOMPARE returns at once and would leave
        // the clock calling into a local that no longer exists.
        Clock::SetSourceForTest({});
        QCOMPARE(address.result, result);
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/downurl").size(), sent);
        // At a second per look, the wait must last at least 30 looks before the request goes out
        // anyway.
        if (!stop)
            QVERIFY(waitedMs >= 30000);
    }

    // The size may come as a number or as text. 6442450944 is one and a half times 2^32, so a
    // 32-bit value would lose part of it. Values of another kind read as 0 and don't fail the
    // walk.
    void fileSizeReadsNumberOrText_data()
    {
        QTest::addColumn<QVariant>("fs");
        QTest::addColumn<qint64>("size");
        QTest::newRow("number") << QVariant(1048576.0) << qint64(1048576);
        QTest::newRow("text") << QVariant(QStringLiteral("1048576")) << qint64(1048576);
        QTest::newRow("beyond 32 bits")
            << QVariant(QStringLiteral("6442450944")) << qint64(6442450944);
        QTest::newRow("unreadable text") << QVariant(QStringLiteral("big")) << qint64(0);
        QTest::newRow("boolean") << QVariant(true) << qint64(0);
    }

    void fileSizeReadsNumberOrText()
    {
        QFETCH(QVariant, fs);
        QFETCH(qint64, size);
        const qint64 root = m_api->AddFolder(kRootName);
        m_api->AddFile(QStringLiteral("f"), "x", root, {{"fs", fs}});
        const Walk walk = RunWalk(LocalFolder(), kRootName, m_api->PickCode(root));
        // The root and the one file; the file is the last entry.
        QCOMPARE(walk.result, 2);
        QCOMPARE(walk.list.last().filesize, size);
    }

    // A reply that can be read replaces code and message even when they are absent: success sets 0
    // and an empty text. One that isn't JSON leaves the earlier 1 and "old" alone. State must be
    // the boolean true, so the text "true" is a refusal and its data isn't handed out.
    void parseDownloadAddr_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("errorcode");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << QByteArray(R"({"state":true,"data":"sealed"})") << 1 << "sealed"
                                 << 0 << QString();
        QTest::newRow("refused") << QByteArray(R"({"state":false,"errno":50003,"msg":"gone"})")
                                 << -1 << QString() << 50003 << "gone";
        QTest::newRow("state as text")
            << QByteArray(R"({"state":"true","data":"sealed","errno":7})") << -1 << QString() << 7
            << QString();
        QTest::newRow("not json") << QByteArray("<html>") << -1 << QString() << 1 << "old";
    }

    void parseDownloadAddr()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QString, data);
        QFETCH(int, errorcode);
        QFETCH(QString, message);
        // Starts with values that no readable reply in the table gives, so a field left alone can
        // be told from one that was cleared.
        TransferElementInfo element;
        element.errorcode = 1;
        element.message = QStringLiteral("old");
        QString out;
        QCOMPARE(Requester::GetInstance()->ParseDownloadAddr(reply, &out, &element), result);
        QCOMPARE(out, data);
        QCOMPARE(element.errorcode, errorcode);
        QCOMPARE(element.message, message);
    }

    // Sent unescaped, this pick code would bring a second page parameter, and its + would be read
    // as a blank. The walk itself fails, since no such folder exists; what counts is that the
    // service gets the code whole and is asked for page 1.
    void pickCodeTravelsEscaped()
    {
        const QString pick = QStringLiteral("pc1&page=9+x");
        const Walk walk = RunWalk(LocalFolder(), kRootName, pick);
        QCOMPARE(walk.result, -1);
        const FakeRequest sent = m_api->RequestsTo("GET", "/pc/ufile/downfolders").value(0);
        QCOMPARE(sent.params.value("pickcode"), pick);
        QCOMPARE(sent.params.value("page"), QStringLiteral("1"));
    }

    // The page is complete apart from its state, so the text "true" alone has to make it
    // unreadable. Both parsers report through status, which is set back to 1 in between so that
    // the second -1 can't be left over from the first.
    void pageWithStateAsTextIsUnreadable()
    {
        const QByteArray page = R"({"state":"true","data":{"has_next_page":false,)"
                                R"("root":{"fid":"1","fn":"R"},"list":[]}})";
        Requester *requester = Requester::GetInstance();
        QMap<QString, QString> table;
        QList<TransferElementInfo> list;
        int status = 1;
        requester->ParseAllDir(page, LocalFolder(), kRootName, &table, &list, &status);
        QCOMPARE(status, -1);
        QVERIFY(list.isEmpty());
        status = 1;
        requester->ParseAllFile(page, table, &list, &status);
        QCOMPARE(status, -1);
    }
};

VYN_TEST_MAIN(TestRequesterDownload)
#include "tst_requesterdownload.moc"
