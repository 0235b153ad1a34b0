// The loaders of the lists that are no folders: shares, recycle bin,
// received files and offline tasks, each with its own reply format.
#include "CFileSystemThread.h"
#include "ListingJson.h"
#include "client/api/RequesterHelpers.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

#include <memory>

using namespace ListingJson;

namespace {
// The offset counts items, not pages: page 2 asks for offset=200 and limit=100. The path must end
// in its question mark, since user_id is appended directly. A user id that is no number is sent as
// 0.
QString PagedUrl(const char *path, const LoginInfo &login, const FileListRequest &request)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QLatin1String(path)) + QStringLiteral("user_id=")
           + QString::number(login.userId.toLongLong()) + QStringLiteral("&offset=")
           + QString::number(request.page * CFileSystemThread::kPageItems)
           + QStringLiteral("&limit=") + QString::number(CFileSystemThread::kPageItems);
}

// The returned function keeps the loader pointer, not a copy of the text, so callers pass string
// literals.
std::function<void(const QByteArray &)> FailureLog(const char *loader, int page)
{
    return [loader, page](const QByteArray &error) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "CFileSystemThread::%s(page=%d) request failed, error is %s",
                                     loader,
                                     page,
                                     error.constData());
    };
}

// Folder kind 0, any other kind a file that keeps it.
std::unique_ptr<CNode> NodeOfKind(int kind)
{
    if (kind == 0)
        return std::make_unique<CDirNode>();
    auto file = std::make_unique<CFileNode>();
    file->SetType(kind);
    return file;
}

// Takes the page number from the page, so a reply parser must call SetPage before it parses items.
// Ownership stays with the item parser's unique_ptr, which destroys the node when that parser
// returns.
void Append(CNode *node, CDirNode *page)
{
    node->SetPage(page->GetPage());
    page->AddChild(node);
}

// A share state is a number in a text, or a number.
int ShareState(const QJsonObject &item)
{
    // A state sent as a number reads as an empty text here and is then fetched by Int, so "1" and
    // 1 both give 1. A text that is no number gives 0.
    const QString text = Text(item, "share_state");
    return text.isEmpty() ? Int(item, "share_state") : text.toInt();
}

// Shared and deleted files carry their play length beside their definition.
void SetPlayedMedia(CFileNode *file, const QJsonObject &item)
{
    const int playLength = Int(item, "play_long");
    // Without a play length the file gets neither flag, even if it has a definition. With
    // play_long 200, a def2 of 0 makes it audio and any other def2 makes it video.
    if (playLength == 0)
        return;
    if (Int(item, "def2") != 0) {
        file->SetVideo(true);
        file->SetDefinition(Int(item, "def2"));
    } else {
        file->SetAudio(true);
    }
    file->SetPlayLong(playLength);
}

QJsonArray ArrayOf(const QJsonObject &object, const char *key)
{
    // A missing key or a value that is no array gives an empty array, so the reply is still
    // accepted, just without items.
    return object.value(QLatin1String(key)).toArray();
}
} // namespace

int CFileSystemThread::LoadSharePage(FileListRequest request, CDirNode *page)
{
    // The address is built inside Exchange, which supplies the login. Holding request by reference
    // works because the parameter outlives that call.
    const auto url = [&request](const LoginInfo &login) {
        return PagedUrl("/pc/share/slist?", login, request);
    };
    return Exchange(
        request, page, url, &ParseShareReply, FailureLog("LoadSharePage", request.page));
}

int CFileSystemThread::LoadRecyclePage(FileListRequest request, CDirNode *page)
{
    const auto url = [&request](const LoginInfo &login) {
        return PagedUrl("/pc/rb?", login, request);
    };
    return Exchange(
        request, page, url, &ParseRecycleReply, FailureLog("LoadRecyclePage", request.page));
}

int CFileSystemThread::LoadReceivePage(FileListRequest request, CDirNode *page)
{
    const auto url = [&request](const LoginInfo &login) {
        return PagedUrl("/pc/history/receive_list?", login, request);
    };
    return Exchange(
        request, page, url, &ParseReceiveReply, FailureLog("LoadReceivePage", request.page));
}

int CFileSystemThread::LoadLinkTaskPage(FileListRequest request, CDirNode *page)
{
    // This list counts its pages from 1 and takes the user id as stored.
    const auto url = [&request](const LoginInfo &login) {
        // Page 0 is asked for as page=1. No limit is sent; the page size comes back in the reply
        // as page_row.
        return ServiceHosts::Url(ServiceHosts::kOfflineTask,
                                 QStringLiteral("/lixian/?ct=lixian&ac=task_lists&"))
               + QStringLiteral("uid=") + login.userId + QStringLiteral("&page=")
               + QString::number(request.page + 1);
    };
    return Exchange(
        request, page, url, &ParseLinkTaskReply, FailureLog("LoadLinkTaskPage", request.page));
}

int CFileSystemThread::ParseShareReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    // A non-empty errno text marks a refusal. A missing errno, or one sent as a number, reads as
    // empty and the reply counts as accepted.
    if (!Text(object, "errno").isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "parse share dir failed!error is %s",
                                     Text(object, "error").toUtf8().constData());
        // Parsers and loaders number their answers differently: a refusal is -1 here but 0 from
        // the loader, where -1 stands for a failed exchange.
        return -1;
    }
    // Id and page number have to be set before the items are parsed: ParseShareItem takes its
    // parent id from the page and Append its page number.
    page->SetId(request.cid);
    page->SetTotalCount(Int(object, "count"));
    page->SetPage(request.page);
    page->SetDefineReceiveCode(Int(object, "define_receive_code") == 1);
    for (const QJsonValue &item : ArrayOf(object, "list"))
        ParseShareItem(item.toObject(), page);
    return 1;
}

void CFileSystemThread::ParseShareItem(QJsonObject item, CDirNode *page)
{
    const std::unique_ptr<CNode> node = NodeOfKind(Int(item, "file_category"));
    node->SetId(Text(item, "share_code"));
    node->SetName(Name(item, "share_title"));
    node->SetParentId(page->GetId());
    node->SetUpdateTime(Text(item, "create_time"));
    // Shares keep their receive code in the pick code field; code that reads a pick code from this
    // list gets the receive code.
    node->SetPickCode(Text(item, "receive_code"));
    node->SetSize(TextSize(item, "file_size"));
    node->SetShareInfo(Int(item, "share_ex_time"),
                       Text(item, "auto_renewal"),
                       Text(item, "share_duration"),
                       ShareState(item),
                       Text(item, "receive_count"),
                       Text(item, "share_url"),
                       Int(item, "have_vio_file") == 1,
                       Int(item, "can_global_appeal") == 1);
    node->SetSnapId(Text(item, "snap_id"));
    // The cast gives null for a folder, which therefore gets no media fields.
    if (auto *file = dynamic_cast<CFileNode *>(node.get()))
        SetPlayedMedia(file, item);
    Append(node.get(), page);
}

int CFileSystemThread::ParseRecycleReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    if (!Text(object, "errno").isEmpty())
        return -1;
    page->SetId(request.cid);
    // The count is read with TextInt here but with Int in the share list, so the two calls are not
    // interchangeable.
    page->SetTotalCount(TextInt(object, "count"));
    page->SetPage(request.page);
    page->SetRbPass(Int(object, "rb_pass") != 0);
    for (const QJsonValue &item : ArrayOf(object, "data"))
        ParseRecycleItem(item.toObject(), page);
    return 1;
}

void CFileSystemThread::ParseRecycleItem(QJsonObject item, CDirNode *page)
{
    // The service's type is not stored: "2" becomes kind 0, a folder, and any other value, a
    // missing one included, becomes kind 1.
    const std::unique_ptr<CNode> node
        = NodeOfKind(Text(item, "type") == QStringLiteral("2") ? 0 : 1);
    node->SetId(Text(item, "id"));
    node->SetName(Name(item, "file_name"));
    // Unlike a share, whose parent is the list itself, a deleted item names its own parent folder.
    node->SetParentId(IdText(item, "cid"));
    node->SetParentName(Text(item, "parent_name"));
    node->SetUpdateTime(Text(item, "dtime"));
    node->SetSize(TextSize(item, "file_size"));
    node->SetPickCode(Text(item, "pick_code"));
    if (auto *file = dynamic_cast<CFileNode *>(node.get())) {
        file->SetSha1(Text(item, "sha1"));
        SetPlayedMedia(file, item);
        const QString ext = Text(item, "ico");
        const bool drawable = ext != QStringLiteral("raw") && ext != QStringLiteral("svg")
                              && ext != QStringLiteral("img");
        // The size test relies on SetSize above. A file of exactly 52428800 bytes still counts as
        // a picture; one byte more gets neither the thumbnail nor the flag.
        if (!Text(item, "thumb_url").isEmpty() && drawable
            && file->GetSize() <= CFileSystemThread::kPictureSizeLimit) {
            file->SetThumbUrl(Text(item, "thumb_url"));
            file->SetPicture(true);
        }
    }
    Append(node.get(), page);
}

int CFileSystemThread::ParseReceiveReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    // Only a JSON true passes: a missing state or a number such as 1 reads as false and is treated
    // as a refusal.
    if (!object.value(QStringLiteral("state")).toBool()) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "parse receive dir failed!error is %s",
                                     Text(object, "error").toUtf8().constData());
        return -1;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    page->SetId(request.cid);
    page->SetTotalCount(Int(data, "total"));
    page->SetPage(request.page);
    for (const QJsonValue &item : ArrayOf(data, "list"))
        ParseReceiveItem(item.toObject(), page);
    return 1;
}

void CFileSystemThread::ParseReceiveItem(QJsonObject item, CDirNode *page)
{
    const int category = Int(item, "file_category");
    const std::unique_ptr<CNode> node = NodeOfKind(category);
    node->SetId(Text(item, "id"));
    node->SetRealFileId(Text(item, "file_id"));
    node->SetName(Name(item, "file_name"));
    node->SetParentId(IdText(item, "parent_id"));
    node->SetParentName(Text(item, "parent_name"));
    node->SetUpdateTime(QString::number(Wide(item, "create_time")));
    node->SetSize(Wide(item, "file_size"));
    // A missing share_state means 1, not the 0 that ShareState would return for it, so the key's
    // presence is tested first.
    node->SetShareState(item.contains(QStringLiteral("share_state")) ? ShareState(item) : 1);
    node->SetPickCode(Text(item, "pick_code"));
    node->SetPrivate(Int(item, "isp"));
    node->SetIsMark(TextInt(item, "ism"));
    auto *file = dynamic_cast<CFileNode *>(node.get());
    if (file) {
        file->SetSha1(Text(item, "sha1"));
        QString ext = Text(item, "ico");
        const int dot = file->GetName().lastIndexOf(QLatin1Char('.'));
        // Falls back to the text after the last dot, so "a.tar.gz" gives "gz". A name without a
        // dot leaves the extension empty, as does any category other than 1.
        if (ext.isEmpty() && category == 1 && dot >= 0)
            ext = file->GetName().mid(dot + 1);
        file->SetFileExt(ext);
        // This list passes no music cover, video image or video flag, hence the empty texts and
        // the 0; vdi serves as the definition.
        SetFileMediaInfo(
            file, Text(item, "thumb"), {}, {}, 0, Int(item, "vdi"), Truncated(item, "play_long"));
    }
    if (file && category == 1) {
        // The flags are only added here, so those set by SetFileMediaInfo remain. The compared
        // texts must match what GetTypeTextByName returns; if its wording changes, no flag is set
        // and nothing reports it.
        const QString type = file->GetTypeTextByName();
        if (type == QStringLiteral("图片"))
            file->SetPicture(true);
        else if (type == QStringLiteral("视频"))
            file->SetVideo(true);
        else if (type == QStringLiteral("音频"))
            file->SetAudio(true);
    }
    Append(node.get(), page);
}

int CFileSystemThread::ParseLinkTaskReply(QByteArray reply, FileListRequest request, CDirNode *page)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return kNotJson;
    if (!object.value(QStringLiteral("state")).toBool()) {
        Logger::GetInstance()->Write(LOG_INFO, "parse linktask dir failed!");
        return -1;
    }
    page->SetId(request.cid);
    // Before the count, which the page count follows.
    page->SetPageSize(Int(object, "page_row"));
    page->SetTotalCount(Int(object, "count"));
    page->SetPage(request.page);
    page->SetQuota(Int(object, "total"), Int(object, "quota"));
    for (const QJsonValue &item : ArrayOf(object, "tasks"))
        ParseLinkTaskItem(item.toObject(), page);
    return 1;
}

void CFileSystemThread::ParseLinkTaskItem(QJsonObject item, CDirNode *page)
{
    // The trailing slash is the only sign of a folder: "Movies/" gives kind 0, while "a.mkv" or a
    // missing path gives kind 1.
    const bool folder = Text(item, "del_path").endsWith(QLatin1Char('/'));
    const std::unique_ptr<CNode> node = NodeOfKind(folder ? 0 : 1);
    // The task is identified by its hash; the id of the stored file is kept apart as the real file
    // id.
    node->SetId(Text(item, "info_hash"));
    node->SetRealFileId(Text(item, "file_id"));
    // Offline task names are kept as the service gives them.
    node->SetName(Text(item, "name"));
    node->SetParentId(Text(item, "wp_path_id"));
    node->SetUpdateTime(QString::number(Wide(item, "add_time")));
    node->SetSize(Wide(item, "size"));
    // The arguments go by position and several neighbours are plain ints, so a swapped pair would
    // still compile. Any positive can_appeal counts as yes, while the share list demands exactly 1
    // for its flags.
    node->SetLinkTaskInfo(Text(item, "url"),
                          Int(item, "rateDownload"),
                          Truncated(item, "percentDone"),
                          Int(item, "move"),
                          Int(item, "status"),
                          Int(item, "err"),
                          Int(item, "can_appeal") > 0);
    Append(node.get(), page);
}
