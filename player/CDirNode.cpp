/*
 * Keeps a folder's children as owned deep copies, along with a total and a page count. Nodes enter
 * through AddChild, which has Copy build the right class; CopyFrom uses the same path for each
 * child and so recurses through subfolders. The total is kept apart from the list: AddChild leaves
 * it alone, while AddEntries raises it.
 */
#include "CDirNode.h"

#include "CFileNode.h"

namespace player {

CDirNode::CDirNode() = default;

CDirNode::~CDirNode()
{
    Clear();
}

CNode *CDirNode::Copy(const CNode *node)
{
    if (!node)
        return nullptr;
    if (const auto *folder = qobject_cast<const CDirNode *>(node)) {
        auto *copy = new CDirNode;
        copy->CopyFrom(*folder);
        return copy;
    }
    if (const auto *file = qobject_cast<const CFileNode *>(node)) {
        auto *copy = new CFileNode;
        copy->CopyFrom(*file);
        return copy;
    }
    // A plain node still becomes the class its kind names.
    CNode *copy = node->GetType() == 0 ? static_cast<CNode *>(new CDirNode)
                                       : static_cast<CNode *>(new CFileNode);
    // The qualified call copies the base fields alone, type included; the fields of the derived
    // class keep their defaults.
    copy->CNode::CopyFrom(*node);
    return copy;
}

void CDirNode::AddChild(const CNode *node)
{
    if (CNode *copy = Copy(node))
        m_children.append(copy);
}

void CDirNode::CopyFrom(const CDirNode &other)
{
    // Without this test Clear would delete the very children about to be copied.
    if (&other == this)
        return;
    Clear();
    // Set after Clear, which zeroes both counts, and taken over as they are, since the total may
    // differ from the number of children held.
    m_totalCount = other.m_totalCount;
    m_pageCount = other.m_pageCount;
    for (const CNode *child : other.m_children)
        AddChild(child);
    CNode::CopyFrom(other);
}

QString CDirNode::GetChildIdAt(int index) const
{
    return index >= 0 && index < m_children.size() ? m_children.at(index)->GetId() : QString();
}

// The folder still owns the result: Clear, CopyFrom or its destruction ends the pointer.
CNode *CDirNode::GetChildById(const QString &id) const
{
    const int index = IndexOfChild(id);
    return index < 0 ? nullptr : m_children.at(index);
}

// With duplicate ids the first child wins.
int CDirNode::IndexOfChild(const QString &id) const
{
    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i)->GetId() == id)
            return i;
    }
    return -1;
}

void CDirNode::SetTotalCount(int count)
{
    m_totalCount = count;
    // Rounds up: 250 gives 2 + 1 = 3 pages, 200 gives 2 and 0 gives none.
    m_pageCount = count / kPageSize + (count % kPageSize != 0 ? 1 : 0);
}

void CDirNode::Clear()
{
    qDeleteAll(m_children);
    m_children.clear();
    m_totalCount = 0;
    m_pageCount = 0;
}

void CDirNode::AddEntries(const QList<PlayerFileInfo> &entries)
{
    for (const PlayerFileInfo &entry : entries) {
        CFileNode file;
        file.SetId(entry.fileId);
        file.SetName(entry.name);
        file.SetPickCode(entry.pickCode);
        file.SetSha1(entry.sha1);
        file.SetParentId(entry.parentId);
        file.SetType(1);
        AddChild(&file);
    }
    // Adds to the total already there: 60 entries after a total of 70 make 130, which is two
    // pages.
    SetTotalCount(GetTotalCount() + entries.size());
}

} // namespace player
