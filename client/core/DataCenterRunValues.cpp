// DataCenter: resource samples and the single values one part of the client
// sets and another reads during a run.
#include "DataCenter.h"

#include <QMutexLocker>

namespace {
// Holds values that one part of the client writes and another reads, most setters simply replacing
// the previous value. The memory figures and disk samples share m_resourceMutex, while the network
// error code and the label list each have a mutex of their own. Disk activity is the one resource
// figure with a history: each sample adds a snapshot, and the reader averages over those kept.
constexpr int kDiskSnapshots = 3;
} // namespace

int DataCenter::GetMemoryPercent()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_memoryPercent;
}

void DataCenter::SetMemoryPercent(int percent)
{
    QMutexLocker lock(&m_resourceMutex);
    m_memoryPercent = percent;
}

qint64 DataCenter::GetAvailableMemory()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_availableMemory;
}

void DataCenter::SetAvailableMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_availableMemory = mib;
}

qint64 DataCenter::GetModifiedMemory()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_modifiedMemory;
}

void DataCenter::SetModifiedMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_modifiedMemory = mib;
}

void DataCenter::SetTotalMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_totalMemory = mib;
}

void DataCenter::AddDiskActiveSample(QString name, int activePercent)
{
    QMutexLocker lock(&m_resourceMutex);
    // m_diskSample keeps the latest value of each disk, and the whole map is copied into the
    // history on every call. A sample for C and then one for D leave the snapshots {C} and {C, D}.
    m_diskSample.insert(name, activePercent);
    m_diskSnapshots.append(m_diskSample);
    while (m_diskSnapshots.size() > kDiskSnapshots)
        m_diskSnapshots.removeFirst();
}

// Returns the average activity over the snapshots, not a number of disks. Samples C 40, D 10, C 70
// leave C as 40, 40 and 70, so asking for C gives 150 / 3 = 50. Names match by substring, so an
// empty drive matches every disk.
int DataCenter::GetDiskBusyCount(QString drive)
{
    QMutexLocker lock(&m_resourceMutex);
    int sum = 0;
    int count = 0;
    for (const QMap<QString, int> &snapshot : qAsConst(m_diskSnapshots)) {
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            if (it.key().contains(drive)) {
                sum += it.value();
                ++count;
            }
        }
    }
    // No matching sample gives 0 instead of a division by zero; otherwise the fraction is dropped.
    return count == 0 ? 0 : sum / count;
}

int DataCenter::GetNetError()
{
    QMutexLocker lock(&m_netErrorMutex);
    return m_netError;
}

void DataCenter::SetNetError(int code)
{
    QMutexLocker lock(&m_netErrorMutex);
    m_netError = code;
}

bool DataCenter::IsNetErrorShown()
{
    return m_netErrorShown;
}

void DataCenter::GetHiddenState(QString *token, int *state)
{
    *token = m_hiddenToken;
    *state = m_hiddenState;
}

void DataCenter::SetHiddenState(QString token, int state)
{
    m_hiddenToken = token;
    m_hiddenState = state;
}

bool DataCenter::IsVirtualMachine()
{
    return m_virtualMachine;
}

void DataCenter::SetVirtualMachine(bool virtualMachine)
{
    m_virtualMachine = virtualMachine;
}

int DataCenter::GetLinkTaskCount()
{
    return m_linkTaskCount;
}

void DataCenter::SetLinkTaskCount(int count)
{
    m_linkTaskCount = count;
}

QString DataCenter::GetOpenAfterDownload()
{
    return m_openAfterDownload;
}

void DataCenter::SetOpenAfterDownload(QString taskId)
{
    m_openAfterDownload = taskId;
}

QList<ShortcutInfo> *DataCenter::GetShortcuts()
{
    return &m_shortcuts;
}

void DataCenter::SetShortcuts(QList<ShortcutInfo> list)
{
    m_shortcuts = list;
}

bool DataCenter::IsShortcut(QString id)
{
    for (const ShortcutInfo &shortcut : qAsConst(m_shortcuts)) {
        if (shortcut.id == id)
            return true;
    }
    return false;
}

void DataCenter::GetLabelList(QList<LabelInfo> *out)
{
    QMutexLocker lock(&m_labelMutex);
    *out = m_labelList;
}

void DataCenter::SetLabelList(QList<LabelInfo> list)
{
    QMutexLocker lock(&m_labelMutex);
    m_labelList = list;
}

// A null record is ignored. Otherwise the pointer itself is stored, so the record must stay alive
// while the list refers to it.
void DataCenter::AppendSelection(ShareDetailInfo *record)
{
    if (record)
        m_shareRecords.append(record);
}
