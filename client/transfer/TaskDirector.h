#pragma once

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
    // name replaces the item's. False only while the store is still loading or
    // cannot be read; *same tells whether an active task of the same file took
    // the call, and *localFile (downloads) names the file that task writes.
    bool NewTransfer(int direction,
                     QString path,
                     const CNode &item,
                     QString parentid,
                     bool special,
                     QString name,
                     bool *same = nullptr,
                     QString *localFile = nullptr);
    // Queues one stopped task per record the direction's store loaded.
    void RestoreTasks(int direction);
    // What the user is told while the direction's store file is kept unread
    // (another owner's, held by another program, an I/O error).
    static QString UnreadableStoreText(int direction);

private:
    TaskDirector();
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
    static void Queue(int direction, const TransferFileInfo &record, bool special);
};
