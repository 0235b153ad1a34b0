#pragma once

#include "CNode.h"
#include "common/CompanionRecords.h"

#include <QList>

namespace player {

// A cloud folder that owns its children. Copies never share children, so a
// folder handed to another thread stays valid whatever the sender does next.
class CDirNode : public CNode
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    CDirNode();
    ~CDirNode() override;
    CDirNode(const CDirNode &) = delete;
    CDirNode &operator=(const CDirNode &) = delete;

    // Appends a copy of the node made by its kind: a folder deep, a file whole.
    void AddChild(const CNode *node);
    // Appends a file node for each entry of a main client's list record and
    // counts them in the total.
    void AddEntries(const QList<PlayerFileInfo> &entries);
    void CopyFrom(const CDirNode &other);
    const QList<CNode *> &GetChilds() const { return m_children; }
    // Empty for an index outside the list.
    QString GetChildIdAt(int index) const;
    CNode *GetChildById(const QString &id) const;
    int IndexOfChild(const QString &id) const;
    int GetTotalCount() const { return m_totalCount; }
    // Also sets the page count: pages of kPageSize, the last one partial.
    void SetTotalCount(int count);
    int GetPageCount() const { return m_pageCount; }
    void Clear();

    // A new copy of any node by its kind; null for null.
    static CNode *Copy(const CNode *node);

private:
    int m_totalCount = 0;
    int m_pageCount = 0;
    QList<CNode *> m_children;
};

} // namespace player
