// The loaders of the folder, filter and search pages, which share the file
// list's item format, and the exchange every loader makes.
#include "CFileSystemThread.h"
#include "ListingJson.h"
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

using namespace ListingJson;

namespace {
// The returned array is a temporary that lives until the end of the full statement. Calling
// constData() right in a Write argument is therefore fine, but a pointer kept for a later
// statement would dangle.
QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// The id passes through a number, so nothing but digits and a sign can reach the query without
// escaping. An id that does not parse becomes "0".
QString UserId(const LoginInfo &login)
{
    return QString::number(login.userId.toLongLong());
}

// Pages count from 0: page 0 starts at offset 0, page 1 at kPageItems, page 2 at twice that. The
// limit sent beside it is the same constant, so neighbouring pages neither overlap nor leave a
// gap.
QString Offset(const FileListRequest &request)
{
    return QString::number(request.page * CFileSystemThread::kPageItems);
}

// Ids and texts go into the query escaped: none of them can add a parameter.
QString FilesUrl(const LoginInfo &login, const FileListRequest &request, const QString &cid)
{
    // The text ends inside the query, since LoadPage and LoadFilterPage append further parameters
    // that start with "&".
    return ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/files?"))
           + QStringLiteral("user_id=") + UserId(login) + QStringLiteral("&show_dir=1&limit=")
           + QString::number(CFileSystemThread::kPageItems) + QStringLiteral("&offset=")
           + Offset(request) + QStringLiteral("&aid=1&cid=") + RequesterHelpers::QueryValue(cid)
           + QStringLiteral("&asc=1");
}

// A search by label carries the label id before the marker; an empty id stays empty.
QString SearchUrl(const LoginInfo &login, const FileListRequest &request)
{
    const QString scope = request.scopeId.isEmpty() ? QStringLiteral("0") : request.scopeId;
    const QString marker = QLatin1String(LabelSearchMarker);
    const bool byLabel = request.key.endsWith(marker);
    // SkipEmptyParts drops the empty text after the marker, so "12" followed by the marker yields
    // "12". A key that is the marker alone yields an empty list, for which value(0) gives an empty
    // string where indexing would be out of range. A marker elsewhere than at the end leaves the
    // key an ordinary search text.
    const QString value
        = byLabel ? request.key.split(marker, Qt::SkipEmptyParts).value(0) : request.key;
    return ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/search"))
           + QStringLiteral("?user_id=") + UserId(login) + QStringLiteral("&offset=")
           + Offset(request) + QStringLiteral("&limit=")
           + QString::number(CFileSystemThread::kPageItems) + QStringLiteral("&cid=")
           + RequesterHelpers::QueryValue(scope)
           + (byLabel ? QStringLiteral("&file_label=") : QStringLiteral("&search_value="))
           + RequesterHelpers::QueryValue(value);
}

// What every item takes from the page it is listed on.
void FillCommon(CNode *node, const CDirNode *page)
{
    // The parent set here is the page the item is shown on, which for a search is not the folder
    // that holds it; that one goes into SetRealParentId. The page must already have its id and
    // number when this runs.
    node->SetParentId(page->GetId());
    node->SetPage(page->GetPage());
}
} // namespace

// Makes one request and has the parser fill the page from the reply. Returns 1 when the page was
// filled, 0 when the service answered with an error number, and -1 when no usable answer came. The
// callbacks run before this returns, so they may refer to the caller's locals.
int CFileSystemThread::Exchange(const FileListRequest &request,
                                CDirNode *page,
                                const UrlOf &url,
                                Parser parser,
                                const std::function<void(const QByteArray &error)> &failed)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    // Without cookies nothing is sent, and the failed callback is not called either, so this -1
    // leaves no line in the log.
    if (login.cookies.isEmpty())
        return -1;
    Requester::ApiCall call;
    call.url = url(login);
    QByteArray reply;
    // On a failed send, whatever the requester left in reply is passed on as the error text.
    if (Requester::Send(call, &reply) != 0) {
        failed(reply);
        return -1;
    }
    const int parsed = parser(reply, request, page);
    // A page that is no JSON comes from something between us and the
    // service, not from the service: the exchange failed.
    if (parsed == kNotJson) {
        failed(QByteArrayLiteral("the reply is no JSON"));
        return -1;
    }
    // The parsers' -1 for an error number turns into 0 here. A caller can thus tell a refusal by
    // the service from an exchange that failed, which has already returned -1.
    return parsed > 0 ? 1 : 0;
}

// The request is taken by value and the lambdas hold references to that copy. It outlives them
// because Exchange calls them before it returns.
int CFileSystemThread::LoadPage(FileListRequest request, CDirNode *page)
{
    Logger::GetInstance()->Write(
        LOG_DEBUG, "LoadPage : %s %d", Utf8(request.cid).constData(), request.page);
    const auto url = [&request](const LoginInfo &login) {
        return FilesUrl(login, request, request.cid)
               + QStringLiteral("&record_open_time=1&custom_order=0");
    };
    return Exchange(request, page, url, &ParseFilesReply, [&request](const QByteArray &) {
        Logger::GetInstance()->Write(
            LOG_INFO, "LoadPage  %s %d failed!", Utf8(request.cid).constData(), request.page);
    });
}

// The folder asked for is scopeId, while ParseFilesReply gives the page the id in cid. The
// filtered list is thus known under cid, and its items get that as their parent id.
int CFileSystemThread::LoadFilterPage(FileListRequest request, CDirNode *page)
{
    Logger::GetInstance()->Write(
        LOG_DEBUG, "LoadPage : %s %d", Utf8(request.scopeId).constData(), request.page);
    const auto url = [&request](const LoginInfo &login) {
        // The starred filter has a parameter of its own; other values go out as the type number,
        // so a filterType of 2 that is not StarredFilterType becomes "&type=2".
        const QString filter = request.filterType == StarredFilterType
                                   ? QStringLiteral("&star=1")
                                   : QStringLiteral("&type=") + QString::number(request.filterType);
        return FilesUrl(login, request, request.scopeId)
               + QStringLiteral("&o=file_name&record_open_time=1") + filter;
    };
    return Exchange(request, page, url, &ParseFilesReply, [&request](const QByteArray &error) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "CFileSystemThread::LoadFilterPage(cid=%s,page=%d) request "
                                     "failed, error is %s",
                                     Utf8(request.scopeId).constData(),
                                     request.page,
                                     error.constData());
    });
}

int CFileSystemThread::LoadSearchPage(FileListRequest request, CDirNode *page)
{
    // The address is logged in here because it needs the login that Exchange reads. Without a
    // login this is not run and no address is logged.
    const auto url = [&request](const LoginInfo &login) {
        const QString text = SearchUrl(login, request);
        Logger::GetInstance()->Write(LOG_DEBUG, "%s", Utf8(text).constData());
        return text;
    };
    return Exchange(request, page, url, &ParseSearchReply, [](const QByteArray &error) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "CFileSystemThread::LoadSearchPage request failed, error is %s",
            error.constData());
    });
}

// The page is left untouched until the reply has proved to be JSON with an error number of 0.
// kNotJson is kept apart from -1 because Exchange treats the first as a failed exchange and the
// second as an answer.
int CFileSystemThread::ParseFilesReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    if (Int(object, "errno") != 0)
        return -1;
    // Id and page number have to be set before the items are parsed: FillCommon copies both into
    // each item, and ParseFileItem compares the id with "0".
    page->SetId(request.cid);
    page->SetTotalCount(Int(object, "count"));
    page->SetPage(request.page);
    page->SetOrder(Text(object, "order"), Int(object, "is_asc") == 1);
    // A missing "data" or one that is no array converts to an empty array. The page then has no
    // items, yet the result is still 1.
    for (const QJsonValue &item : object.value(QStringLiteral("data")).toArray())
        ParseFileItem(item.toObject(), page);
    for (const QJsonValue &entry : object.value(QStringLiteral("path")).toArray())
        page->AddPath(Text(entry.toObject(), "cid"), Text(entry.toObject(), "name"));
    return 1;
}

// Fills one record from a listing entry and adds it to the page. Both candidates are built first
// and node points at the fitting one, so the fields that folders and files share are set in one
// place.
void CFileSystemThread::ParseFileItem(QJsonObject item, CDirNode *page)
{
    const QString kind = Text(item, "fc");
    // These records live on the stack, so the pointer handed to AddChild is valid only until this
    // method returns.
    CDirNode folder;
    CFileNode file;
    CNode *node = nullptr;
    if (kind == QStringLiteral("0"))
        node = &folder;
    else if (kind == QStringLiteral("1"))
        node = &file;
    else
        return; // only the two kinds are known
    node->SetName(Name(item, "fn"));
    node->SetId(Text(item, "fid"));
    FillCommon(node, page);
    node->SetRealParentId(Text(item, "pid"));
    node->SetUpdateTime(Text(item, "uet"));
    node->SetPickCode(Text(item, "pc"));
    node->SetPrivate(Int(item, "isp"));
    node->SetIsMark(TextInt(item, "ism"));
    node->SetOpenTime(Int(item, "opt"));
    node->SetIc(TextInt(item, "ic"));
    node->SetLabels(Labels(item));
    if (node == &folder) {
        // An empty value is not passed on, which leaves the field as the constructor made it.
        if (!Text(item, "fco").isEmpty())
            folder.SetFco(Text(item, "fco"));
        // Only a folder listed directly on page "0" under exactly this name sets the special id.
        // One of the same name deeper down is treated like other folders.
        if (page->GetId() == QStringLiteral("0") && folder.GetName() == QStringLiteral("云下载"))
            DataCenter::GetInstance()->SetSpecialDirId(folder.GetId());
        page->AddChild(&folder);
        return;
    }
    file.SetSha1(Text(item, "sha1"));
    file.SetFileExt(Text(item, "ico"));
    if (!Text(item, "fs").isEmpty())
        file.SetSize(TextSize(item, "fs"));
    // Extension and size have to be set before this call, which reads both from the file to decide
    // on the picture flag.
    SetFileMediaInfo(&file,
                     Text(item, "thumb"),
                     Text(item, "muc"),
                     Text(item, "v_img"),
                     Int(item, "isv"),
                     Int(item, "def2"),
                     Truncated(item, "play_long"));
    // In environment 1 the extension alone is enough: an mp4 counts as video even when the reply
    // gives no length or definition. The flags are only added to those set above, and the
    // comparison is case-sensitive, so "MP4" does not match.
    if (SettingManager::GetInstance()->GetEnvironment() == 1) {
        const QString ext = file.GetFileExt();
        if (ext == QStringLiteral("mp3") || ext == QStringLiteral("flac"))
            file.SetAudio(true);
        else if (ext == QStringLiteral("mp4"))
            file.SetVideo(true);
    }
    page->AddChild(&file);
}

// Works like ParseFilesReply, with the same results and the same need to set the id and page
// number before the items. It takes neither sort order nor path from the reply.
int CFileSystemThread::ParseSearchReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    if (Int(object, "errno") != 0)
        return -1;
    page->SetId(request.cid);
    page->SetTotalCount(Int(object, "count"));
    page->SetPage(request.page);
    for (const QJsonValue &item : object.value(QStringLiteral("data")).toArray())
        ParseSearchItem(item.toObject(), page);
    return 1;
}

// Search entries use other field names than listings and give the kind as a number. The two kinds
// also read "category_id" differently: for a folder it is the folder's own id, for a file the id
// of the folder holding it.
void CFileSystemThread::ParseSearchItem(QJsonObject item, CDirNode *page)
{
    const int kind = Int(item, "type");
    if (kind == 0) {
        CDirNode folder;
        folder.SetName(Name(item, "category_name"));
        folder.SetId(Text(item, "category_id"));
        folder.SetRealParentId(Text(item, "parent_id"));
        folder.SetUpdateTime(Text(item, "utime"));
        folder.SetPickCode(Text(item, "pick_code"));
        folder.SetIsMark(TextInt(item, "is_mark"));
        folder.SetPrivate(Int(item, "is_private"));
        folder.SetFileExt(Text(item, "ico"));
        folder.SetLabels(Labels(item));
        FillCommon(&folder, page);
        page->AddChild(&folder);
        return;
    }
    if (kind != 1)
        return; // only the two kinds are known
    CFileNode file;
    file.SetName(Name(item, "file_name"));
    file.SetId(Text(item, "file_id"));
    file.SetRealParentId(Text(item, "category_id"));
    file.SetUpdateTime(Text(item, "user_utime"));
    file.SetPickCode(Text(item, "pick_code"));
    file.SetIsMark(TextInt(item, "is_mark"));
    file.SetPrivate(Int(item, "is_private"));
    file.SetSha1(Text(item, "sha1"));
    file.SetFileExt(Text(item, "ico"));
    if (!Text(item, "file_size").isEmpty())
        file.SetSize(TextSize(item, "file_size"));
    // The thumb is stored whatever the extension, while SetFileMediaInfo stores one only for
    // supported pictures. It may still be replaced there by a music cover.
    const QString thumb = QueryPartOfUrl(Text(item, "thumb_url"));
    if (!thumb.isEmpty())
        file.SetThumbUrl(thumb);
    SetFileMediaInfo(&file,
                     thumb,
                     Text(item, "muc"),
                     Text(item, "video_img_url"),
                     Int(item, "is_video"),
                     Int(item, "definition2"),
                     Int(item, "play_long"));
    file.SetLabels(Labels(item));
    FillCommon(&file, page);
    page->AddChild(&file);
}

// Sorts a file into picture, video or audio from what the reply says. Flags are only switched on
// here, so a file can be both picture and video. The file's extension and size must have been set
// already.
void CFileSystemThread::SetFileMediaInfo(CFileNode *file,
                                         QString thumb,
                                         QString musicCover,
                                         QString videoImage,
                                         int isVideo,
                                         int definition,
                                         int playLength)
{
    DataCenter *center = DataCenter::GetInstance();
    if (!thumb.isEmpty() && center->IsImageSupported(file->GetFileExt())) {
        // A picture above the limit keeps its thumbnail but is not flagged as a picture; one of
        // exactly the limit still is.
        if (file->GetSize() <= CFileSystemThread::kPictureSizeLimit)
            file->SetPicture(true);
        file->SetThumbUrl(thumb);
    }
    // A length alone does not make a video. With no video image and isVideo 0, a playLength of 200
    // with definition 2 is a video, while the same length with definition 0 goes to the audio
    // branch below.
    if (!videoImage.isEmpty() || isVideo == 1 || (playLength != 0 && definition != 0)) {
        file->SetVideo(true);
        file->SetDefinition(definition);
        file->SetPlayLong(playLength);
    } else if (playLength != 0) {
        // The extension decides only the audio flag. The cover and the length are stored for other
        // extensions too, and the cover replaces a thumb set earlier.
        if (center->IsAudioSupported(file->GetFileExt()))
            file->SetAudio(true);
        if (!musicCover.isEmpty())
            file->SetThumbUrl(musicCover);
        file->SetPlayLong(playLength);
    }
}
