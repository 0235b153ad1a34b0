#pragma once

#include "CNode.h"

#include <QList>

// A cloud folder with its children, loaded in pages of 100.
class CDirNode : public CNode
{
public:
    CDirNode();
    CDirNode(const CDirNode &other);
    CDirNode &operator=(const CDirNode &other);
    ~CDirNode() override;
    CNode *Clone() const override { return new CDirNode(*this); }

    void Clear();
    // Appends a copy; the caller keeps the node it passed.
    void AddChild(CNode *child);
    void SetTotalCount(int count);
    void AddLoadedPage(int page);

    const QList<CNode *> &GetChildren() const { return m_children; }
    QList<int> GetLoadedPages() const { return m_loadedPages; }
    int GetTotalCount() const { return m_totalCount; }
    int GetPageCount() const { return m_pageCount; }
    int GetPageSize() const { return m_pageSize; }

private:
    void CopyChildrenFrom(const CDirNode &other);

    QList<CNode *> m_children;
    QList<int> m_loadedPages;
    int m_pageSize = 100;
    int m_totalCount = 0;
    int m_pageCount = 0;
};
