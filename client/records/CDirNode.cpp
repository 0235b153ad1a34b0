#include "CDirNode.h"

CDirNode::CDirNode()
{
    SetType(0);
}

CDirNode::CDirNode(const CDirNode &other)
    : CNode(other)
    , m_loadedPages(other.m_loadedPages)
    , m_pageSize(other.m_pageSize)
    , m_totalCount(other.m_totalCount)
    , m_pageCount(other.m_pageCount)
{
    CopyChildrenFrom(other);
}

CDirNode &CDirNode::operator=(const CDirNode &other)
{
    if (this == &other)
        return *this;
    Clear();
    CNode::operator=(other);
    m_loadedPages = other.m_loadedPages;
    m_pageSize = other.m_pageSize;
    m_totalCount = other.m_totalCount;
    m_pageCount = other.m_pageCount;
    CopyChildrenFrom(other);
    return *this;
}

CDirNode::~CDirNode()
{
    qDeleteAll(m_children);
}

void CDirNode::CopyChildrenFrom(const CDirNode &other)
{
    for (const CNode *child : other.m_children)
        m_children.append(child->Clone());
}

void CDirNode::Clear()
{
    qDeleteAll(m_children);
    m_children.clear();
    m_loadedPages.clear();
    m_totalCount = 0;
    m_pageCount = 0;
}

void CDirNode::AddChild(CNode *child)
{
    if (child)
        m_children.append(child->Clone());
}

void CDirNode::SetTotalCount(int count)
{
    m_totalCount = count;
    m_pageCount = (count + m_pageSize - 1) / m_pageSize;
}

void CDirNode::AddLoadedPage(int page)
{
    m_loadedPages.append(page);
}
