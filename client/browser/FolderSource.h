#pragma once

#include "client/records/FileListRequest.h"

#include <QList>
#include <QPair>
#include <QString>

class CDirNode;

// Where a folder browser and its views find their folders: the cloud drive
// or the local disk. It keeps the position the browser shows, lists folders
// page by page, names the way from the root to a folder, makes the requests
// of a search or filter and says what its folders allow.
class FolderSource
{
public:
    // (id, name) from the root down; the root is named 根目录.
    using Path = QList<QPair<QString, QString>>;

    virtual ~FolderSource() = default;

    // The position shown: a folder or, where the source can search, a search
    // or filter page.
    virtual FileListRequest Position() const = 0;
    virtual void SetPosition(const FileListRequest &request) = 0;
    // A view asks for a page of a folder; the cloud loads the position it is given.
    virtual void AskPage(const FileListRequest &request) = 0;
    virtual QString Root() const = 0;
    virtual bool IsAtRoot() const = 0;
    // Empty while the folder is not known yet.
    virtual Path PathTo(const QString &folderId) const = 0;

    // Listing. ReadPage fills folder with what is known of the page.
    virtual bool IsPageLoaded(const QString &folderId, int page) const = 0;
    virtual void ReadPage(const QString &folderId, int page, CDirNode *folder) const = 0;
    // The first page beyond what folder holds; negative when there is none.
    virtual int NextPage(const QString &folderId, const CDirNode &folder) const = 0;
    // Whether a reload starts the view's copy afresh: pages are added to it.
    virtual bool AddsPagesToCopy() const = 0;
    // Drops what is kept of the folder, so that it is read again; thumbs
    // drops the cached thumbnails of its files too.
    virtual void Forget(const QString &folderId, bool thumbs) = 0;
    // A refresh of the folder: forgets it and, with verify, falls back to the
    // root when the folder is gone. Returns the folder to show.
    virtual QString Refresh(const QString &folderId, bool verify, int viewMode) = 0;

    // Search and filter over the position's folder; an empty cid where the
    // source cannot search.
    virtual FileListRequest SearchRequest(const QString &key) const = 0;
    virtual FileListRequest FilterRequest(int filterType) const = 0;
    // Whether a position id names a page of search or filter results, whose
    // items lie in many folders, rather than a folder.
    virtual bool IsSearchPage(const QString &cid) const = 0;

    // What its folders allow.
    virtual bool CanSearch() const = 0;
    virtual bool CanSort() const = 0;
    virtual bool CanMakeFolders() const = 0;
    virtual bool OpensFiles() const = 0;
};
