/*
 * Answers the folder views from the folder cache and the single page request that DataCenter
 * holds. No listing is loaded here: storing a request is how a page is asked for, and the views
 * then watch IsPageLoaded and take the result with ReadPage. Position and page request are the
 * same record, so each store moves the position for everyone who shares it. Search and filter
 * requests are derived from that record but not stored here.
 */
#include "CloudFolderSource.h"

#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "common/Logger.h"

#include <QElapsedTimer>
#include <QFile>

namespace {
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

bool IsSearchOrFilter(const FileListRequest &request)
{
    return request.cid == QLatin1String(SearchFolderId)
           || request.cid == QLatin1String(FilterFolderId);
}

// Finds the files through the cached folder's direct children, so it has to run while the folder
// is still in the cache; thumbnails of files in subfolders stay.
void RemoveThumbs(const QString &folderId)
{
    QElapsedTimer timer;
    timer.start();
    CDirNode folder;
    Center()->GetDirNode(folderId, &folder);
    SettingManager *settings = SettingManager::GetInstance();
    for (const CNode *child : folder.GetChildren()) {
        const auto *file = dynamic_cast<const CFileNode *>(child);
        if (!file || file->GetThumbUrl().isEmpty())
            continue;
        // Ids come from the service: only a checked id names a cache file.
        const QString path = settings->GetThumbFile(file->GetId());
        if (!path.isEmpty())
            QFile::remove(path);
    }
    Logger::GetInstance()->Write(
        LOG_DEBUG, "RemoveDirThumb waste time is %dms", int(timer.elapsed()));
}
} // namespace

void CloudFolderSource::StoreRequest(const FileListRequest &request)
{
    Center()->SetFileListRequest(request.cid,
                                 request.page,
                                 request.scopeId,
                                 request.key,
                                 request.filterType,
                                 request.viewMode);
}

FileListRequest CloudFolderSource::StoredRequest()
{
    FileListRequest request;
    Center()->GetFileListRequest(&request);
    return request;
}

FileListRequest CloudFolderSource::Position() const
{
    return StoredRequest();
}

void CloudFolderSource::SetPosition(const FileListRequest &request)
{
    StoreRequest(request);
}

void CloudFolderSource::AskPage(const FileListRequest &request)
{
    StoreRequest(request);
}

QString CloudFolderSource::Root() const
{
    return QStringLiteral("0");
}

bool CloudFolderSource::IsAtRoot() const
{
    return Position().cid == Root();
}

// Empty when the folder is not cached or cannot be read. The first entry gets a fixed display name
// in place of the cached one.
FolderSource::Path CloudFolderSource::PathTo(const QString &folderId) const
{
    CDirNode folder;
    if (!Center()->IsDirNodeExist(folderId) || Center()->GetDirNode(folderId, &folder) < 0)
        return {};
    Path path = folder.GetPath();
    if (!path.isEmpty())
        path[0].second = QStringLiteral("根目录");
    return path;
}

bool CloudFolderSource::IsPageLoaded(const QString &folderId, int page) const
{
    return Center()->IsDirPageLoaded(folderId, page);
}

// The page number goes unused: the cached folder is handed over as a whole.
void CloudFolderSource::ReadPage(const QString &folderId, int, CDirNode *folder) const
{
    Center()->GetDirNode(folderId, folder);
}

// Pages are named by child count, not 1, 2, 3: a count of 100 makes the next page 100.
int CloudFolderSource::NextPage(const QString &folderId, const CDirNode &) const
{
    return Center()->GetDirChildCount(folderId);
}

void CloudFolderSource::Forget(const QString &folderId, bool thumbs)
{
    // Thumbnails go first, because RemoveDirNode drops the child list that names them.
    if (thumbs)
        RemoveThumbs(folderId);
    Center()->RemoveDirNode(folderId);
}

QString CloudFolderSource::Refresh(const QString &folderId, bool verify, int viewMode)
{
    Forget(folderId, true);
    FileListRequest request;
    request.cid = folderId;
    request.viewMode = viewMode;
    StoreRequest(request);
    if (folderId == Root() || !verify)
        return folderId;
    QString error;
    Requester::GetInstance()->GetFileInfo(folderId, QString(), nullptr, &error);
    // Any error text sends the position back to the root with the same view mode. The caller gets
    // the id that was stored last, which may differ from the one it passed.
    if (error.isEmpty())
        return folderId;
    request.cid = Root();
    StoreRequest(request);
    return request.cid;
}

FileListRequest CloudFolderSource::SearchRequest(const QString &key) const
{
    const FileListRequest current = Position();
    FileListRequest request;
    request.cid = QLatin1String(SearchFolderId);
    // A search begun in folder 42 has scope 42. A second one begun on its results page keeps 42,
    // since the results page's own id is no folder to search in.
    request.scopeId = IsSearchOrFilter(current) ? current.scopeId : current.cid;
    request.key = key;
    return request;
}

FileListRequest CloudFolderSource::FilterRequest(int filterType) const
{
    const FileListRequest current = Position();
    FileListRequest request;
    request.cid = QLatin1String(FilterFolderId);
    request.scopeId = IsSearchOrFilter(current) ? current.scopeId : current.cid;
    // The key is carried over, so filtering search results keeps the search; SearchRequest, in
    // turn, does not carry the filter over.
    request.key = current.key;
    request.filterType = filterType;
    return request;
}

// Search, filter and the other lists of the drive carry an "_" in their id;
// the drive's own folder ids never do.
bool CloudFolderSource::IsSearchPage(const QString &cid) const
{
    return cid.contains(QLatin1Char('_'));
}
