#include "ThreadManager.h"

#include "DataCenter.h"
#include "GlobalFunctions.h"
#include "common/CBaseThread.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QMutexLocker>
#include <QWidget>

namespace {
QByteArray IdText(const QVariant &id)
{
    return id.toString().toUtf8();
}
} // namespace

ThreadManager *ThreadManager::GetInstance()
{
    static ThreadManager *instance = new ThreadManager;
    return instance;
}

ThreadManager::ThreadManager() = default;

bool ThreadManager::IsKnownType(int type)
{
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
    m_creators.insert(type, creator);
    return true;
}

void ThreadManager::Init()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "[ThreadManager]init");
    StartThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    StartThread(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
}

CBaseThread *ThreadManager::CreateThread(int type)
{
    if (!IsKnownType(type))
        return nullptr;
    const Creator creator = m_creators.value(type);
    if (!creator) {
        Logger::GetInstance()->Write(LOG_INFO, "[ThreadManager]no worker class for type:%d", type);
        return nullptr;
    }
    CBaseThread *thread = creator();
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

QThread *ThreadManager::StartThread(int type, QVariant id)
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (IsMainThread(thread, type, id) && thread->IsValid()) {
            Logger::GetInstance()->Write(LOG_INFO, "exist the same valid thread");
            return nullptr;
        }
    }
    CBaseThread *thread = CreateThread(type);
    if (!thread)
        return nullptr;
    thread->SetType(type);
    thread->SetId(id);
    m_threads.append(thread);
    thread->start(QThread::InheritPriority);
    return thread;
}

bool ThreadManager::IsMainThread(CBaseThread *thread, int type, const QVariant &id)
{
    return thread->GetType() == type && thread->GetId() == id;
}

bool ThreadManager::MatchesPair(CBaseThread *thread, int type, const QVariant &id, bool *isSub)
{
    *isSub = false;
    if (IsMainThread(thread, type, id))
        return true;
    *isSub = IsSubThread(id, type, thread->GetId());
    return *isSub;
}

void ThreadManager::StopThread(int type, QVariant id)
{
    Infor scope(LOG_DEBUG, "ThreadManager::StopThread");
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        bool isSub = false;
        if (!MatchesPair(thread, type, id, &isSub))
            continue;
        Logger::GetInstance()->Write(LOG_DEBUG, isSub ? "found sub thread" : "found main thread");
        thread->Quit();
        thread->SetValid(false);
    }
}

bool ThreadManager::TerminateThread(int type, QVariant id, int waited, int limit)
{
    if (id.toString().isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_threads.size(); ++i) {
        CBaseThread *thread = m_threads.at(i);
        bool isSub = false;
        if (thread->IsValid() || thread->isFinished() || !MatchesPair(thread, type, id, &isSub))
            continue;
        thread->Quit();
        Logger::GetInstance()->Write(
            LOG_DEBUG, isSub ? "invalid sub thread is exist" : "invalid main thread is exist");
        if (waited > limit)
            Detach(i, isSub);
        return true;
    }
    return false;
}

void ThreadManager::Detach(int index, bool isSub)
{
    // Terminating could leave a mutex held or a database write half done, so
    // the thread is left to end by itself and no longer blocks its caller.
    CBaseThread *thread = m_threads.takeAt(index);
    Logger::GetInstance()->Write(LOG_INFO,
                                 "!!! over time, detach invalid %s thread id:%s",
                                 isSub ? "sub" : "main",
                                 IdText(thread->GetId()).constData());
    thread->SetForced(true);
    m_detached.append(thread);
}

bool ThreadManager::IsThreadFinished(int type, QVariant id)
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (IsMainThread(thread, type, id))
            return thread->isFinished();
    }
    return true;
}

void ThreadManager::DeleteFinished(QList<CBaseThread *> *threads, bool logEach)
{
    for (int i = threads->size() - 1; i >= 0; --i) {
        CBaseThread *thread = threads->at(i);
        if (!thread->isFinished())
            continue;
        if (logEach) {
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "[Thread]destroy id:%lld",
                                         static_cast<long long>(thread->GetThreadId()));
        }
        threads->removeAt(i);
        thread->wait();
        delete thread;
    }
}

void ThreadManager::ClearFinishedThreads()
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads))
        DumpThread(thread);
    DeleteFinished(&m_threads, true);
    DeleteFinished(&m_detached, true);
}

int ThreadManager::GetThumbThreadCount()
{
    QMutexLocker lock(&m_mutex);
    DeleteFinished(&m_threads, false);
    DeleteFinished(&m_detached, false);
    int count = 0;
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (thread->GetType() == THREAD_TYPE_THUMB)
            ++count;
    }
    return count;
}

int ThreadManager::GetRunningDownloadThreadCount()
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (thread->GetType() == THREAD_TYPE_DOWNLOAD_BLOCK && thread->isRunning())
            ++count;
    }
    return count;
}

bool ThreadManager::IsSubThread(QVariant mainId, int mainType, QVariant subId)
{
    if (mainType != THREAD_TYPE_TRANSFER_MANAGE)
        return false;
    const QStringList parts = mainId.toString().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    const int direction = parts.at(1).toInt();
    const QString suffix = QLatin1Char('_') + QString::number(direction);
    for (const TransferBlockInfo &block : TaskBlocks(parts.at(0), direction == 1)) {
        if (subId == QVariant(block.blockid + suffix))
            return true;
    }
    return false;
}

QList<TransferBlockInfo> ThreadManager::TaskBlocks(const QString &taskId, bool isUpload)
{
    if (m_blockSource)
        return m_blockSource(taskId, isUpload);
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetTaskBlocks(isUpload, taskId, &blocks);
    return blocks;
}

void ThreadManager::SetBlockSourceForTest(BlockSource source)
{
    m_blockSource = source;
}

void ThreadManager::DumpThread(QThread *thread)
{
    auto *worker = qobject_cast<CBaseThread *>(thread);
    if (!worker)
        return;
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
    QWidget *mainWindow = FindMainWindow();
    if (!mainWindow || folderId.isEmpty())
        return;
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    if (folderId.contains(request.cid))
        QMetaObject::invokeMethod(mainWindow, "RefreshFilePage");
}
