#pragma once

#include <QMutex>

#include <functional>

class CRequestHttps;

// Lets another thread end a Requester::Send exchange. Once aborted it stays
// so: an exchange that would start later is not sent and ends as aborted, so
// that a quit that comes before the exchange still counts. One exchange at a
// time; the caller owns the handle and keeps it beyond the exchange.
class AbortHandle
{
public:
    AbortHandle() = default;
    AbortHandle(const AbortHandle &) = delete;
    AbortHandle &operator=(const AbortHandle &) = delete;

    // Any thread.
    void Abort();

    // Runs on the exchange's thread right after the handle took the exchange,
    // before the exchange starts: a test aborts there.
    void SetAttachedHookForTest(std::function<void()> hook) { m_attachedForTest = std::move(hook); }

private:
    friend class Requester;
    // False when already aborted: the exchange must not start then.
    bool Attach(CRequestHttps *exchange);
    void Detach();

    // Serialises Abort with the exchange's end, so that an abort never
    // reaches a destroyed exchange.
    QMutex m_mutex;
    bool m_aborted = false;
    CRequestHttps *m_exchange = nullptr;
    std::function<void()> m_attachedForTest;
};
