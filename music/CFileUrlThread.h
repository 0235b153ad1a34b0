#pragma once

#include "common/CBaseThread.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

namespace music {

// Fetches the play address of the hub's current track while it has none,
// asking again for the same track no sooner than 10 s later, and stores it
// on the track. Restarted only when the list's folder changes.
class CFileUrlThread : public CBaseThread
{
    Q_OBJECT
public:
    CFileUrlThread();
    ~CFileUrlThread() override;

    // A new folder ends the running loop, its exchange aborted, and starts a new one.
    void Start(const QString &folderId);
    void Quit() override;

    // Passes of the loop so far; the pause between them (500 ms).
    int PassesForTest() const { return m_passes; }
    static void SetPauseMsForTest(int ms);

protected:
    void run() override;

private:
    void Stop();
    void Pass();
    void Pause();

    QString m_folderId;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_passes{0};
    QMutex m_pauseMutex;
    QWaitCondition m_wake;
    // The last requested track and when its request returned, ms since 1970.
    QString m_lastId;
    qint64 m_lastTime = 0;
};

} // namespace music
