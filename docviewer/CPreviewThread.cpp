/*
 * Runs a loop that takes the current document, asks for its preview address and stores the answer
 * for GetResult. Start and Quit steer it from other threads: m_mutex guards the document, its
 * result and m_http, and m_wake cuts pauses short. Each Start raises m_serial, and an answer whose
 * job has an older serial is dropped.
 */
#include "CPreviewThread.h"

#include "CRequestHttps.h"
#include "Requester.h"

#include <QMutexLocker>

namespace docviewer {
namespace {
std::atomic<int> s_generatingPauseMs{500};
constexpr int kIdlePauseMs = 1000;
constexpr int kMaxFailures = 3;
} // namespace

const QString CPreviewThread::kGenerating = QStringLiteral("正在生成预览");

CPreviewThread::CPreviewThread() = default;

CPreviewThread::~CPreviewThread()
{
    // The loop uses the mutex and the wait condition, so it must end before they are destroyed.
    Quit();
    wait();
}

void CPreviewThread::SetGeneratingPauseForTest(int ms)
{
    s_generatingPauseMs = ms;
}

void CPreviewThread::Start(const QString &fileId, const QString &pickCode)
{
    {
        QMutexLocker lock(&m_mutex);
        m_fileId = fileId;
        m_pickCode = pickCode;
        m_address.clear();
        m_message.clear();
        m_done = false;
        ++m_serial;
        // The pointer is still good here, as Store clears it under this same lock before run
        // destroys the exchange.
        if (m_http)
            m_http->Quit();
        m_wake.wakeAll();
    }
    // After a Quit the old loop may still be ending. It needs m_mutex for that, so the wait is
    // made with the lock released; m_stop is cleared afterwards, or the new loop would end at
    // once.
    if (m_stop) {
        wait();
        m_stop = false;
    }
    if (!isRunning())
        start();
}

bool CPreviewThread::GetResult(const QString &pickCode,
                               QString *address,
                               QString *message,
                               bool *generating)
{
    QMutexLocker lock(&m_mutex);
    *generating = false;
    // For another pick code the strings stay as the caller passed them.
    if (pickCode == m_pickCode) {
        *address = m_address;
        *message = m_message;
    }
    if (m_done)
        return true;
    if (m_message.contains(kGenerating)) {
        *generating = true;
        return true;
    }
    return false;
}

void CPreviewThread::Quit()
{
    m_stop = true;
    // RegisterExchange and Pause test m_stop under this lock, so they either see it set or are
    // already reachable by the calls below.
    QMutexLocker lock(&m_mutex);
    if (m_http)
        m_http->Quit();
    m_wake.wakeAll();
}

void CPreviewThread::run()
{
    CBaseThread::run();
    int failures = 0;
    quint64 lastSerial = 0;
    while (!m_stop) {
        Job job;
        if (!TakeJob(&job, &lastSerial, &failures)) {
            // Passing lastSerial means a Start that came after TakeJob is picked up without a
            // pause.
            Pause(kIdlePauseMs, lastSerial);
            continue;
        }
        // A new object each time, because one that was quit serves no further exchange.
        CRequestHttps http;
        if (!RegisterExchange(job, &http))
            continue;
        QString address;
        QString message;
        const int result
            = Requester::GetInstance()->GetPreviewURL(job.pickCode, &address, &message, &http);
        const int pause = Store(job, result, address, message, &failures);
        if (pause > 0)
            Pause(pause, job.serial);
    }
}

bool CPreviewThread::TakeJob(Job *job, quint64 *lastSerial, int *failures)
{
    QMutexLocker lock(&m_mutex);
    if (m_serial != *lastSerial) {
        *lastSerial = m_serial;
        *failures = 0;
    }
    // The file id is not sent; it just has to be non-empty for the document to be asked for.
    if (m_pickCode.isEmpty() || m_fileId.isEmpty() || !m_address.isEmpty() || m_done)
        return false;
    *job = {m_fileId, m_pickCode, m_serial};
    return true;
}

bool CPreviewThread::RegisterExchange(const Job &job, CRequestHttps *http)
{
    QMutexLocker lock(&m_mutex);
    if (job.serial != m_serial || m_stop)
        return false;
    m_http = http;
    return true;
}

int CPreviewThread::Store(
    const Job &job, int result, const QString &address, const QString &message, int *failures)
{
    QMutexLocker lock(&m_mutex);
    m_http = nullptr;
    if (job.serial != m_serial)
        return 0;
    int pause = 0;
    if (result >= 1) {
        m_address = address;
        m_done = true;
        *failures = 0;
    } else if (message.contains(kGenerating)) {
        *failures = 0;
        pause = s_generatingPauseMs;
    } else if (++*failures >= kMaxFailures) {
        m_done = true;
        *failures = 0;
    }
    m_message = message;
    return pause;
}

void CPreviewThread::Pause(int ms, quint64 serial)
{
    QMutexLocker lock(&m_mutex);
    if (!m_stop && serial == m_serial)
        m_wake.wait(&m_mutex, ms);
}

} // namespace docviewer
