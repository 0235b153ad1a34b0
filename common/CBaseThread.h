#pragma once

#include <QMutex>
#include <QThread>
#include <QVariant>

// Base of every worker thread. The registry sets the type and the id before
// the thread starts; a subclass's run begins with CBaseThread::run and its
// Quit makes run end soon without blocking.
class CBaseThread : public QThread
{
    Q_OBJECT
public:
    CBaseThread();
    ~CBaseThread() override;

    // Asks the thread to stop soon; must return at once and must not call
    // into the registry, which holds its lock while calling it.
    virtual void Quit();

    int GetType();
    // Set before the thread starts, so without the lock.
    void SetType(int type);
    QVariant GetId();
    void SetId(QVariant id);
    bool IsValid();
    void SetValid(bool valid);
    bool IsForced();
    void SetForced(bool forced);
    qint64 GetThreadId();

protected:
    void run() override;

private:
    int m_type = 0;
    bool m_valid = true;
    bool m_forced = false;
    qint64 m_threadId = 0;
    QVariant m_id;
    QMutex m_mutex;
};
