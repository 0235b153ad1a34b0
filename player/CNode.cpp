/*
 * Holds the fields common to files and folders and stamps play data with its arrival time.
 * CopyFrom stands in for the copy constructor that a QObject lacks.
 */
#include "CNode.h"

#include "common/Clock.h"

namespace player {

CNode::CNode() = default;

CNode::~CNode() = default;

QString CNode::GetPlayData(qint64 *storedAt) const
{
    if (storedAt)
        *storedAt = m_playData.isEmpty() ? 0 : m_playDataTime;
    return m_playData;
}

void CNode::SetPlayData(const QString &data)
{
    if (data.isEmpty()) {
        m_playData.clear();
        m_playDataTime = 0;
        return;
    }
    if (data == m_playData)
        return;
    m_playData = data;
    m_playDataTime = Clock::NowSecs();
}

void CNode::CopyFrom(const CNode &other)
{
    m_id = other.m_id;
    m_name = other.m_name;
    m_type = other.m_type;
    m_pickCode = other.m_pickCode;
    m_parentId = other.m_parentId;
    m_size = other.m_size;
    m_video = other.m_video;
    m_audio = other.m_audio;
    m_playData = other.m_playData;
    // Copied directly, because SetPlayData would stamp the copy with the present time instead of
    // the first arrival.
    m_playDataTime = other.m_playDataTime;
}

} // namespace player
