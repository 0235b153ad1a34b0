#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class CNode;
struct TransferFileInfo;

// The one entry through which transfer tasks come into being: builds the
// record of a download or upload, refuses a duplicate of an active task,
// stores the record and queues its task.
class TaskDirector : public QObject
{
    Q_OBJECT
public:
    // Created on the first call, safely from any thread; never destroyed.
    static TaskDirector *GetInstance();

    // direction 0: path is the local destination folder, parentid the item's
    // cloud folder; 1: path is the local item, parentid the same text, and the
    // item's parent id the cloud folder to upload into. special marks a
    // document preview or an upload the main window follows; a non-empty
    // name replaces the item's. A transfer asked for while the stored tasks
    // are being queued is stored at once and queued after them, without
    // waiting. False only while the store is still loading or cannot be
    // read; *same tells whether an active task of the same file took the
    // call, and *localFile (downloads) names the file that task writes.
    bool NewTransfer(int direction,
                     QString path,
                     const CNode &item,
                     QString parentid,
                     bool special,
                     QString name,
                     bool *same = nullptr,
                     QString *localFile = nullptr);
    // Queues one stopped task per record the direction's store loaded, then
    // the new transfers asked for meanwhile; from then on new transfers are
    // queued at once.
    void RestoreTasks(int direction);
    // Called before the direction's store is loaded by the thread that will
    // restore its tasks: a new transfer asked for once the store is loaded
    // is queued by RestoreTasks, for the restore would queue a record saved
    // meanwhile a second time. ReleaseNewTransfers ends the hold after a
    // failed load.
    void HoldNewTransfers(int direction);
    void ReleaseNewTransfers(int direction);
    // What the user is told while the direction's store did not load: kept
    // unread (held by another program, an I/O error, a file of another user,
    // which is named), damaged where it could not be moved aside, or in a
    // folder that cannot be written, where no transfer could be saved.
    static QString UnreadableStoreText(int direction);
    // What the user is told while the loaded store's writes do not reach its
    // file, naming the cause and the file; empty while they go in.
    static QString UnwritableStoreText(int direction);

private:
    // A new transfer asked for while the stored tasks were being queued.
    struct Asked
    {
        QString taskId;
        bool special = false;
    };

    TaskDirector();
    // Stores the record and queues its task, or while the stored tasks are
    // being queued leaves the task for RestoreTasks.
    void SaveAndQueue(int direction, const TransferFileInfo &record, bool special);
    // Ends the hold; the transfers asked for meanwhile.
    QList<Asked> EndHold(int direction);
    // MakeUniqueName's name, or when that is taken still, the picked name
    // beside it that the merge would take.
    static void
    TakeFreeName(int direction, const QString &path, const QString &pick, QString *localName);
    static TransferFileInfo BuildRecord(int direction,
                                        const QString &path,
                                        const CNode &item,
                                        const QString &parentid,
                                        bool special,
                                        const QString &name);
    static void ShowLoadingNotice(int direction);
    static void Queue(int direction, const QString &taskId, bool special);

    QMutex m_restoreMutex;
    // Per direction: a load whose tasks are not queued yet is under way, and
    // the transfers asked for meanwhile, stored and not queued yet.
    bool m_restoring[2] = {false, false};
    QList<Asked> m_asked[2];
};
