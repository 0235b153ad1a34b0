#pragma once

#include "client/records/LabelInfo.h"
#include "client/records/ShortcutInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

class ShareDetailInfo;

// Values one part of the client sets and another reads during a run, and the
// resource samples of the transfer engine's monitor. The samples, the network
// error and the label list are guarded; the rest belong to the GUI thread.
class RunValues
{
public:
    RunValues();
    ~RunValues();
    RunValues(const RunValues &) = delete;
    RunValues &operator=(const RunValues &) = delete;

    int GetMemoryPercent();
    void SetMemoryPercent(int percent);
    qint64 GetAvailableMemory();
    void SetAvailableMemory(qint64 mib);
    qint64 GetModifiedMemory();
    void SetModifiedMemory(qint64 mib);
    void SetTotalMemory(qint64 mib);
    void AddDiskActiveSample(QString name, int activePercent);
    // Average active percent of the disks whose name contains drive, over the
    // last three snapshots.
    int GetDiskBusyCount(QString drive);

    int GetNetError();
    void SetNetError(int code);
    bool IsNetErrorShown();
    void GetHiddenState(QString *token, int *state);
    void SetHiddenState(QString token, int state);
    bool IsVirtualMachine();
    void SetVirtualMachine(bool virtualMachine);
    int GetLinkTaskCount();
    void SetLinkTaskCount(int count);
    QString GetOpenAfterDownload();
    void SetOpenAfterDownload(QString taskId);
    // The member list itself, for the GUI thread.
    QList<ShortcutInfo> *GetShortcuts();
    void SetShortcuts(QList<ShortcutInfo> list);
    bool IsShortcut(QString id);
    void GetLabelList(QList<LabelInfo> *out);
    void SetLabelList(QList<LabelInfo> list);
    // Takes ownership for as long as the values live.
    void AppendSelection(ShareDetailInfo *record);

private:
    qint64 m_availableMemory = 0;
    qint64 m_totalMemory = 2048;
    qint64 m_modifiedMemory = 0;
    int m_memoryPercent = 0;
    QMap<QString, int> m_diskSample;
    QList<QMap<QString, int>> m_diskSnapshots;
    QMutex m_resourceMutex;
    int m_netError = 0;
    QMutex m_netErrorMutex;
    bool m_netErrorShown = false;
    int m_hiddenState = 0;
    QString m_hiddenToken;
    bool m_virtualMachine = false;
    int m_linkTaskCount = 0;
    QString m_openAfterDownload;
    QList<ShortcutInfo> m_shortcuts;
    QList<LabelInfo> m_labelList;
    QMutex m_labelMutex;
    QList<ShareDetailInfo *> m_shareRecords;
};
