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
    QMutexLocker lock(&m_mutex);
    if (m_aborted)
        return false;
    m_exchange = exchange;
    return true;
}

void AbortHandle::Detach()
{
    QMutexLocker lock(&m_mutex);
    m_exchange = nullptr;
}
