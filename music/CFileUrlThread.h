#pragma once

#include "player/FolderWorker.h"

#include <QString>

namespace music {

// Fetches the play address of the hub's current track while it has none,
// asking again for the same track no sooner than 10 s later, and stores it
// on the track. Restarted only when the list's folder changes.
class CFileUrlThread : public player::FolderWorker
{
    Q_OBJECT
public:
    ~CFileUrlThread() override { Stop(); }

protected:
    void Reset() override;
    Next Pass() override;

private:
    // The last requested track and when its request returned, ms since 1970.
    QString m_lastId;
    qint64 m_lastTime = 0;
};

} // namespace music
