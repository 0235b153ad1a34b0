/*
 * Runs worker threads by type and id: creators registered per type make the workers, and the
 * registry holds, finds, stops and deletes them. Starting goes through StartThread and
 * CreateThread; stopping hands the registry predicates that pick threads. A transfer manager's
 * block threads are found through the block ids of its task, read before the registry is entered.
 * m_mutex covers the creators and the block source, and is released before either is called.
 */
#include "ThreadManager.h"

#include "DataCenter.h"
#include "PageRefresher.h"
#include "client/records/FileListRequest.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "common/CBaseThread.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QMutexLocker>

namespace {
// Returns the bytes by value: a caller passing constData() to a log call must do so in one
// expression, as the temporary lives only until that call ends.
QByteArray IdText(const QVariant &id)
{
    return id.toString().toUtf8();
}
} // namespace

ThreadManager *ThreadManager::GetInstance()
{
    // Built once, at the first call, even if several threads make it together; it is never deleted
    // here.
    static ThreadManager *instance = new ThreadManager;
    return instance;
}

ThreadManager::ThreadManager() = default;

bool ThreadManager::IsKnownType(int type)
{
    // Matches whole values, not bits: 0x3, both queue flags together, is refused.
    switch (type) {
    case THREAD_TYPE_DOWNLOAD_QUEUE:
    case THREAD_TYPE_UPLOAD_QUEUE:
    case THREAD_TYPE_DOWNLOAD_BLOCK:
    case THREAD_TYPE_LOGIN:
    case THREAD_TYPE_FILESYSTEM:
    case THREAD_TYPE_THUMB:
    case THREAD_TYPE_UPLOAD_BLOCK:
    case THREAD_TYPE_TRANSFER_MANAGE:
    case THREAD_TYPE_USERINFO:
    case THREAD_TYPE_SAVEDB:
        return true;
    default:
        return false;
    }
}

bool ThreadManager::RegisterCreator(ThreadType type, Creator creator)
{
    if (!IsKnownType(type) || !creator)
        return false;
    QMutexLocker lock(&m_mutex);
    // A second creator for the same type replaces the first.
    m_creators.insert(type, creator);
    return true;
}

void ThreadManager::Init()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "[ThreadManager]init");
    // The creators of both queue types must be registered before this, or CreateThread has nothing
    // to make them with. Later calls must name the queues by these same ids, "0" and "1".
    StartThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    StartThread(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
}

CBaseThread *ThreadManager::CreateThread(int type)
{
    if (!IsKnownType(type))
        return nullptr;
    Creator creator;
    {
        // The creator is copied out and run without the lock: the mutex is not recursive, so a
        // creator that registered another one would otherwise deadlock.
        QMutexLocker lock(&m_mutex);
        creator = m_creators.value(type);
    }
    if (!creator) {
        Logger::GetInstance()->Write(LOG_INFO, "[ThreadManager]no worker class for type:%d", type);
        return nullptr;
    }
    CBaseThread *thread = creator();
    // The queued connection makes onUploadFinish run in the manager object's own thread, through
    // its event loop, not in the worker that emits the signal.
    if (thread && type == THREAD_TYPE_TRANSFER_MANAGE) {
        // By signature, so that the registry need not know the manager class.
        connect(thread,
                SIGNAL(UploadFinish(QString)),
                this,
                SLOT(onUploadFinish(QString)),
                Qt::QueuedConnection);
    }
    return thread;
}

QThread *
ThreadManager::StartThread(int type, QVariant id, const std::function<void(CBaseThread *)> &prepare)
{
    // prepare is captured by reference, so this lambda is only valid until StartThread returns and
    // must not be kept. It yields null when the type has no creator.
    return m_registry.Start(type, id, [this, type, &prepare] {
        CBaseThread *thread = CreateThread(type);
        if (thread && prepare)
            prepare(thread);
        return thread;
    });
}

bool ThreadManager::IsMainThread(CBaseThread *thread, int type, const QVariant &id)
{
    return thread->GetType() == type && thread->GetId() == id;
}

QStringList ThreadManager::SubIds(int type, const QVariant &id)
{
    QStringList ids;
    if (type != THREAD_TYPE_TRANSFER_MANAGE)
        return ids;
    // A manager's id is the task id, an underscore and the direction. For "abc_1" the blocks of
    // task "abc" are read, and a block "b7" gives the thread id "b7_1". Only the first two parts
    // count, so the task id itself must hold no underscore; an id with fewer than two parts has no
    // sub threads.
    const QStringList parts = id.toString().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return ids;
    const int direction = parts.at(1).toInt();
    const QString suffix = QLatin1Char('_') + QString::number(direction);
    for (const TransferBlockInfo &block : TaskBlocks(parts.at(0), direction == TRANSFER_UPLOAD))
        ids.append(block.blockid + suffix);
    return ids;
}

// The sub threads' ids are read from the store before the registry's lock
// is taken: a store that waits for its file must not hold every thread
// operation up with it.
void ThreadManager::StopThread(int type, QVariant id)
{
    Infor scope(LOG_DEBUG, "ThreadManager::StopThread");
    const QStringList subIds = SubIds(type, id);
    // For types other than the transfer manager subIds is empty, so the main thread test alone
    // decides.
    m_registry.Stop(
        [&](CBaseThread *thread) {
            return IsMainThread(thread, type, id) || IsSubThread(subIds, thread->GetId());
        },
        [&](CBaseThread *thread) {
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         IsMainThread(thread, type, id) ? "found main thread"
                                                                        : "found sub thread");
        });
}

void ThreadManager::QuitThread(int type, QVariant id)
{
    m_registry.Stop([&](CBaseThread *thread) { return IsMainThread(thread, type, id); });
}

void ThreadManager::StopSubThreads(int type, QVariant id)
{
    const QStringList subIds = SubIds(type, id);
    m_registry.Stop([&](CBaseThread *thread) {
        // Sub threads are matched by id alone, whatever their type, so the manager has to be
        // excluded explicitly.
        return !IsMainThread(thread, type, id) && IsSubThread(subIds, thread->GetId());
    });
}

bool ThreadManager::TerminateThread(int type, QVariant id, int waited, int limit)
{
    // An empty id is turned down before the store is read.
    if (id.toString().isEmpty())
        return false;
    // Detaching starts strictly past the limit: with a limit of 30, a wait of 30 still only asks,
    // and 31 detaches.
    const bool detach = waited > limit;
    const QStringList subIds = SubIds(type, id);
    return m_registry.AskStopping(
        [&](CBaseThread *thread) {
            return IsMainThread(thread, type, id) || IsSubThread(subIds, thread->GetId());
        },
        detach,
        [&](CBaseThread *thread) {
            // A thread that meets both tests is logged as the main one.
            const bool isSub = !IsMainThread(thread, type, id);
            Logger::GetInstance()->Write(
                LOG_DEBUG, isSub ? "invalid sub thread is exist" : "invalid main thread is exist");
            if (detach) {
                Logger::GetInstance()->Write(LOG_INFO,
                                             "!!! over time, detach invalid %s thread id:%s",
                                             isSub ? "sub" : "main",
                                             IdText(thread->GetId()).constData());
            }
        });
}

// Every thread of the pair: a stopped one that ended and is not cleared away
// yet may stand before a later one of the same id that runs.
bool ThreadManager::IsThreadFinished(int type, QVariant id)
{
    bool finished = true;
    m_registry.ForEach([&](CBaseThread *thread) {
        // finished only ever goes from true to false, so a later ended thread cannot hide one
        // still at work. QThread::isFinished() is also false before a thread has started, so a
        // thread created but not yet started counts as unfinished.
        if (IsMainThread(thread, type, id) && !thread->isFinished())
            finished = false;
        return finished;
    });
    return finished;
}

void ThreadManager::ClearFinishedThreads()
{
    // Dumped before the deletion, so that the log still shows the threads about to go.
    m_registry.ForEach([this](CBaseThread *thread) {
        DumpThread(thread);
        return true;
    });
    m_registry.DeleteFinished(true);
}

int ThreadManager::GetThumbThreadCount()
{
    // The count below goes by type alone, running or not, so ended threads are cleared first.
    m_registry.DeleteFinished(false);
    int count = 0;
    m_registry.ForEach([&count](CBaseThread *thread) {
        if (thread->GetType() == THREAD_TYPE_THUMB)
            ++count;
        return true;
    });
    return count;
}

int ThreadManager::GetRunningDownloadThreadCount()
{
    int count = 0;
    m_registry.ForEach([&count](CBaseThread *thread) {
        // Nothing is deleted here; isRunning() keeps ended threads that are still registered out
        // of the count.
        if (thread->GetType() == THREAD_TYPE_DOWNLOAD_BLOCK && thread->isRunning())
            ++count;
        return true;
    });
    return count;
}

bool ThreadManager::IsSubThread(QVariant mainId, int mainType, QVariant subId)
{
    // Each call reads the task's blocks again; a walk over many threads should call SubIds once
    // and use the other overload.
    return IsSubThread(SubIds(mainType, mainId), subId);
}

bool ThreadManager::IsSubThread(const QStringList &subIds, const QVariant &subId)
{
    // Compared as text, so a numeric id matches its decimal form.
    return subIds.contains(subId.toString());
}

QList<TransferBlockInfo> ThreadManager::TaskBlocks(const QString &taskId, bool isUpload)
{
    BlockSource source;
    {
        // Copied out so that the source runs unlocked: a slow one holds up no registration, and
        // one that calls back into the manager does not deadlock.
        QMutexLocker lock(&m_mutex);
        source = m_blockSource;
    }
    if (source)
        return source(taskId, isUpload);
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetTaskBlocks(isUpload, taskId, &blocks);
    return blocks;
}

void ThreadManager::SetBlockSourceForTest(BlockSource source)
{
    QMutexLocker lock(&m_mutex);
    // A TaskBlocks call that has already copied the old source still finishes with it.
    m_blockSource = source;
}

void ThreadManager::DumpThread(QThread *thread)
{
    // A null pointer or a thread that is not a CBaseThread gives null and is skipped.
    auto *worker = qobject_cast<CBaseThread *>(thread);
    if (!worker)
        return;
    // The casts fit the arguments to the format: variadic arguments are not converted to what %lld
    // or %u expects.
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "[Thread]name:%s tId:%lld running:%u id:%s valid:%d",
                                 worker->metaObject()->className(),
                                 static_cast<long long>(worker->GetThreadId()),
                                 static_cast<unsigned>(worker->isRunning()),
                                 IdText(worker->GetId()).constData(),
                                 static_cast<int>(worker->IsValid()));
}

void ThreadManager::onUploadFinish(QString folderId)
{
    PageRefresher *window = PageRefresher::Instance();
    // There may be no page to refresh, and an empty folder id names none; both return before the
    // current request is fetched.
    if (!window || folderId.isEmpty())
        return;
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    if (folderId.contains(request.cid))
        window->RefreshFilePage();
}
