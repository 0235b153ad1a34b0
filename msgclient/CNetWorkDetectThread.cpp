/*
 * Calls the probe once per watchdog period and stores the inverted answer in the data hub, so the
 * flag rises and clears with the network. The probe is chosen when the thread object is built and
 * stays fixed for its lifetime.
 */
#include "CNetWorkDetectThread.h"

#include "DataCenter.h"
#include "Intervals.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace support {
namespace {
QMutex s_probeMutex;

// Callers hold s_probeMutex while they use the returned reference.
CNetWorkDetectThread::Probe &ProbeForTest()
{
    static CNetWorkDetectThread::Probe probe;
    return probe;
}
} // namespace

CNetWorkDetectThread::CNetWorkDetectThread()
{
    QMutexLocker lock(&s_probeMutex);
    m_probe = ProbeForTest() ? ProbeForTest() : Probe(&CNetWorkDetectThread::Ping);
}

CNetWorkDetectThread::~CNetWorkDetectThread() = default;

void CNetWorkDetectThread::Quit()
{
    Logger::GetInstance()->Write(LOG_INFO, "network detect thread receive quit flag");
    m_stop.Raise();
}

void CNetWorkDetectThread::run()
{
    CBaseThread::run();
    while (!m_stop.IsRaised()) {
        DataCenter::GetInstance()->SetNetworkDown(!m_probe());
        m_stop.Pause(Intervals::Get().watchdogMs);
    }
}

bool CNetWorkDetectThread::Ping()
{
    QProcess ping;
    ping.start(QStringLiteral("ping"),
               {QStringLiteral("-c"),
                QStringLiteral("2"),
                QStringLiteral("-W"),
                QStringLiteral("1"),
                ServiceHosts::Host(ServiceHosts::kWeb)});
    ping.waitForFinished(30000);
    // The text decides, not the exit code: a line for an echo reply carries "ttl=". If ping could
    // not start, the output is empty and the result is false.
    return QString::fromLocal8Bit(ping.readAll()).toLower().contains(QLatin1String("ttl="));
}

void CNetWorkDetectThread::SetProbeForTest(Probe probe)
{
    QMutexLocker lock(&s_probeMutex);
    ProbeForTest() = std::move(probe);
}

} // namespace support
