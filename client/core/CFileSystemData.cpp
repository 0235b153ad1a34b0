#include "CFileSystemData.h"

#include <QMutexLocker>

CFileSystemData::~CFileSystemData()
{
    qDeleteAll(m_dirs);
}

int CFileSystemData::GetDirNode(QString cid, CDirNode *out)
{
    QMutexLocker lock(&m_mutex);
    const CDirNode *dir = m_dirs.value(cid);
    if (!dir)
        return -1;
    *out = *dir;
    return 1;
}

int CFileSystemData::GetPageFolders(QString cid, int page, CDirNode *out)
{
    QMutexLocker lock(&m_mutex);
    const CDirNode *dir = m_dirs.value(cid);
    if (!dir)
        return -1;
    for (CNode *child : dir->GetChildren()) {
        if (child->GetType() == 0 && child->GetPage() == page)
            out->AddChild(child);
    }
    out->SetPage(page);
    out->SetTotalCount(dir->GetTotalCount());
    return 1;
}

int CFileSystemData::GetFirstUnloadedPage(QString cid)
{
    QMutexLocker lock(&m_mutex);
    const CDirNode *dir = m_dirs.value(cid);
    if (!dir)
        return 0;
    const QList<int> loaded = dir->GetLoadedPages();
    const int pages = qMax(1, dir->GetPageCount());
    for (int page = 0; page < pages; ++page) {
        if (!loaded.contains(page))
            return page;
    }
    return -1;
}

bool CFileSystemData::HasDirNode(QString cid)
{
    QMutexLocker lock(&m_mutex);
    return m_dirs.contains(cid);
}

bool CFileSystemData::IsPageLoaded(QString cid, int page)
{
    QMutexLocker lock(&m_mutex);
    const CDirNode *dir = m_dirs.value(cid);
    return dir && dir->GetLoadedPages().contains(page);
}

int CFileSystemData::SetDirNode(CDirNode node)
{
    QMutexLocker lock(&m_mutex);
    CDirNode *&cached = m_dirs[node.GetId()];
    if (!cached) {
        cached = new CDirNode(node);
        if (!cached->GetLoadedPages().contains(node.GetPage()))
            cached->AddLoadedPage(node.GetPage());
        return 1;
    }
    if (cached->GetLoadedPages().contains(node.GetPage()))
        return 0;
    for (CNode *child : node.GetChildren())
        cached->AddChild(child);
    cached->AddLoadedPage(node.GetPage());
    cached->SetTotalCount(node.GetTotalCount());
    return 1;
}

int CFileSystemData::RemoveDirNode(QString cid)
{
    QMutexLocker lock(&m_mutex);
    delete m_dirs.take(cid);
    return 1;
}

void CFileSystemData::ClearDirNodes()
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_dirs);
    m_dirs.clear();
}

void CFileSystemData::GetCloudDownloadDirId(QString *out)
{
    QMutexLocker lock(&m_downloadDirMutex);
    *out = m_cloudDownloadDirId;
}

void CFileSystemData::SetCloudDownloadDirId(QString id)
{
    QMutexLocker lock(&m_downloadDirMutex);
    m_cloudDownloadDirId = id;
}
