/*
 * Creates both queues and the TaskDirector, then tells ThreadManager how to make each kind of
 * transfer thread. It has to run before the first of those threads is asked for.
 */
#include "TransferThreads.h"

#include "CSaveDBThread.h"
#include "CTaskThread.h"
#include "CTransferManageThread.h"
#include "CTransferThread.h"
#include "DownloadQueue.h"
#include "TaskDirector.h"
#include "UploadQueue.h"
#include "client/core/ThreadManager.h"

void RegisterTransferThreads()
{
    // The singletons exist before any thread can race to create them.
    DownloadQueue::GetInstance();
    UploadQueue::GetInstance();
    TaskDirector::GetInstance();
    ThreadManager *registry = ThreadManager::GetInstance();
    // Each call of a creator makes a new object. Both directions share CTaskThread for queues and
    // CTransferThread for blocks.
    registry->RegisterCreator(THREAD_TYPE_DOWNLOAD_QUEUE, [] { return new CTaskThread; });
    registry->RegisterCreator(THREAD_TYPE_UPLOAD_QUEUE, [] { return new CTaskThread; });
    registry->RegisterCreator(THREAD_TYPE_SAVEDB, [] { return new CSaveDBThread; });
    registry->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                              [] { return new CTransferManageThread; });
    registry->RegisterCreator(THREAD_TYPE_DOWNLOAD_BLOCK, [] { return new CTransferThread; });
    registry->RegisterCreator(THREAD_TYPE_UPLOAD_BLOCK, [] { return new CTransferThread; });
}
