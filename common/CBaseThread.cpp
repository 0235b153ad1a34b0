/*
 * Keeps a worker's id, flags and thread id behind one mutex, so other threads can ask for them
 * while it runs. A subclass that calls this run first gets its thread id recorded and its start
 * logged.
 */
#include "CBaseThread.h"

#include "Logger.h"

#include <QMutexLocker>

CBaseThread::CBaseThread() = default;

CBaseThread::~CBaseThread() = default;

void CBaseThread::Quit() {}

int CBaseThread::GetType()
{
    QMutexLocker lock(&m_mutex);
    return m_type;
}

void CBaseThread::SetType(int type)
{
    m_type = type;
}

QVariant CBaseThread::GetId()
{
    QMutexLocker lock(&m_mutex);
    return m_id;
}

void CBaseThread::SetId(QVariant id)
{
    QMutexLocker lock(&m_mutex);
    m_id = id;
}

bool CBaseThread::IsValid()
{
    QMutexLocker lock(&m_mutex);
    return m_valid;
}

void CBaseThread::SetValid(bool valid)
{
    QMutexLocker lock(&m_mutex);
    m_valid = valid;
}

bool CBaseThread::IsForced()
{
    QMutexLocker lock(&m_mutex);
    return m_forced;
}

void CBaseThread::SetForced(bool forced)
{
    QMutexLocker lock(&m_mutex);
    m_forced = forced;
}

qint64 CBaseThread::GetThreadId()
{
    // Stays 0 until run has stored the id.
    QMutexLocker lock(&m_mutex);
    return m_threadId;
}

void CBaseThread::run()
{
    const auto threadId = static_cast<qint64>(reinterpret_cast<quintptr>(currentThreadId()));
    {
        // The lock covers just the assignment and is released before the log call.
        QMutexLocker lock(&m_mutex);
        m_threadId = threadId;
    }
    // metaObject() is virtual, so the log names the subclass when that declares Q_OBJECT.
    Logger::GetInstance()->Write(LOG_INFO,
                                 "[thread]name:%s tId:%llu",
                                 metaObject()->className(),
                                 static_cast<unsigned long long>(threadId));
}
