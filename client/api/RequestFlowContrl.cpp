/*
 * Keeps a time-ordered list of recent requests and answers whether a host may be asked again.
 * CanRequest only counts; the caller reports a request it really sends through AddRequest, or it
 * never weighs on later answers. One mutex guards the list.
 */
#include "RequestFlowContrl.h"

#include "common/Clock.h"
#include "common/Logger.h"

#include <QMutexLocker>
#include <QUrl>

namespace {
constexpr int kLimit = 30;
constexpr qint64 kWindowMs = 5000;

QString HostOf(const QString &url)
{
    return QUrl(url, QUrl::TolerantMode).host(QUrl::FullyDecoded);
}
} // namespace

RequestFlowContrl *RequestFlowContrl::GetInstance()
{
    static RequestFlowContrl *instance = new RequestFlowContrl;
    return instance;
}

RequestFlowContrl::RequestFlowContrl() = default;

RequestFlowContrl::~RequestFlowContrl()
{
    qDeleteAll(m_records);
}

bool RequestFlowContrl::CanRequest(QString url)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = Clock::NowMs();
    const QString host = HostOf(url);
    int count = 0;
    for (const RequestRecord *record : qAsConst(m_records)) {
        if (now - record->time < kWindowMs && HostOf(record->url) == host)
            ++count;
    }
    RemoveExpired(now);
    // With 30 records in the window the answer is still yes; from 31 on it is no.
    return count <= kLimit;
}

bool RequestFlowContrl::AddRequest(QString url)
{
    QMutexLocker lock(&m_mutex);
    if (url.isEmpty())
        return false;
    m_records.append(new RequestRecord{url, Clock::NowMs()});
    return true;
}

int RequestFlowContrl::PurgeExpired()
{
    QMutexLocker lock(&m_mutex);
    RemoveExpired(Clock::NowMs());
    Logger::GetInstance()->Write(LOG_DEBUG, ">>--total Request : %d", int(m_records.size()));
    return 0;
}

void RequestFlowContrl::RemoveExpired(qint64 now)
{
    // The caller must hold m_mutex. New records go to the end, so the loop can stop at the first
    // one still young enough.
    while (!m_records.isEmpty() && now - m_records.first()->time > kWindowMs)
        delete m_records.takeFirst();
}
