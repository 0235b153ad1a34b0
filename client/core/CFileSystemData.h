#pragma once

#include "client/records/CDirNode.h"
#include "common/CData.h"

#include <QHash>
#include <QMap>

// The folder cache: one folder per folder or list id, gathered page by page
// as the file-system thread loads them. No pointer into it leaves the model:
// readers get copies. Each operation holds the lock for its whole run, so a
// reader never sees half a page.
class CFileSystemData : public CData
{
    Q_OBJECT
public:
    ~CFileSystemData() override;

    // 1 and a copy of the cached folder, or -1 and out untouched.
    int GetDirNode(QString cid, CDirNode *out);
    // 1 and copies of the folders listed on that page, or -1.
    int GetPageFolders(QString cid, int page, CDirNode *out);
    // 0 for a folder that is not cached, -1 when all its pages are.
    int GetFirstUnloadedPage(QString cid);
    bool HasDirNode(QString cid);
    bool IsPageLoaded(QString cid, int page);
    // Merges one loaded page: 1 handed to the merge, 0 a later page of a
    // folder that is not cached, -1 a search or filter page other than the
    // first after the text or filter changed (the cached results are reset).
    int SetDirNode(CDirNode page);
    // Each drop of a folder (or of them all) counts one; a loader reads the
    // count before its exchange.
    quint64 DropCount();
    // As SetDirNode, but 0 and nothing merged when the folder was dropped
    // after the count was read: the reply predates a change the drop stands
    // for, and the folder loads again when next asked for.
    int SetLoadedDirNode(CDirNode page, quint64 dropCountAtRequest);
    // The folder loads again when next asked for; always 1.
    int RemoveDirNode(QString cid);
    void ClearDirNodes();
    // The root's folder "云下载", under a lock of its own.
    QString GetCloudDownloadDirId();
    void SetCloudDownloadDirId(QString id);

private:
    // The caller holds the lock. 1 found, -1 not.
    int GetDirNodeById(QString cid, CDirNode **out);
    // The caller holds the lock.
    int Merge(CDirNode *page);
    // The cached folder a page merges into, created or reset as the page
    // asks; null with the refusal in *result.
    CDirNode *MergeTarget(const CDirNode &page, bool *takeInfo, int *result);

    QMap<QString, CDirNode *> m_dirs;
    quint64 m_drops = 0;
    quint64 m_clearedAt = 0;
    // The count at each folder's last drop since the last clear.
    QHash<QString, quint64> m_droppedAt;
    QMutex m_downloadDirMutex;
    QString m_cloudDownloadDirId;
};
