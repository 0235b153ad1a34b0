#pragma once

#include "client/records/TransferBlockInfo.h"
#include "common/ThreadRegistry.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QVariant>

#include <functional>

class CBaseThread;
class QThread;

using ThreadType = int;
constexpr ThreadType THREAD_TYPE_DOWNLOAD_QUEUE = 0x1;
constexpr ThreadType THREAD_TYPE_UPLOAD_QUEUE = 0x2;
constexpr ThreadType THREAD_TYPE_DOWNLOAD_BLOCK = 0x4;
constexpr ThreadType THREAD_TYPE_LOGIN = 0x8;
constexpr ThreadType THREAD_TYPE_FILESYSTEM = 0x10;
constexpr ThreadType THREAD_TYPE_THUMB = 0x20;
constexpr ThreadType THREAD_TYPE_UPLOAD_BLOCK = 0x40;
constexpr ThreadType THREAD_TYPE_TRANSFER_MANAGE = 0x80;
constexpr ThreadType THREAD_TYPE_USERINFO = 0x100;
constexpr ThreadType THREAD_TYPE_SAVEDB = 0x800;

// Creates, finds, stops and deletes every worker thread of the client by type
// flag and id. Worker classes of the subsystems register a creator for their
// flag at start-up. Threads are never terminated: one that will not stop is
// detached and deleted once it has finished on its own.
class ThreadManager : public QObject
{
    Q_OBJECT
public:
    using Creator = std::function<CBaseThread *()>;
    using BlockSource = std::function<QList<TransferBlockInfo>(QString taskId, bool isUpload)>;

    static ThreadManager *GetInstance();

    // Only the flags of the table above take a creator; false for any other.
    bool RegisterCreator(ThreadType type, Creator creator);

    void Init();
    // prepare, when given, gets the new thread before it starts.
    QThread *
    StartThread(int type, QVariant id, const std::function<void(CBaseThread *)> &prepare = {});
    void StopThread(int type, QVariant id);
    // That thread alone, none it started: finding a manager's block threads
    // reads the store, which a caller that must not wait for it skips.
    void QuitThread(int type, QVariant id);
    // Only the threads a transfer manager of that id started, not the
    // manager itself nor a later one of the same id.
    void StopSubThreads(int type, QVariant id);
    // Asks the first stopping thread of the pair again; once waited exceeds
    // limit it is given up on and detached. True when there was one.
    bool TerminateThread(int type, QVariant id, int waited, int limit);
    // True when no registered thread of the pair runs (none at all included).
    bool IsThreadFinished(int type, QVariant id);
    void ClearFinishedThreads();
    int GetThumbThreadCount();
    int GetRunningDownloadThreadCount();
    bool IsSubThread(QVariant mainId, int mainType, QVariant subId);
    void DumpThread(QThread *thread);

    // Replaces where IsSubThread reads a task's blocks; empty restores DataCenter.
    void SetBlockSourceForTest(BlockSource source);

public slots:
    void onUploadFinish(QString folderId);

private:
    ThreadManager();
    static bool IsKnownType(int type);
    CBaseThread *CreateThread(int type);
    static bool IsMainThread(CBaseThread *thread, int type, const QVariant &id);
    // IsSubThread on the ids SubIds read beforehand: the registry's walks
    // read them before they take its lock, then ask this of each thread.
    static bool IsSubThread(const QStringList &subIds, const QVariant &subId);
    // The ids of the block threads of the transfer manager of that id.
    QStringList SubIds(int type, const QVariant &id);
    QList<TransferBlockInfo> TaskBlocks(const QString &taskId, bool isUpload);

    ThreadRegistry m_registry;
    QMap<int, Creator> m_creators;
    BlockSource m_blockSource;
    // Guards the creators and the block source.
    QMutex m_mutex;
};
