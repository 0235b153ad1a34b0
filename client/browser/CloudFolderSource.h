#pragma once

#include "client/browser/FolderSource.h"

// The folders of the cloud drive. The position is the one page request the
// file-system thread loads into the folder cache, which the views poll.
class CloudFolderSource : public FolderSource
{
public:
    // The shared page request, as the pickers hand it back to the files page.
    static void StoreRequest(const FileListRequest &request);
    static FileListRequest StoredRequest();

    FileListRequest Position() const override;
    void SetPosition(const FileListRequest &request) override;
    void AskPage(const FileListRequest &request) override;
    QString Root() const override;
    bool IsAtRoot() const override;
    Path PathTo(const QString &folderId) const override;

    bool IsPageLoaded(const QString &folderId, int page) const override;
    void ReadPage(const QString &folderId, int page, CDirNode *folder) const override;
    int NextPage(const QString &folderId, const CDirNode &folder) const override;
    bool AddsPagesToCopy() const override { return false; }
    void Forget(const QString &folderId, bool thumbs) override;
    QString Refresh(const QString &folderId, bool verify, int viewMode) override;

    FileListRequest SearchRequest(const QString &key) const override;
    FileListRequest FilterRequest(int filterType) const override;
    bool IsSearchPage(const QString &cid) const override;

    bool CanSearch() const override { return true; }
    bool CanSort() const override { return true; }
    bool CanMakeFolders() const override { return true; }
    bool OpensFiles() const override { return true; }
};
