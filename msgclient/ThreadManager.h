#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariant>

class QThread;

namespace support {

// The message client's worker registry: it creates workers by type, refuses
// a second valid worker of the same type and identifier, stops them without
// waiting, and deletes those that have ended. Called from the main thread.
// At exit the workers must have ended before static objects are destroyed.
class ThreadManager : public QObject
{
    Q_OBJECT
public:
    enum Type { LongConnect = 1, NetworkDetect = 2, MainAppDetect = 4 };

    static ThreadManager *GetInstance();
    ~ThreadManager() override;

    // The started worker; null for an unknown type or a duplicate.
    QThread *StartThread(int type, QVariant id);
    void StopThread(int type, QVariant id);
    void StopAll();
    // Asks every worker to end and waits for all of them up to timeoutMs in
    // all; false when one is still running then.
    bool StopAllAndWait(int timeoutMs);
    void ClearFinishedThreads();
    int Count();

private:
    ThreadManager();

    QList<QThread *> m_threads;
    QMutex m_mutex;
};

} // namespace support
