#pragma once

#include "client/records/CDirNode.h"
#include "common/CData.h"

#include <QMap>

// Cache of loaded cloud folders by folder id.
class CFileSystemData : public CData
{
    Q_OBJECT
public:
    ~CFileSystemData() override;

    int GetDirNode(QString cid, CDirNode *out);
    int GetPageFolders(QString cid, int page, CDirNode *out);
    int GetFirstUnloadedPage(QString cid);
    bool HasDirNode(QString cid);
    bool IsPageLoaded(QString cid, int page);
    // Merges one loaded page: 1 when merged, 0 when that page is already cached.
    int SetDirNode(CDirNode node);
    int RemoveDirNode(QString cid);
    void ClearDirNodes();
    void GetCloudDownloadDirId(QString *out);
    void SetCloudDownloadDirId(QString id);

private:
    QMap<QString, CDirNode *> m_dirs;
    QMutex m_downloadDirMutex;
    QString m_cloudDownloadDirId;
};
