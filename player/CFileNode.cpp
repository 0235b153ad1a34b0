/*
 * Sets a file node's kind and copies its file fields on top of those CNode copies.
 */
#include "CFileNode.h"

namespace player {

CFileNode::CFileNode()
{
    SetType(1);
}

void CFileNode::CopyFrom(const CFileNode &other)
{
    // This takes over the other node's type too.
    CNode::CopyFrom(other);
    m_sha1 = other.m_sha1;
    m_definition = other.m_definition;
    m_playLong = other.m_playLong;
    m_lastPosition = other.m_lastPosition;
    m_playedEnd = other.m_playedEnd;
    m_historyId = other.m_historyId;
}

} // namespace player
