#pragma once

#include "client/browser/FolderSource.h"

// The local disk as the upload picker browses it: the home folder, "/" and
// the mounts at the top ("root/"), each folder listed at once, page by page.
// It has no search, no sorting and makes no folders; files are chosen, not opened.
class LocalFolderSource : public FolderSource
{
public:
    FileListRequest Position() const override;
    void SetPosition(const FileListRequest &request) override;
    void AskPage(const FileListRequest &request) override;
    QString Root() const override;
    bool IsAtRoot() const override;
    Path PathTo(const QString &folderId) const override;

    bool IsPageLoaded(const QString &folderId, int page) const override;
    void ReadPage(const QString &folderId, int page, CDirNode *folder) const override;
    int NextPage(const QString &folderId, const CDirNode &folder) const override;
    bool AddsPagesToCopy() const override { return true; }
    void Forget(const QString &folderId, bool thumbs) override;
    QString Refresh(const QString &folderId, bool verify, int viewMode) override;

    FileListRequest SearchRequest(const QString &key) const override;
    FileListRequest FilterRequest(int filterType) const override;
    bool IsSearchPage(const QString &) const override { return false; }

    bool CanSearch() const override { return false; }
    bool CanSort() const override { return false; }
    bool CanMakeFolders() const override { return false; }
    bool OpensFiles() const override { return false; }
};
