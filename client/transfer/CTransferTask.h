#pragma once

#include "CTask.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

// The task of one download or upload: acts on the task's stored record and
// starts or stops its manager thread (id "<task>_<direction>"). The
// direction is kept as the task's type.
class CTransferTask : public CTask
{
    Q_OBJECT
public:
    // state is entered without a second history entry (new tasks 0, restored 2).
    CTransferTask(int direction, int state);

    void SetId(QString id) override;
    void Start() override;
    bool Stop() override;
    void Ready() override;
    void Finish() override;
    // A download loses its block files; with deletelocal also what it can
    // show it wrote (DownloadedItems).
    bool Remove(bool deletelocal) override;

    QString ManagerId();
    // The manager thread's id of the task of that id and direction.
    static QString ManagerIdOf(const QString &taskId, int direction);

private:
    bool IsUpload();
    // The stored record; false (and a log line) when there is none.
    bool ReadRecord(TransferFileInfo *out);
    std::string Trace(const char *method) const;
    static bool IsFinished(const TransferFileInfo &task);
    // Only below the task's folder, never through a link on the way.
    static void DeleteBlockFiles(const QString &folder, const QList<TransferBlockInfo> &blocks);
    static void DeleteDownloadedItem(const TransferFileInfo &task,
                                     const QList<TransferBlockInfo> &blocks);

    QString m_taskId;
};
