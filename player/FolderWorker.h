#pragma once

#include "common/CBaseThread.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

namespace player {

// A worker that serves one folder of a play list in passes until it is
// stopped or gives up. A new folder ends the running loop, its exchange
// aborted, and starts a fresh one; the same folder leaves it alone.
class FolderWorker : public CBaseThread
{
    Q_OBJECT
public:
    FolderWorker() = default;
    ~FolderWorker() override;

    void Start(const QString &folderId);
    void Quit() override;
    QString FolderId();

    // Passes of the loop so far; the pause between them (500 ms).
    int PassesForTest() const { return m_passes; }
    static void SetPauseMsForTest(int ms);

protected:
    enum class Next { Pause, Again, End };

    void run() override;
    // Runs on the worker before its first pass of a folder.
    virtual void Reset() {}
    virtual Next Pass() = 0;
    bool Stopping() const { return m_stop; }
    // The loop gave up: the same folder starts it again.
    void ForgetFolder();
    // Ends the loop and waits for it; every subclass's destructor calls it,
    // since a loop still running would call into a destroyed subclass.
    void Stop();

private:
    void Pause();

    QMutex m_folderMutex;
    QString m_folderId;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_passes{0};
    QMutex m_pauseMutex;
    QWaitCondition m_wake;
};

} // namespace player
