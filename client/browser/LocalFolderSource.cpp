/*
 * Answers a folder view's questions about the local disk by passing them to DataCenter, which
 * holds both the current position and the cache of listings. Since neither is kept in this object,
 * a change of position or a cleared cache reaches whatever else uses them there. Pages are fetched
 * by ReadPage() on demand, so there is no loading state to wait for.
 */
#include "LocalFolderSource.h"

#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"

namespace {
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

const char *const kTop = "root/";
} // namespace

FileListRequest LocalFolderSource::Position() const
{
    FolderSource::Path chain;
    Center()->LoadLocalDir(&chain);
    FileListRequest request;
    // The chain ends with the current folder, and the first member of an entry is its id.
    request.cid = chain.isEmpty() ? Root() : chain.last().first;
    return request;
}

void LocalFolderSource::SetPosition(const FileListRequest &request)
{
    Center()->SetLocalRootPath(request.cid);
}

// Pages are read from the disk when a view asks for them.
void LocalFolderSource::AskPage(const FileListRequest &) {}

QString LocalFolderSource::Root() const
{
    return QLatin1String(kTop);
}

bool LocalFolderSource::IsAtRoot() const
{
    const QString root = Center()->GetLocalRootPath();
    return root == QLatin1String(kTop) || root == QLatin1String("/");
}

FolderSource::Path LocalFolderSource::PathTo(const QString &folderId) const
{
    Path path;
    Center()->ListLocalDir(folderId, &path);
    // The first entry is replaced by the top's own id and caption; an empty path has no entry to
    // replace and stays empty.
    if (!path.isEmpty())
        path[0] = {Root(), QStringLiteral("根目录")};
    return path;
}

bool LocalFolderSource::IsPageLoaded(const QString &, int) const
{
    return true;
}

void LocalFolderSource::ReadPage(const QString &folderId, int page, CDirNode *folder) const
{
    Center()->GetLocalDirPage(folderId, page, folder);
}

int LocalFolderSource::NextPage(const QString &, const CDirNode &folder) const
{
    return folder.GetFirstUnloadedPage();
}

void LocalFolderSource::Forget(const QString &, bool)
{
    // The cache is dropped as a whole, whichever folder was named.
    Center()->ClearLocalDirCache();
}

QString LocalFolderSource::Refresh(const QString &, bool, int)
{
    Center()->ClearLocalDirCache();
    return Position().cid;
}

FileListRequest LocalFolderSource::SearchRequest(const QString &) const
{
    FileListRequest none;
    // Cleared explicitly, so that the empty id, which here stands for no request, does not depend
    // on what a new FileListRequest starts with.
    none.cid.clear();
    return none;
}

FileListRequest LocalFolderSource::FilterRequest(int) const
{
    return SearchRequest(QString());
}
