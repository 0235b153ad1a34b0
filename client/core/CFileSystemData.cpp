/*
 * Keeps loaded folders in a map of owned nodes and merges new pages into them. Readers look a node
 * up and copy from it under the lock. Both ways of storing a page end in Merge, which asks
 * MergeTarget for the node to fill and leaves the cache's pages to CDirNode. Drops are numbered by
 * a single rising counter, which lets a page requested before a drop be told from one requested
 * after it.
 */
#include "CFileSystemData.h"

#include "client/records/FileListRequest.h"
#include "common/Logger.h"

#include <QMutexLocker>

CFileSystemData::~CFileSystemData()
{
    qDeleteAll(m_dirs);
}

int CFileSystemData::GetDirNodeById(QString cid, CDirNode **out)
{
    const auto it = m_dirs.constFind(cid);
    if (it == m_dirs.constEnd())
        return -1;
    // A node whose own id no longer matches its key is treated as absent, so callers do not get
    // another folder's contents.
    if (it.value()->GetId() != cid) {
        Logger::GetInstance()->Write(LOG_DEBUG, "GetDirNodeById---error!");
        return -1;
    }
    *out = it.value();
    return 1;
}

int CFileSystemData::GetDirNode(QString cid, CDirNode *out)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *cached = nullptr;
    if (GetDirNodeById(cid, &cached) < 0)
        return -1;
    out->CopyFrom(cached);
    return 1;
}

int CFileSystemData::GetPageFolders(QString cid, int page, CDirNode *out)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *cached = nullptr;
    if (GetDirNodeById(cid, &cached) < 0)
        return -1;
    cached->GetPageFolders(page, out);
    return 1;
}

int CFileSystemData::GetFirstUnloadedPage(QString cid)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *cached = nullptr;
    return GetDirNodeById(cid, &cached) < 0 ? 0 : cached->GetFirstUnloadedPage();
}

bool CFileSystemData::HasDirNode(QString cid)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *cached = nullptr;
    return GetDirNodeById(cid, &cached) > 0;
}

bool CFileSystemData::IsPageLoaded(QString cid, int page)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *cached = nullptr;
    return GetDirNodeById(cid, &cached) > 0 && cached->IsPageLoaded(page);
}

int CFileSystemData::SetDirNode(CDirNode page)
{
    QMutexLocker lock(&m_mutex);
    // Merging works on this call's own copy of the page, so the caller's record is not changed.
    return Merge(&page);
}

int CFileSystemData::Merge(CDirNode *page)
{
    bool takeInfo = false;
    int result = 1;
    // The result stays 1 unless MergeTarget refuses the page and returns null.
    CDirNode *cached = MergeTarget(*page, &takeInfo, &result);
    if (cached)
        cached->MergePage(page, takeInfo);
    return result;
}

quint64 CFileSystemData::DropCount()
{
    QMutexLocker lock(&m_mutex);
    return m_drops;
}

int CFileSystemData::SetLoadedDirNode(CDirNode page, quint64 dropCountAtRequest)
{
    QMutexLocker lock(&m_mutex);
    // If the loader read count 4 and the folder is then dropped, the drop is recorded as 5 and the
    // page is refused; a drop already counted in that 4 lets it through. A folder without a
    // recorded drop reads as 0, which refuses nothing.
    if (m_clearedAt > dropCountAtRequest || m_droppedAt.value(page.GetId()) > dropCountAtRequest) {
        Logger::GetInstance()->Write(
            LOG_INFO, "stale page of %s dropped", qPrintable(page.GetId()));
        return 0;
    }
    return Merge(&page);
}

CDirNode *CFileSystemData::MergeTarget(const CDirNode &page, bool *takeInfo, int *result)
{
    const QString id = page.GetId();
    CDirNode *cached = nullptr;
    if (GetDirNodeById(id, &cached) > 0) {
        // A new search text or filter replaces the cached results, which
        // then take only a first page.
        const bool search = id == QLatin1String(SearchFolderId);
        const bool filter = id == QLatin1String(FilterFolderId);
        if ((search && page.GetSearchKey() != cached->GetSearchKey())
            || (filter && page.GetFilterType() != cached->GetFilterType())) {
            // The old results go even when the new page is then refused, since they answer a
            // different text or filter.
            cached->Clear();
            *takeInfo = true;
            if (page.GetPage() != 0) {
                Logger::GetInstance()->Write(
                    LOG_INFO, search ? "--- page no is disordered" : "+++ page no is disordered");
                *result = -1;
                return nullptr;
            }
        }
        return cached;
    }
    // A later page cannot start a folder: its first page has to be merged before it.
    if (page.GetPage() > 0) {
        Logger::GetInstance()->Write(LOG_INFO, "pre page is not exist!!!");
        *result = 0;
        return nullptr;
    }
    cached = new CDirNode;
    // The id must equal the map key, or GetDirNodeById would report the new node as absent.
    cached->SetId(id);
    // An entry under another id reads as absent; it is replaced, not leaked.
    delete m_dirs.value(id);
    m_dirs.insert(id, cached);
    *takeInfo = true;
    return cached;
}

int CFileSystemData::RemoveDirNode(QString cid)
{
    QMutexLocker lock(&m_mutex);
    delete m_dirs.take(cid);
    // The drop is counted even when nothing was cached, so a first load already under way is
    // refused as well.
    m_droppedAt.insert(cid, ++m_drops);
    return 1;
}

void CFileSystemData::ClearDirNodes()
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_dirs);
    m_dirs.clear();
    // This number is higher than every per-folder one before it, so the entries cleared next could
    // not refuse a page that it would let through.
    m_clearedAt = ++m_drops;
    m_droppedAt.clear();
}

QString CFileSystemData::GetCloudDownloadDirId()
{
    // With its own mutex, reading this id does not wait for a folder merge.
    QMutexLocker lock(&m_downloadDirMutex);
    return m_cloudDownloadDirId;
}

void CFileSystemData::SetCloudDownloadDirId(QString id)
{
    QMutexLocker lock(&m_downloadDirMutex);
    m_cloudDownloadDirId = id;
}
