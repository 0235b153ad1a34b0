#pragma once

#include "CNode.h"

#include <QList>
#include <QPair>
#include <QStringList>

class CFileNode;

// A cloud folder, or a list that stands in one (search results, shares,
// recycle bin, received files, offline tasks), gathered page by page. One
// class serves three roles: a page as a loader parsed it, the cached folder
// the pages merge into, and a working copy that a view edits. A folder owns
// its children and copies whatever it is handed; the pointers it hands out
// live until it next removes, clears or goes. Not locked: the folder model
// guards the cached folders, and a copy belongs to one thread.
class CDirNode : public CNode
{
public:
    // (folder id, name) from the root down to the folder itself.
    using Path = QList<QPair<QString, QString>>;

    CDirNode();
    CDirNode(const CDirNode &other);
    CDirNode &operator=(const CDirNode &other);
    ~CDirNode() override;
    CNode *Clone() const override { return new CDirNode(*this); }

    using CNode::CopyFrom;
    // A deep copy: the children are copied too.
    void CopyFrom(const CDirNode *other);
    // Drops the children and the page bookkeeping; the page size, order,
    // filter type, recycle-bin and quota figures and the item fields stay.
    void Clear();

    // Appends a copy of the node, of its own class.
    void AddChild(CNode *node);
    // Merges one loaded page: pages merge strictly in order and once each;
    // takeInfo also takes the listing's totals, path, order and request.
    void MergePage(CDirNode *page, bool takeInfo);
    const QList<CNode *> &GetChildren() const { return m_children; }
    void GetChilds(QList<CNode *> **out) { *out = &m_children; }
    void GetChildById(QString id, CNode **out) const;
    // *kind is 0 when no child has the id, and then neither copy is touched.
    void GetChildCopy(QString id, int *kind, CFileNode *file, CDirNode *folder) const;
    void GetChildFolders(QList<CNode *> *out) const;
    // Every folder, and every file whose name ends with one of the suffixes.
    void GetFilteredChilds(QList<CNode *> *out, QStringList suffixes) const;
    // Copies of the folders listed on that page; files are left out.
    void GetPageFolders(int page, CDirNode *out) const;
    void GetChildsParentIds(QStringList ids, QStringList *out) const;
    // The key the file picker reports a subtitle file by: its sha1 and the
    // subtitle kind. False when the id is no file of this folder.
    bool GetSubtitleKey(QString id, QString *out) const;
    // A placeholder folder, first in the list, while the user types the name
    // of a new one; its temporary id is a braced UUID.
    QString AddNewFolder(QString name);
    void ChangeChildId(QString oldId, QString newId);
    void RenameChild(QString id, QString newName);
    void SetChildsPickCode(QStringList ids, QString code);
    void SetChildAutoRenewal(QString id, bool on);
    // After a delete or move on the service; the total count follows.
    void DeleteChilds(QStringList ids);
    // After a hide or unhide on the service; keep 0 also drops the children.
    void HideChilds(QStringList ids, int keep, int value);
    // After a star or unstar; *realParentIds: the server folders concerned.
    void StarChilds(QStringList ids, int star, QStringList *realParentIds);

    void SetTotalCount(int count);
    int GetTotalCount() const { return m_totalCount; }
    int GetPageCount() const { return m_pageCount; }
    // A size below 1 is ignored; the page count follows the next total count.
    void SetPageSize(int size);
    int GetPageSize() const { return m_pageSize; }
    // The page the loader asked for; the page a node arrived on is CNode's.
    void SetRequestPage(int page) { m_requestPage = page; }
    int GetRequestPage() const { return m_requestPage; }
    void AddLoadedPage(int page);
    bool IsPageLoaded(int page) const;
    QList<int> GetLoadedPages() const { return m_loadedPages; }
    // The first page not loaded yet, -1 when none is missing.
    int GetFirstUnloadedPage() const;
    const Path &GetPath() const { return m_path; }
    void GetPath(Path **out) { *out = &m_path; }
    void AddPath(QString cid, QString name);

    void SetSearchKey(QString key) { m_searchKey = key; }
    QString GetSearchKey() const { return m_searchKey; }
    void SetOrder(QString order, bool asc);
    bool GetOrder(QString *order) const;
    void SetFilterType(int type) { m_filterType = type; }
    int GetFilterType() const { return m_filterType; }
    void SetRbPass(bool protectedBin) { m_rbPass = protectedBin; }
    bool GetRbPass() const { return m_rbPass; }
    void SetQuota(int total, int quota);
    void GetQuota(int *total, int *quota) const;
    void SetDefineReceiveCode(bool allowed) { m_defineReceiveCode = allowed; }
    bool CanDefineReceiveCode() const { return m_defineReceiveCode; }

private:
    void CopyListingFrom(const CDirNode &other);
    void AppendCopies(const QList<CNode *> &nodes);
    void UpdateLoadedPrefix();

    int m_totalCount = 0;
    int m_pageCount = 0;
    int m_pageSize = 100;
    int m_requestPage = 0;
    QList<int> m_loadedPages;
    // Every page below it is loaded: the in-order check of a merge costs the
    // same for the last page of a large folder as for the first.
    int m_loadedPrefix = 0;
    QList<CNode *> m_children;
    Path m_path;
    QString m_searchKey;
    QString m_order;
    bool m_asc = false;
    bool m_rbPass = false;
    int m_filterType = 0;
    int m_quotaTotal = 0;
    int m_quota = 0;
    bool m_defineReceiveCode = true;
};
