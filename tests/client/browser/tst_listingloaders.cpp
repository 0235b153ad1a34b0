/*
 * Checks how each listing loader asks the service for a page and turns the reply into a CDirNode.
 * Load picks the loader by folder id and returns 1 for a loaded page, 0 for a refusal by the
 * service and -1 for a failed exchange. The queries test inspects the recorded request, the
 * parsers test swaps in a canned reply and compares the map built by Described, and later tests
 * run against items stored in the fake. One FakeApi serves the whole class, so init clears
 * recorded requests and cleanup restores routes and faults, while added files stay.
 */
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LabelInfo.h"
#include "client/records/LoginInfo.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeListRoutes.h"
#include "testing/fakeservice/FakeListingRoutes.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeShareListRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

// Both types are used as columns of test data, and QVariant can carry them only once they are
// declared.
Q_DECLARE_METATYPE(FileListRequest)
Q_DECLARE_METATYPE(FakeFault)

namespace {
// Where the fixture of a list's reply is served.
QPair<QString, QByteArray> RouteOf(const QString &cid)
{
    const QString api = QString::fromLatin1(ServiceHosts::kApi);
    const QMap<QString, QByteArray> paths{{SearchFolderId, "/pc/ufile/search"},
                                          {ShareFolderId, "/pc/share/slist"},
                                          {RecycleFolderId, "/pc/rb"},
                                          {ReceiveFolderId, "/pc/history/receive_list"}};
    // Offline tasks live on a host of their own, so host and path are returned together.
    if (cid == QLatin1String(LinkTaskFolderId))
        return {QString::fromLatin1(ServiceHosts::kOfflineTask), "/lixian/"};
    // Ids not in the map, such as real folder numbers, are served by the plain file listing.
    return {api, paths.value(cid, "/pc/ufile/files")};
}

// Pages count from 0. The defaults ask for the first page with no scope, search key or filter.
FileListRequest Request(const QString &cid,
                        int page = 0,
                        const QString &scope = QString(),
                        const QString &key = QString(),
                        int filter = 0)
{
    return {cid, page, scope, key, filter, 1};
}

// The id, key and filter are put on the page before the loader runs, as the loader takes the page
// along with the request.
int Load(const FileListRequest &request, CDirNode *page)
{
    page->SetId(request.cid);
    page->SetSearchKey(request.key);
    page->SetFilterType(request.filterType);
    return CFileSystemThread::LoaderFor(request.cid)(request, page);
}

// Writes the path as id:name pairs, such as "0:根目录|12:照片", so that one comparison covers its
// order, ids and names.
QString Joined(const CDirNode::Path &path)
{
    QStringList parts;
    for (const auto &entry : path)
        parts.append(entry.first + QLatin1Char(':') + entry.second);
    return parts.join(QLatin1Char('|'));
}

// Writes each label with its default flag, such as "工作:1,旅行:0".
QString LabelsOf(const CNode &node)
{
    QList<LabelInfo> labels;
    node.GetLabels(&labels);
    QStringList parts;
    for (const LabelInfo &label : labels)
        parts.append(label.name + QLatin1Char(':') + QString::number(label.is_default));
    return parts.join(QLatin1Char(','));
}

// Reads the share and the offline task fields from any node, whatever list it came from. The
// starting values are what a row sees if a getter leaves its argument untouched.
void DescribeShareAndTask(const CNode &node, QVariantMap *out)
{
    int expire = 0, state = 0;
    QString renewal, duration, received, url;
    bool violating = false, appealable = false;
    node.GetShareInfo(
        &expire, &renewal, &duration, &state, &received, &url, &violating, &appealable);
    out->insert("shareState", node.GetShareState());
    out->insert("expire", expire);
    out->insert("renewal", renewal);
    out->insert("shareUrl", url);
    out->insert("snap", node.GetSnapId());
    QString linkUrl;
    int rate = 0, percent = 0, move = 0, status = 0, err = 0;
    bool canAppeal = false;
    node.GetLinkTaskInfo(&linkUrl, &rate, &percent, &move, &status, &err, &canAppeal);
    out->insert("linkUrl", linkUrl);
    out->insert("percent", percent);
    out->insert("status", status);
    out->insert("canAppeal", canAppeal);
}

// What a row can check: the page's own facts and those of its first child.
QVariantMap Described(const CDirNode &page)
{
    int quotaTotal = 0, quota = 0;
    page.GetQuota(&quotaTotal, &quota);
    QString order;
    // GetOrder gives two answers: the column through the pointer and the ascending flag as its
    // result.
    const bool asc = page.GetOrder(&order);
    QString cloudDownload;
    // This id belongs to DataCenter and not to the page, so it would survive from one row to the
    // next if init did not clear it.
    DataCenter::GetInstance()->GetSpecialDirId(&cloudDownload);
    QVariantMap out{{"count", page.GetTotalCount()},
                    {"pages", page.GetPageCount()},
                    {"pageSize", page.GetPageSize()},
                    {"order", order},
                    {"asc", asc},
                    {"path", Joined(page.GetPath())},
                    {"rbPass", page.GetRbPass()},
                    {"defineCode", page.CanDefineReceiveCode()},
                    {"quotaTotal", quotaTotal},
                    {"quota", quota},
                    {"children", page.GetChildren().size()},
                    {"cloudDownload", cloudDownload}};
    // An empty page has no child keys in the map; a row that expects one then fails in CompareKeys
    // with the name of that key.
    if (page.GetChildren().isEmpty())
        return out;
    const CNode &node = *page.GetChildren().first();
    // The cast decides the "class" key. It gives a null pointer for a folder, and the fields that
    // only files have are then filled with empty values.
    const auto *file = dynamic_cast<const CFileNode *>(&node);
    out.insert({{"class", file ? "file" : "dir"},
                {"kind", node.GetType()},
                {"id", node.GetId()},
                {"name", node.GetName()},
                {"parent", node.GetParentId()},
                {"realParent", node.GetRealParentId()},
                {"parentName", node.GetParentName()},
                {"realFile", node.GetRealFileId()},
                {"page", node.GetPage()},
                {"time", node.GetUpdateTime()},
                {"size", node.GetSize()},
                {"pick", node.GetPickCode()},
                {"private", node.GetPrivate()},
                {"mark", node.GetIsMark()},
                {"open", node.GetOpenTime()},
                {"ic", node.GetIc()},
                {"fco", node.GetFco()},
                {"ext", node.GetFileExt()},
                {"labels", LabelsOf(node)},
                {"picture", node.IsPicture()},
                {"video", node.IsVideo()},
                {"audio", node.IsAudio()},
                {"sha1", file ? file->GetSha1() : QString()},
                {"thumb", file ? file->GetThumbUrl() : QString()},
                {"definition", file ? file->GetDefinition() : 0},
                {"playLong", file ? file->GetPlayLong() : 0}});
    DescribeShareAndTask(node, &out);
    return out;
}

// Checks just the keys a row names, so each row can state only the facts it is about. Values are
// compared as text: an int 123 equals a 64-bit 123, but true becomes "true" and does not equal 1.
void CompareKeys(const QVariantMap &actual, const QVariantMap &expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A misspelled key would otherwise read as an empty text and could match an expected empty
        // value.
        QVERIFY2(actual.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(actual.value(it.key()).toString(), it.value().toString());
    }
}

// Gives the rows a short way to write a map; if a key is repeated, the last value wins.
QVariantMap Fields(std::initializer_list<std::pair<QString, QVariant>> pairs)
{
    QVariantMap map;
    for (const auto &pair : pairs)
        map.insert(pair.first, pair.second);
    return map;
}
} // namespace

class TestListingLoaders : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so folders and files added by one test or row are still
    // there for the next. Tests therefore work in folders they create themselves.
    FakeApi m_api;

    // The newest request of any kind, so it must be read straight after the load. With none
    // recorded, a default FakeRequest makes the comparisons fail instead of calling last() on an
    // empty list.
    FakeRequest LastListing()
    {
        const QList<FakeRequest> requests = m_api.Service().Requests();
        return requests.isEmpty() ? FakeRequest() : requests.last();
    }

    qint64 AddFolder(const QString &name, qint64 parent = 0, const QVariantMap &fields = {})
    {
        return m_api.AddFolder(name, parent, fields);
    }

    // The content is the name in UTF-8, so the size follows from the name: "clip.mp4" is 8 bytes
    // long.
    qint64 AddFile(const QString &name, qint64 parent = 0, const QVariantMap &fields = {})
    {
        return m_api.AddFile(name, name.toUtf8(), parent, fields);
    }

    QStringList Names(const CDirNode &page) const
    {
        QStringList names;
        for (const CNode *child : page.GetChildren())
            names.append(child->GetName());
        return names;
    }

    // A failed load gives a marker text, so it cannot pass for a folder that is simply empty.
    QStringList LoadNames(const FileListRequest &request)
    {
        CDirNode page;
        if (Load(request, &page) != 1)
            return {QStringLiteral("<failed>")};
        return Names(page);
    }

private slots:
    void initTestCase() { QVERIFY(m_api.IsRunning()); }

    // Requests must be cleared for the tests that look at the last one or expect none, and the
    // special folder id for the rows that expect it to stay empty.
    void init()
    {
        m_api.Service().ClearRequests();
        DataCenter::GetInstance()->SetSpecialDirId(QString());
    }

    void cleanup()
    {
        // Fixtures replace the list routes; the real ones come back.
        AddListingRoutes(m_api.Service());
        AddListRoutes(m_api.Service());
        AddShareListRoutes(m_api.Service());
        AddOfflineRoutes(m_api.Service());
        // A fault left on the file listing would make later tests of that route fail.
        m_api.Service().ClearFaults();
    }

    // The params column holds name=value pairs after decoding and absent holds names that must not
    // be sent. The raw column is a piece of the query before decoding, for rows where the encoding
    // itself matters.
    void queries_data()
    {
        QTest::addColumn<FileListRequest>("request");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QByteArray>("raw");
        const QString api = QString::fromLatin1(ServiceHosts::kApi);
        // What the plain file listing sends in each case; rows add their own parameters to it.
        const QStringList listing{"user_id=10001", "limit=100", "aid=1", "asc=1", "show_dir=1"};
        // The offset is the page times the limit: page 2 with 100 per page starts at 200.
        QTest::newRow("folder page 2")
            << Request("42", 2) << api << QByteArray("/pc/ufile/files")
            << listing + QStringList{"offset=200", "cid=42", "record_open_time=1", "custom_order=0"}
            << QStringList{"star", "type", "o"} << QByteArray();
        // The whole text must arrive as the value of cid. If it were not encoded, the service
        // would see a second parameter, star=1.
        QTest::newRow("an id cannot add a parameter")
            << Request("42&star=1") << api << QByteArray("/pc/ufile/files")
            << QStringList{"cid=42&star=1"} << QStringList{"star"} << QByteArray();
        // The filter folder has no number of its own, so the scope 42 is sent as cid. The starred
        // filter adds star=1 and sorts by name in place of custom_order.
        QTest::newRow("starred under a folder")
            << Request(FilterFolderId, 1, "42", "", StarredFilterType) << api
            << QByteArray("/pc/ufile/files")
            << listing + QStringList{"offset=100", "cid=42", "star=1", "o=file_name"}
            << QStringList{"type", "custom_order"} << QByteArray();
        // Another filter number goes out as type, and star stays away.
        QTest::newRow("pictures under the root")
            << Request(FilterFolderId, 0, "0", "", 2) << api << QByteArray("/pc/ufile/files")
            << listing + QStringList{"offset=0", "cid=0", "type=2", "record_open_time=1"}
            << QStringList{"star"} << QByteArray();
        // A key that ends in the label marker is a label id: "7" plus the marker becomes
        // file_label=7, and no search text is sent.
        QTest::newRow("label key")
            << Request(SearchFolderId, 0, "42", QStringLiteral("7") + LabelSearchMarker) << api
            << QByteArray("/pc/ufile/search")
            << QStringList{"user_id=10001", "offset=0", "limit=100", "cid=42", "file_label=7"}
            << QStringList{"search_value"} << QByteArray();
        // With nothing before the marker the label is sent empty, and an empty scope becomes
        // cid=0, the root.
        QTest::newRow("bare label marker")
            << Request(SearchFolderId, 0, "", LabelSearchMarker) << api
            << QByteArray("/pc/ufile/search") << QStringList{"file_label=", "cid=0"}
            << QStringList{"search_value"} << QByteArray("&file_label=");
        // The blank must be written as %20. Decoded parameters alone could not tell this from a
        // "+", hence the raw column.
        QTest::newRow("text with a blank, empty scope")
            << Request(SearchFolderId, 3, "", "a b") << api << QByteArray("/pc/ufile/search")
            << QStringList{"search_value=a b", "cid=0", "offset=300"} << QStringList{"file_label"}
            << QByteArray("&search_value=a%20b");
        // The text is sent as UTF-8 with three encoded bytes for each of the two characters.
        QTest::newRow("Chinese text")
            << Request(SearchFolderId, 0, "42", "照片") << api << QByteArray("/pc/ufile/search")
            << QStringList{"search_value=照片"} << QStringList{}
            << QByteArray("&search_value=%E7%85%A7%E7%89%87");
        QTest::newRow("shares page 1")
            << Request(ShareFolderId, 1) << api << QByteArray("/pc/share/slist")
            << QStringList{"user_id=10001", "offset=100", "limit=100"} << QStringList{}
            << QByteArray();
        QTest::newRow("recycle bin") << Request(RecycleFolderId) << api << QByteArray("/pc/rb")
                                     << QStringList{"user_id=10001", "offset=0", "limit=100"}
                                     << QStringList{} << QByteArray();
        QTest::newRow("received files")
            << Request(ReceiveFolderId, 2) << api << QByteArray("/pc/history/receive_list")
            << QStringList{"user_id=10001", "offset=200", "limit=100"} << QStringList{}
            << QByteArray();
        // This service counts pages from 1 and takes no offset, so index 3 is sent as page 4. The
        // user id also goes by another name, uid.
        QTest::newRow("offline page index 3 sent as 4")
            << Request(LinkTaskFolderId, 3) << QString::fromLatin1(ServiceHosts::kOfflineTask)
            << QByteArray("/lixian/")
            << QStringList{"ct=lixian", "ac=task_lists", "uid=10001", "page=4"}
            << QStringList{"offset", "user_id"} << QByteArray();
    }

    // The result of Load is ignored on purpose: folder 42 need not exist, since only the request
    // matters here.
    void queries()
    {
        QFETCH(FileListRequest, request);
        QFETCH(QString, label);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, params);
        QFETCH(QStringList, absent);
        QFETCH(QByteArray, raw);
        CDirNode page;
        Load(request, &page);
        const FakeRequest sent = LastListing();
        QCOMPARE(sent.method, QStringLiteral("GET"));
        QCOMPARE(sent.label, label);
        QCOMPARE(sent.path, path);
        for (const QString &param : params) {
            // Splits at the first "=" and keeps the rest together, so "cid=42&star=1" gives the
            // name cid and the value "42&star=1".
            const QString name = param.section(QLatin1Char('='), 0, 0);
            QVERIFY2(sent.params.contains(name), qPrintable(name));
            QCOMPARE(sent.params.value(name), param.section(QLatin1Char('='), 1));
        }
        for (const QString &name : absent)
            QVERIFY2(!sent.params.contains(name), qPrintable(name));
        // An empty raw text is contained in any query, so rows without one pass this line.
        QVERIFY2(FakeApi::PlainQuery(sent).contains(raw), FakeApi::PlainQuery(sent).constData());
        // Each listing request must carry the login cookie.
        QVERIFY(sent.Header("cookie").contains("UID="));
    }

    // Each row is a folder id, a reply, the expected return code and the facts to check. The rows
    // pin down which JSON type each loader accepts for a field; this differs between the lists, so
    // a shared reading helper could easily break one of them.
    void parsers_data()
    {
        QTest::addColumn<QString>("cid");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QVariantMap>("expected");
        const QString files = QStringLiteral("12");
        // For plain files a numeric errno is a refusal, and the next row shows that the same field
        // as text is ignored. The share list does the reverse.
        QTest::newRow("files: errno as number refuses")
            << files << Json("{'state':false,'errno':20004}") << 0 << QVariantMap();
        QTest::newRow("files: errno as text reads as none")
            << files << Json("{'errno':'20004','count':1,'data':[{'fc':'1','fid':'9'}]}") << 1
            << Fields({{"count", 1}, {"id", "9"}});
        // A body that is not JSON counts as a failed exchange, -1, and not as a refusal by the
        // service, 0.
        QTest::newRow("files: no JSON is a failed exchange")
            << files << QByteArray("<html>502</html>") << -1 << QVariantMap();
        // With 100 entries per page, 250 entries make 3 pages. The path repeats cid 12, and only
        // its first entry is kept.
        QTest::newRow("files: folder, order and path")
            << files
            << Json("{'count':250,'order':'file_name','is_asc':1,'data':[{'fc':'0','fid':'5',"
                    "'fn':'相册','pid':'12','uet':'1700000000','pc':'pc5','isp':1,'ism':'1',"
                    "'opt':1700000100,'ic':'1','fco':'cover'}],'path':[{'cid':'0','name':'根目录'},"
                    "{'cid':'12','name':'照片'},{'cid':'12','name':'again'}]}")
            << 1
            << Fields({{"count", 250},
                       {"pages", 3},
                       {"order", "file_name"},
                       {"asc", true},
                       {"path", "0:根目录|12:照片"},
                       {"class", "dir"},
                       {"kind", 0},
                       {"id", "5"},
                       {"parent", "12"},
                       {"realParent", "12"},
                       {"time", "1700000000"},
                       {"pick", "pc5"},
                       {"private", 1},
                       {"mark", 1},
                       {"open", 1700000100},
                       {"ic", 1},
                       {"fco", "cover"},
                       {"page", 0}});
        // Numbers are not read from text or the reverse: a count of '3' gives 0 and a numeric fid
        // gives an empty id. The flags differ from each other, as ism must be text and isp a
        // number; the row above has both in the accepted form.
        QTest::newRow("files: wrong-typed fields read empty")
            << files
            << Json(
                   "{'count':'3','data':[{'fc':'1','fid':7,'fs':123,'ism':1,'isp':'1','opt':'5'}]}")
            << 1
            << Fields({{"count", 0},
                       {"id", ""},
                       {"size", 0},
                       {"mark", 0},
                       {"private", 0},
                       {"open", 0}});
        // The v_img field is enough to make a video, even though the name ends in .bin and there
        // is no play length.
        QTest::newRow("files: v_img without play_long is a video")
            << files << Json("{'data':[{'fc':'1','fn':'x.bin','v_img':'http://v/1.jpg'}]}") << 1
            << Fields({{"video", true}, {"playLong", 0}, {"audio", false}});
        // 62914560 bytes are 60 MiB. At that size the file no longer counts as a picture, yet its
        // thumbnail is kept; the recycle bin drops the thumbnail as well.
        QTest::newRow("files: 60 MiB JPEG keeps its thumbnail, no picture flag")
            << files
            << Json("{'data':[{'fc':'1','fn':'big.jpg','ico':'jpg','fs':'62914560',"
                    "'thumb':'http://t/1?s=1'}]}")
            << 1 << Fields({{"size", 62914560}, {"thumb", "http://t/1?s=1"}, {"picture", false}});
        // The counterpart below the size limit: 10485760 bytes are 10 MiB, and both picture flag
        // and thumbnail are set.
        QTest::newRow("files: 10 MiB JPEG is a picture")
            << files
            << Json("{'data':[{'fc':'1','fn':'a.jpg','ico':'jpg','fs':'10485760','thumb':'t'}]}")
            << 1 << Fields({{"thumb", "t"}, {"picture", true}});
        QTest::newRow("files: svg keeps no thumbnail")
            << files << Json("{'data':[{'fc':'1','fn':'a.svg','ico':'svg','thumb':'t'}]}") << 1
            << Fields({{"thumb", ""}, {"picture", false}});
        // An audio file has its cover in muc, which takes the place of the thumbnail. A play
        // length of 200.7 is cut to 200, not rounded.
        QTest::newRow("files: audio takes its cover")
            << files
            << Json("{'data':[{'fc':'1','fn':'song.mp3','ico':'mp3','play_long':200.7,"
                    "'muc':'http://m/album/1'}]}")
            << 1
            << Fields({{"audio", true},
                       {"thumb", "http://m/album/1"},
                       {"playLong", 200},
                       {"video", false}});
        // The doubled backslashes reach the JSON parser as \n and \r, so the name really contains
        // line breaks before they are removed.
        QTest::newRow("files: line breaks leave names")
            << files << Json("{'data':[{'fc':'1','fn':'a\\nb\\r.txt'}]}") << 1
            << Fields({{"name", "ab.txt"}});
        // The default flag follows the name and not is_default: 工作 says 0 and 个人 says nothing, yet
        // both come out as 1.
        QTest::newRow("files: 工作 is a default label")
            << files
            << Json("{'data':[{'fc':'1','fl':[{'id':'1','name':'工作','is_default':0},"
                    "{'id':'2','name':'旅行','is_default':0},{'id':'3','name':'个人'}]}]}")
            << 1 << Fields({{"labels", "工作:1,旅行:0,个人:1"}});
        // Only the second entry becomes a child; the first has a kind that is neither folder nor
        // file.
        QTest::newRow("files: an unknown kind is skipped")
            << files << Json("{'count':2,'data':[{'fc':'2','fid':'1'},{'fc':'1','fid':'2'}]}") << 1
            << Fields({{"children", 1}, {"id", "2"}});
        // The id of this folder is remembered only when it is found while listing the root, "0".
        // The next row has the same entry in folder 12 and must leave the id empty.
        QTest::newRow("files: 云下载 at the root")
            << QStringLiteral("0") << Json("{'data':[{'fc':'0','fid':'88','fn':'云下载'}]}") << 1
            << Fields({{"cloudDownload", "88"}});
        QTest::newRow("files: 云下载 elsewhere")
            << files << Json("{'data':[{'fc':'0','fid':'88','fn':'云下载'}]}") << 1
            << Fields({{"cloudDownload", ""}});
        // A search ignores the order and path in the reply. The node's parent is the fixed text
        // "000_Vyn", and the folder it really lies in, 1, is kept as its real parent.
        QTest::newRow("search: folder")
            << QString(SearchFolderId)
            << Json("{'errno':0,'count':2,'order':'x','path':[{'cid':'1'}],'data':[{'type':0,"
                    "'category_name':'a\\nb','category_id':'3','parent_id':'1','utime':'10',"
                    "'pick_code':'p','is_mark':'1','is_private':1}]}")
            << 1
            << Fields({{"count", 2},
                       {"order", ""},
                       {"path", ""},
                       {"class", "dir"},
                       {"name", "ab"},
                       {"id", "3"},
                       {"realParent", "1"},
                       {"parent", "000_Vyn"},
                       {"time", "10"},
                       {"mark", 1},
                       {"private", 1}});
        // The entry of type 5 is skipped. Of the thumbnail address only the part from the "?" on
        // is kept.
        QTest::newRow("search: file with the query of its thumbnail")
            << QString(SearchFolderId)
            << Json("{'data':[{'type':5},{'type':1,'file_name':'p.jpg','file_id':'4',"
                    "'category_id':'2','user_utime':'11','ico':'jpg','file_size':'1000',"
                    "'thumb_url':'http://t/x/y.jpg?s=abc&t=1'}]}")
            << 1
            << Fields({{"children", 1},
                       {"class", "file"},
                       {"id", "4"},
                       {"realParent", "2"},
                       {"size", 1000},
                       {"thumb", "?s=abc&t=1"},
                       {"picture", true}});
        QTest::newRow("search: errno refuses")
            << QString(SearchFolderId) << Json("{'errno':1}") << 0 << QVariantMap();
        // Shares refuse on an errno given as text; the next row shows that a number there is read
        // as no error and the list is loaded.
        QTest::newRow("shares: errno as text refuses")
            << QString(ShareFolderId) << Json("{'errno':'1','error':'x'}") << 0 << QVariantMap();
        // The receive code ends up in the pick code and the share code in the id. The trailing \r
        // leaves the title, and -1 is kept as the expiry time.
        QTest::newRow("shares: errno as number reads as none")
            << QString(ShareFolderId)
            << Json("{'errno':5,'count':1,'define_receive_code':1,'list':[{'share_code':'s1',"
                    "'file_category':0,'share_title':'t\\r','share_state':'2','share_ex_time':-1,"
                    "'auto_renewal':'1','share_url':'u','snap_id':'sn','receive_code':'abcd',"
                    "'file_size':'2048','create_time':'99'}]}")
            << 1
            << Fields({{"count", 1},
                       {"defineCode", true},
                       {"class", "dir"},
                       {"id", "s1"},
                       {"name", "t"},
                       {"shareState", 2},
                       {"expire", -1},
                       {"renewal", "1"},
                       {"shareUrl", "u"},
                       {"snap", "sn"},
                       {"pick", "abcd"},
                       {"size", 2048},
                       {"time", "99"},
                       {"parent", "111_Vyn"}});
        // A missing share_state is 0 here, while the list of received files takes it as 1.
        QTest::newRow("shares: share_state missing")
            << QString(ShareFolderId) << Json("{'list':[{'file_category':1}]}") << 1
            << Fields({{"shareState", 0}, {"defineCode", false}, {"kind", 1}});
        QTest::newRow("shares: share_state as number")
            << QString(ShareFolderId) << Json("{'list':[{'file_category':3,'share_state':6}]}") << 1
            << Fields({{"shareState", 6}, {"class", "file"}, {"kind", 3}});
        // A play length with a def2 of 0 makes the entry audio and not video.
        QTest::newRow("shares: play length without definition is audio")
            << QString(ShareFolderId)
            << Json("{'list':[{'file_category':1,'play_long':300,'def2':0}]}") << 1
            << Fields({{"audio", true}, {"video", false}, {"playLong", 300}});
        // An empty errno text is no error here, and the count is accepted as text. The numeric cid
        // becomes the text "12345". The extension stays empty although ico says jpg.
        QTest::newRow("recycle: cid as a number")
            << QString(RecycleFolderId)
            << Json("{'errno':'','count':'7','rb_pass':1,'data':[{'id':'9','type':'1',"
                    "'file_name':'a.jpg','cid':12345,'parent_name':'相册','ico':'jpg',"
                    "'thumb_url':'http://t','file_size':'100','dtime':'50','sha1':'S'}]}")
            << 1
            << Fields({{"count", 7},
                       {"rbPass", true},
                       {"parent", "12345"},
                       {"parentName", "相册"},
                       {"picture", true},
                       {"thumb", "http://t"},
                       {"time", "50"},
                       {"sha1", "S"},
                       {"ext", ""}});
        // In the bin, type 2 means a folder, which gets kind 0 like any other folder.
        QTest::newRow("recycle: a deleted folder")
            << QString(RecycleFolderId) << Json("{'data':[{'type':'2','cid':'4'}]}") << 1
            << Fields({{"class", "dir"}, {"kind", 0}, {"parent", "4"}});
        // Unlike the file listing, the bin drops the thumbnail of a picture this large.
        QTest::newRow("recycle: 60 MiB picture keeps no thumbnail")
            << QString(RecycleFolderId)
            << Json("{'data':[{'type':'1','ico':'jpg','thumb_url':'t','file_size':'62914560'}]}")
            << 1 << Fields({{"thumb", ""}, {"picture", false}});
        QTest::newRow("recycle: svg keeps no thumbnail")
            << QString(RecycleFolderId)
            << Json("{'data':[{'type':'1','ico':'svg','thumb_url':'t','file_size':'5'}]}") << 1
            << Fields({{"thumb", ""}, {"picture", false}});
        QTest::newRow("recycle: errno as text refuses")
            << QString(RecycleFolderId) << Json("{'errno':'20130827'}") << 0 << QVariantMap();
        QTest::newRow("recycle: no JSON is a failed exchange")
            << QString(RecycleFolderId) << QByteArray("oops") << -1 << QVariantMap();
        // Without an ico field the extension is taken from the name, and mp4 makes it a video. The
        // size of 5000000000 does not fit in 32 bits, so the whole way to the node must be 64 bits
        // wide.
        QTest::newRow("received: share_state missing")
            << QString(ReceiveFolderId)
            << Json("{'state':true,'data':{'total':1,'list':[{'id':'r1','file_category':1,"
                    "'file_id':'55','file_name':'movie.mp4','parent_id':321,"
                    "'create_time':1700000000,'file_size':5000000000,'ism':'1'}]}}")
            << 1
            << Fields({{"count", 1},
                       {"shareState", 1},
                       {"ext", "mp4"},
                       {"video", true},
                       {"realFile", "55"},
                       {"id", "r1"},
                       {"parent", "321"},
                       {"time", "1700000000"},
                       {"size", 5000000000LL},
                       {"mark", 1}});
        // Text is accepted for share_state as well as a number, which the next row shows. The name
        // has no extension, so it comes from ico.
        QTest::newRow("received: share_state as text")
            << QString(ReceiveFolderId)
            << Json("{'state':true,'data':{'list':[{'file_category':1,'share_state':'3',"
                    "'file_name':'a','ico':'jpg','thumb':'t'}]}}")
            << 1 << Fields({{"shareState", 3}, {"ext", "jpg"}, {"picture", true}});
        QTest::newRow("received: share_state as number")
            << QString(ReceiveFolderId)
            << Json("{'state':true,'data':{'list':[{'file_category':0,'share_state':2}]}}") << 1
            << Fields({{"shareState", 2}, {"class", "dir"}});
        QTest::newRow("received: refused")
            << QString(ReceiveFolderId) << Json("{'state':false,'error':'no'}") << 0
            << QVariantMap();
        // The reply sets the page size: 61 tasks at 30 per page make 3 pages. A del_path ending in
        // "/" marks a folder. The percentage 45.7 is cut to 45, and the name keeps its line break,
        // unlike in the other lists.
        QTest::newRow("offline: page_row 30 and count 61")
            << QString(LinkTaskFolderId)
            << Json("{'state':true,'page_row':30,'count':61,'total':3000,'quota':2990,"
                    "'tasks':[{'info_hash':'h1','name':'a\\nb','del_path':'x/','wp_path_id':'88',"
                    "'add_time':1700000000,'size':123,'url':'magnet:?x','percentDone':45.7,"
                    "'status':1,'can_appeal':1,'file_id':'f1'}]}")
            << 1
            << Fields({{"pageSize", 30},
                       {"pages", 3},
                       {"count", 61},
                       {"quotaTotal", 3000},
                       {"quota", 2990},
                       {"class", "dir"},
                       {"id", "h1"},
                       {"name", "a\nb"},
                       {"parent", "88"},
                       {"realFile", "f1"},
                       {"time", "1700000000"},
                       {"size", 123},
                       {"linkUrl", "magnet:?x"},
                       {"percent", 45},
                       {"status", 1},
                       {"canAppeal", true}});
        // A page size of 0 is ignored and the default of 100 stays, so 61 tasks fit on one page.
        // The del_path has no "/" at its end, so the task is a file.
        QTest::newRow("offline: page_row 0 keeps 100")
            << QString(LinkTaskFolderId)
            << Json("{'state':true,'page_row':0,'count':61,'tasks':[{'del_path':'x'}]}") << 1
            << Fields({{"pageSize", 100}, {"pages", 1}, {"class", "file"}, {"canAppeal", false}});
        // A negative page size is treated like 0; used as it stands it would give a meaningless
        // page count.
        QTest::newRow("offline: negative page_row keeps 100")
            << QString(LinkTaskFolderId) << Json("{'state':true,'page_row':-5,'count':61}") << 1
            << Fields({{"pageSize", 100}, {"pages", 1}});
        QTest::newRow("offline: refused")
            << QString(LinkTaskFolderId) << Json("{'state':false}") << 0 << QVariantMap();
    }

    void parsers()
    {
        QFETCH(QString, cid);
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QVariantMap, expected);
        const QPair<QString, QByteArray> route = RouteOf(cid);
        // Takes the place of the fake's own route until cleanup. The reply is captured by value,
        // since the route outlives this function.
        m_api.Service().AddRoute(
            "GET", route.first, route.second, [reply](const FakeRequest &, FakeReply &answer) {
                answer.body = reply;
            });
        CDirNode page;
        QCOMPARE(Load(Request(cid), &page), result);
        // A refused or failed load has nothing more to compare, so its row ends here.
        if (result != 1)
            return;
        // Id and page number are checked for each loaded row and need no entry in the expected
        // map.
        QCOMPARE(page.GetId(), cid);
        QCOMPARE(page.GetPage(), 0);
        CompareKeys(Described(page), expected);
    }

    void exchangeFailures_data()
    {
        QTest::addColumn<FakeFault>("fault");
        QTest::newRow("server error") << FakeFault::WithStatus(500);
        QTest::newRow("cut off") << FakeFault::CutOff();
        QTest::newRow("undecodable") << FakeFault::UndecodableBody();
    }

    // Whatever goes wrong in transport, the loader must return -1, so the caller can tell it from
    // a refusal, and must leave the page without children.
    void exchangeFailures()
    {
        QFETCH(FakeFault, fault);
        m_api.Service().SetFault("GET", ServiceHosts::kApi, "/pc/ufile/files", fault);
        CDirNode page;
        QCOMPARE(Load(Request("0"), &page), -1);
        QCOMPARE(page.GetChildren().size(), 0);
    }

    void noLoginSendsNothing()
    {
        // Signing out changes the shared DataCenter, so the login is read first and put back for
        // the tests that follow.
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        FakeApi::SignOutClient();
        CDirNode page;
        QCOMPARE(Load(Request("0"), &page), -1);
        DataCenter::GetInstance()->SetLoginInfo(login.cookies, login.userId, login.passwdReset);
        // init cleared the list, so one entry here would mean that a request went out without a
        // login.
        QVERIFY(m_api.Service().Requests().isEmpty());
    }

    // One folder and 250 files make 251 entries, so the three pages hold 100, 100 and 51. Joining
    // their names shows that nothing is lost or repeated where pages meet, and that folders come
    // before files.
    void folderPagesFromTheDrive()
    {
        const qint64 folder = AddFolder(QStringLiteral("照片"));
        AddFolder(QStringLiteral("sub"), folder);
        // Three digits with leading zeros make the order by name the same as the order by number.
        for (int i = 0; i < 250; ++i)
            AddFile(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), folder);
        QStringList names;
        for (int page = 0; page < 3; ++page) {
            CDirNode node;
            QCOMPARE(Load(Request(QString::number(folder), page), &node), 1);
            QCOMPARE(node.GetTotalCount(), 251);
            QCOMPARE(node.GetPageCount(), 3);
            QCOMPARE(Described(node).value("path").toString(),
                     QStringLiteral("0:根目录|%1:照片").arg(folder));
            names += Names(node);
        }
        QCOMPARE(names.size(), 251);
        QCOMPARE(names.first(), QStringLiteral("sub"));
        QCOMPARE(names.at(1), QStringLiteral("p000.jpg"));
        QCOMPARE(names.last(), QStringLiteral("p249.jpg"));
        // A missing folder is refused.
        CDirNode missing;
        // The service answers this request with an error of its own, so the result is 0 and not
        // -1.
        QCOMPARE(Load(Request("999999"), &missing), 0);
    }

    void hiddenItemsOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("hidden") << "0" << QStringList{"open.txt"};
        QTest::newRow("shown") << "1" << QStringList{"open.txt", "secret.txt"};
    }

    // The account's show setting decides whether items marked isp are listed. Listing and search
    // are both checked, as they use different routes.
    void hiddenItemsOnlyWhileShown()
    {
        QFETCH(QString, show);
        QFETCH(QStringList, names);
        const qint64 folder = AddFolder(QStringLiteral("mixed"));
        AddFile(QStringLiteral("open.txt"), folder);
        AddFile(QStringLiteral("secret.txt"), folder, Fields({{"isp", 1}}));
        m_api.Service().Edit(
            [&](FakeState &state) { return state.Record(FakeApi::kUserId).profile.show = show; });
        QCOMPARE(LoadNames(Request(QString::number(folder))), names);
        QCOMPARE(LoadNames(Request(SearchFolderId, 0, QString::number(folder), ".txt")), names);
        // The setting belongs to the account in the shared fake, so it is put back to hidden for
        // later tests.
        m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).profile.show = "0"; });
    }

    // The scope is left empty because the folder does not exist until the test creates it. The key
    // "label" is likewise only a sign for the test to build the real label key.
    void filtersAndSearchLookBelowTheScope_data()
    {
        QTest::addColumn<FileListRequest>("request");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("starred") << Request(FilterFolderId, 0, "", "", StarredFilterType)
                                 << QStringList{"star dir", "deep star.txt"};
        QTest::newRow("pictures") << Request(FilterFolderId, 0, "", "", 2)
                                  << QStringList{"b.png", "deep star.txt.jpg"};
        QTest::newRow("text, any case")
            << Request(SearchFolderId, 0, "", "STAR")
            << QStringList{"star dir", "deep star.txt", "deep star.txt.jpg"};
        QTest::newRow("label") << Request(SearchFolderId, 0, "", QStringLiteral("label"))
                               << QStringList{"b.png"};
    }

    // Builds a scope folder with matches at several depths: "star dir" directly inside it, two
    // files two levels down and b.png at the top. The loaders must find them all, in the listed
    // order.
    void filtersAndSearchLookBelowTheScope()
    {
        QFETCH(FileListRequest, request);
        QFETCH(QStringList, names);
        const qint64 scope = AddFolder(QStringLiteral("scope"));
        const qint64 starred = AddFolder(QStringLiteral("star dir"), scope, Fields({{"ism", "1"}}));
        const qint64 deep = AddFolder(QStringLiteral("deep"), starred);
        AddFile(QStringLiteral("deep star.txt"), deep, Fields({{"ism", "1"}}));
        AddFile(QStringLiteral("deep star.txt.jpg"), deep);
        AddFile(QStringLiteral("b.png"), scope, Fields({{"labels", QVariantList{2}}}));
        // This file is starred, a picture, has "star" in its name and bears label 2, so it matches
        // each row. Only its place outside the scope keeps it from the results.
        AddFile(QStringLiteral("outside star.png"),
                0,
                Fields({{"ism", "1"}, {"labels", QVariantList{2}}}));
        // A new scope is created for each row, so the trees left over from earlier rows lie
        // outside it.
        request.scopeId = QString::number(scope);
        // "2" plus the marker asks for the label that b.png carries.
        if (request.key == QStringLiteral("label"))
            request.key = QStringLiteral("2") + LabelSearchMarker;
        QStringList found = LoadNames(request);
        QCOMPARE(found, names);
    }

    // Listing a folder counts as opening it, and the time shows up on its entry in the parent.
    // Listing the parent first must not stamp the child, so its time is still 0 then.
    void listingStampsTheOpenTime()
    {
        const qint64 parent = AddFolder(QStringLiteral("parent"));
        const qint64 child = AddFolder(QStringLiteral("child"), parent);
        CDirNode before;
        QCOMPARE(Load(Request(QString::number(parent)), &before), 1);
        QCOMPARE(before.GetChildren().first()->GetOpenTime(), 0);
        CDirNode opened;
        QCOMPARE(Load(Request(QString::number(child)), &opened), 1);
        CDirNode after;
        QCOMPARE(Load(Request(QString::number(parent)), &after), 1);
        // The fake stamps with the current time, so a few seconds are allowed for the loads in
        // between.
        QVERIFY(
            qAbs(after.GetChildren().first()->GetOpenTime() - QDateTime::currentSecsSinceEpoch())
            <= 5);
    }

    // Puts one entry in each special list of the account and loads it through the real routes of
    // the fake. This checks that loaders and routes agree, where the parsers test uses canned
    // replies.
    void specialListsFromTheAccount()
    {
        const qint64 folder = AddFolder(QStringLiteral("共享"));
        const qint64 file = AddFile(QStringLiteral("clip.mp4"), folder);
        const qint64 deleted = m_api.AddFile(QStringLiteral("old.txt"), "12345", folder);
        m_api.Service().Edit([&](FakeState &state) {
            FakeUserRecord &record = state.Record(FakeApi::kUserId);
            // Shares already in the account are removed, so the expected count of 1 holds.
            record.shares.clear();
            record.shares[QStringLiteral("sc1")].fileIds = {folder};
            record.shares[QStringLiteral("sc1")].receiveCode = QStringLiteral("ab12");
            FakeRouteHelpers::MoveToBin(state, deleted, 1700000500);
            record.receiveHistory = {{5, 1, QStringLiteral("sc9"), file, 1700000600, 1}};
            FakeOfflineTask task;
            task.infoHash = QStringLiteral("hash1");
            task.name = QStringLiteral("movie");
            // The slash at the end is what makes the task a folder in the check below.
            task.delPath = QStringLiteral("movie/");
            task.savePathId = folder;
            record.offlineTasks = {task};
            return 0;
        });
        const QVariantMap share = [&] {
            CDirNode page;
            Load(Request(ShareFolderId), &page);
            return Described(page);
        }();
        // The size of 8 is clip.mp4 alone: old.txt with its 5 bytes was moved to the bin before
        // the share was listed, else the folder would count 13.
        CompareKeys(share,
                    Fields({{"count", 1},
                            {"class", "dir"},
                            {"id", "sc1"},
                            {"name", "共享"},
                            {"pick", "ab12"},
                            {"size", 8},
                            {"expire", -1},
                            {"shareState", 1}}));
        CDirNode recycled;
        QCOMPARE(Load(Request(RecycleFolderId), &recycled), 1);
        // The parent is still the folder the file was deleted from, given by id and by name.
        CompareKeys(Described(recycled),
                    Fields({{"count", 1},
                            {"id", QString::number(deleted)},
                            {"parent", QString::number(folder)},
                            {"parentName", "共享"},
                            {"time", "1700000500"},
                            {"size", 5}}));
        CDirNode received;
        QCOMPARE(Load(Request(ReceiveFolderId), &received), 1);
        // The id is that of the history entry, 5; the file's own id is the real file id.
        CompareKeys(Described(received),
                    Fields({{"count", 1},
                            {"id", "5"},
                            {"realFile", QString::number(file)},
                            {"name", "clip.mp4"},
                            {"video", true},
                            {"time", "1700000600"}}));
        CDirNode tasks;
        QCOMPARE(Load(Request(LinkTaskFolderId), &tasks), 1);
        // The page size of 30 comes from the service's reply and replaces the default of 100.
        CompareKeys(Described(tasks),
                    Fields({{"count", 1},
                            {"pageSize", 30},
                            {"quotaTotal", 3000},
                            {"class", "dir"},
                            {"id", "hash1"},
                            {"parent", QString::number(folder)}}));
    }
};

VYN_TEST_MAIN(TestListingLoaders)
#include "tst_listingloaders.moc"
