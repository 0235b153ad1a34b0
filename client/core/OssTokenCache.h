#pragma once

#include "client/records/OssCredentials.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Object-storage credentials, fetched again once the last fetch that gave
// some is over 1800 s old. One fetch at a time: callers that come while it
// runs wait for it and take its result. The fetch runs without the mutex, so
// a slow exchange holds up only the callers that need its credentials.
class OssTokenCache
{
public:
    // One exchange with the upload broker; an empty security token means
    // it gave none.
    using Fetch = std::function<OssCredentials()>;

    explicit OssTokenCache(Fetch fetch = {});
    // Without a fetch, a due refresh gets nothing. The credentials held so
    // far are dropped.
    void SetFetch(Fetch fetch);

    // Copies the credentials out, refreshing them first when they are due.
    // True when this call fetched new ones; a caller that waited for
    // another's fetch gets its credentials and false.
    bool GetOssToken(QString *accessKeyId,
                     QString *accessKeySecret,
                     QString *endpoint,
                     QString *securityToken);

    // Callers waiting for a fetch that runs; read without the mutex.
    int WaitingForTest() const { return m_waiting; }

private:
    bool Refresh(QMutexLocker *lock);
    void WaitForFetch();

    QMutex m_mutex;
    QWaitCondition m_fetchEnded;
    Fetch m_fetch;
    OssCredentials m_credentials;
    qint64 m_fetchTime = 0; // seconds since 1970 of the last fetch that gave credentials
    bool m_fetching = false;
    quint64 m_fetchesEnded = 0;
    std::atomic<int> m_waiting{0};
};
