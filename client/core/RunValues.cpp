/*
 * Keeps values that parts of the client pass to each other during a run. Three separate mutexes
 * guard the resource samples, the network error and the label list, and no method takes more than
 * one, so they cannot deadlock with each other. The remaining values have no lock. Lists and
 * strings are handed out as copies, except for the shortcuts, whose list is exposed directly.
 */
#include "RunValues.h"

#include "client/records/ShareDetailInfo.h"

#include <QMutexLocker>

namespace {
constexpr int kDiskSnapshots = 3;
} // namespace

RunValues::RunValues() = default;

RunValues::~RunValues()
{
    // The records are owned here. The include of ShareDetailInfo.h is needed for this line:
    // deleting through the forward declaration alone would not run their destructors properly.
    qDeleteAll(m_shareRecords);
}

int RunValues::GetMemoryPercent()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_memoryPercent;
}

void RunValues::SetMemoryPercent(int percent)
{
    QMutexLocker lock(&m_resourceMutex);
    m_memoryPercent = percent;
}

qint64 RunValues::GetAvailableMemory()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_availableMemory;
}

void RunValues::SetAvailableMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_availableMemory = mib;
}

qint64 RunValues::GetModifiedMemory()
{
    QMutexLocker lock(&m_resourceMutex);
    return m_modifiedMemory;
}

void RunValues::SetModifiedMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_modifiedMemory = mib;
}

void RunValues::SetTotalMemory(qint64 mib)
{
    QMutexLocker lock(&m_resourceMutex);
    m_totalMemory = mib;
}

void RunValues::AddDiskActiveSample(QString name, int activePercent)
{
    QMutexLocker lock(&m_resourceMutex);
    // The running sample keeps the latest value of each disk, so a snapshot also holds the disks
    // this call does not name.
    m_diskSample.insert(name, activePercent);
    m_diskSnapshots.append(m_diskSample);
    // One call makes one snapshot, so the window spans the last three calls, not three rounds over
    // all disks.
    while (m_diskSnapshots.size() > kDiskSnapshots)
        m_diskSnapshots.removeFirst();
}

int RunValues::GetDiskBusyCount(QString drive)
{
    QMutexLocker lock(&m_resourceMutex);
    int sum = 0;
    int count = 0;
    // After C: 30, D: 50 and C: 60, the snapshots hold 30, 30 and 60 for C:, so "C:" gives 120 / 3
    // = 40, and "D:" gives 100 / 2 = 50. The division drops any fraction.
    for (const QMap<QString, int> &snapshot : qAsConst(m_diskSnapshots)) {
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            if (it.key().contains(drive)) {
                sum += it.value();
                ++count;
            }
        }
    }
    // A drive without samples counts as idle, which also avoids dividing by zero.
    return count == 0 ? 0 : sum / count;
}

int RunValues::GetNetError()
{
    QMutexLocker lock(&m_netErrorMutex);
    return m_netError;
}

void RunValues::SetNetError(int code)
{
    QMutexLocker lock(&m_netErrorMutex);
    m_netError = code;
}

bool RunValues::IsNetErrorShown()
{
    return m_netErrorShown;
}

void RunValues::GetHiddenState(QString *token, int *state)
{
    *token = m_hiddenToken;
    *state = m_hiddenState;
}

void RunValues::SetHiddenState(QString token, int state)
{
    m_hiddenToken = token;
    m_hiddenState = state;
}

bool RunValues::IsVirtualMachine()
{
    return m_virtualMachine;
}

void RunValues::SetVirtualMachine(bool virtualMachine)
{
    m_virtualMachine = virtualMachine;
}

int RunValues::GetLinkTaskCount()
{
    return m_linkTaskCount;
}

void RunValues::SetLinkTaskCount(int count)
{
    m_linkTaskCount = count;
}

QString RunValues::GetOpenAfterDownload()
{
    return m_openAfterDownload;
}

void RunValues::SetOpenAfterDownload(QString taskId)
{
    m_openAfterDownload = taskId;
}

QList<ShortcutInfo> *RunValues::GetShortcuts()
{
    // The pointer stays valid as long as this object, but SetShortcuts replaces the contents, so
    // references to single entries must not be kept across it.
    return &m_shortcuts;
}

void RunValues::SetShortcuts(QList<ShortcutInfo> list)
{
    m_shortcuts = list;
}

bool RunValues::IsShortcut(QString id)
{
    for (const ShortcutInfo &shortcut : qAsConst(m_shortcuts)) {
        if (shortcut.id == id)
            return true;
    }
    return false;
}

void RunValues::GetLabelList(QList<LabelInfo> *out)
{
    // The copy is made under the lock, so the caller can go through it while another thread sets a
    // new list.
    QMutexLocker lock(&m_labelMutex);
    *out = m_labelList;
}

void RunValues::SetLabelList(QList<LabelInfo> list)
{
    QMutexLocker lock(&m_labelMutex);
    m_labelList = list;
}

void RunValues::AppendSelection(ShareDetailInfo *record)
{
    // Null is ignored. A record must be added only once and not deleted elsewhere, since the
    // destructor deletes every entry.
    if (record)
        m_shareRecords.append(record);
}
