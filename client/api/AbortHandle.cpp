#include "AbortHandle.h"

#include "CRequestHttps.h"

#include <QMutexLocker>

void AbortHandle::Abort()
{
    QMutexLocker lock(&m_mutex);
    m_aborted = true;
    if (m_exchange)
        m_exchange->Quit();
}

bool AbortHandle::Attach(CRequestHttps *exchange)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_aborted)
            return false;
        // Under the lock: no abort falls between taking the exchange and
        // telling it that an abort from now on ends it at once.
        exchange->EndAtOnceOnQuit();
        m_exchange = exchange;
    }
    if (m_attachedForTest)
        m_attachedForTest();
    return true;
}

void AbortHandle::Detach()
{
    QMutexLocker lock(&m_mutex);
    m_exchange = nullptr;
}
