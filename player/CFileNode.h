#pragma once

#include "CNode.h"

namespace player {

// A cloud file with its hash and what the watch history knows of it.
class CFileNode : public CNode
{
    Q_OBJECT
public:
    CFileNode();

    QString GetSha1() const { return m_sha1; }
    void SetSha1(const QString &sha1) { m_sha1 = sha1; }
    int GetDefinition() const { return m_definition; }
    void SetDefinition(int definition) { m_definition = definition; }
    int GetPlayLong() const { return m_playLong; }
    void SetPlayLong(int seconds) { m_playLong = seconds; }
    // Seconds; -1 when no position is known.
    int GetLastPosition() const { return m_lastPosition; }
    void SetLastPosition(int seconds) { m_lastPosition = seconds; }
    bool IsPlayedEnd() const { return m_playedEnd; }
    void SetPlayedEnd(bool playedEnd) { m_playedEnd = playedEnd; }
    QString GetHistoryId() const { return m_historyId; }
    void SetHistoryId(const QString &id) { m_historyId = id; }

    void CopyFrom(const CFileNode &other);

private:
    QString m_sha1;
    int m_definition = 0;
    int m_playLong = 0;
    int m_lastPosition = -1;
    bool m_playedEnd = false;
    QString m_historyId;
};

} // namespace player
