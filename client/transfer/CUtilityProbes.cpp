/*
 * Samples memory, disk and processor use, writes the figures to the debug log and hands the memory
 * and disk ones to DataCenter for other code to read. The modified-memory and disk probes work
 * only between InitWmi and UninitWmi, and a failed read in either closes both until InitWmi is
 * called again. The plain memory and processor probes do not depend on that open state. A mutex
 * guards the shared disk reader, its open flag and the processor sampler.
 */
#include "CUtility.h"
#include "client/core/DataCenter.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/CpuUsage.h"
#include "platform/DiskActivity.h"
#include "platform/MemoryStatus.h"
#include "platform/VirtualMachine.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace {
// The probes run on the save thread; the shell closes the readers at exit
// from the GUI thread, hence the lock.
QMutex s_mutex;
std::unique_ptr<DiskActivity> s_disk;
bool s_readersOpen = false;

// Built on first use and then kept, so each sample goes to the same object. UninitWmi does not
// reset it.
CpuUsage &Cpu()
{
    static CpuUsage cpu(QThread::idealThreadCount());
    return cpu;
}

// Call with s_mutex already held. It must not lock the mutex itself, since a QMutex is not
// recursive by default and the probe would deadlock.
void CloseReaders(const char *what)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "failed to read %s, probes closed", what);
    s_disk.reset();
    s_readersOpen = false;
}

// Gives the variadic log call the exact type %lld expects. Nothing is scaled, as the fields are
// already in MiB.
long long Mib(qint64 value)
{
    return static_cast<long long>(value);
}
} // namespace

void CUtility::InitWmi()
{
    QMutexLocker lock(&s_mutex);
    s_disk = std::make_unique<DiskActivity>();
    s_readersOpen = true;
    Logger::GetInstance()->Write(LOG_DEBUG, "system probes open");
}

void CUtility::UninitWmi()
{
    QMutexLocker lock(&s_mutex);
    s_disk.reset();
    s_readersOpen = false;
}

// Takes no lock, because it touches none of the shared readers. If the system read fails,
// DataCenter keeps its earlier values; if only the process read fails, just the my_ log lines are
// lost.
void CUtility::ProbeMemory()
{
    MemoryStatus status;
    if (!MemoryStatus::Read(&status))
        return;
    Logger *log = Logger::GetInstance();
    log->Write(LOG_DEBUG, "mem-usage:%d%%", status.percentInUse);
    log->Write(LOG_DEBUG, "total-mem:%lldMB", Mib(status.totalMiB));
    log->Write(LOG_DEBUG, "available-mem:%lldMB", Mib(status.availableMiB));
    log->Write(LOG_DEBUG, "virtual-mem:%lldMB", Mib(status.virtualTotalMiB));
    log->Write(LOG_DEBUG, "available-virtual-mem:%lldMB", Mib(status.virtualAvailableMiB));
    DataCenter *data = DataCenter::GetInstance();
    data->SetMemoryPercent(status.percentInUse);
    // The block threads read the physical total under this name.
    data->SetAvailableMemory(status.totalMiB);
    data->SetTotalMemory(static_cast<qint32>(status.virtualAvailableMiB));
    MemoryStatus::Process process;
    if (!MemoryStatus::ReadProcess(&process))
        return;
    log->Write(LOG_DEBUG, "my_used_mem:%lldMB", Mib(process.residentMiB));
    log->Write(LOG_DEBUG, "my_peak_mem:%lldMB", Mib(process.residentPeakMiB));
    log->Write(LOG_DEBUG, "my_used_page:%lldMB", Mib(process.virtualMiB));
    log->Write(LOG_DEBUG, "my_peak_page:%lldMB", Mib(process.virtualPeakMiB));
}

void CUtility::ProbeModifiedMemory()
{
    QMutexLocker lock(&s_mutex);
    // Tested under the lock, so the readers cannot be closed between this check and their use.
    if (!s_readersOpen)
        return;
    MemoryStatus status;
    if (!MemoryStatus::Read(&status)) {
        CloseReaders("/proc/meminfo");
        return;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "modified-mem: %lldMB", Mib(status.modifiedMiB));
    DataCenter::GetInstance()->SetModifiedMemory(status.modifiedMiB);
}

void CUtility::ProbeDiskActivity()
{
    QMutexLocker lock(&s_mutex);
    if (!s_readersOpen)
        return;
    QMap<QString, int> busy;
    // The project's one clock, so that tests can move time; a step back
    // only costs one round of samples.
    if (!s_disk->Sample(Clock::NowMs(), &busy)) {
        CloseReaders("/proc/diskstats");
        return;
    }
    for (auto it = busy.cbegin(); it != busy.cend(); ++it) {
        // Values outside 0 to 100 are no percentage and are dropped one by one, without closing
        // the readers.
        if (it.value() < 0 || it.value() > 100)
            continue;
        const QString name = DiskActivity::SampleName(it.key());
        Logger::GetInstance()->Write(
            LOG_DEBUG, "name:%s active:%d", name.toUtf8().constData(), it.value());
        DataCenter::GetInstance()->AddDiskActiveSample(name, it.value());
    }
}

// The lock is needed for the shared sampler; the open flag is not consulted. The result goes to
// the log only.
void CUtility::ProbeCpuUsage()
{
    QMutexLocker lock(&s_mutex);
    const int usage = Cpu().Sample(CpuUsage::Now(), CpuUsage::ReadProcessTime());
    Logger::GetInstance()->Write(LOG_DEBUG, "cpu uage:%d", usage);
}

bool CUtility::IsInVirtualMachine()
{
    Infor trace(LOG_DEBUG, "CUtility::IsInVirtualMachine");
    return VirtualMachine::Detect();
}
