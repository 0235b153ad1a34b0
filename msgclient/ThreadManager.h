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
    void ClearFinishedThreads();
    int Count();

private:
    ThreadManager();

    QList<QThread *> m_threads;
    QMutex m_mutex;
};

} // namespace support
