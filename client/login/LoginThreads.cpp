#include "LoginThreads.h"

#include "CLoginThread.h"
#include "client/core/ThreadManager.h"

void RegisterLoginThreads()
{
    ThreadManager *registry = ThreadManager::GetInstance();
    registry->RegisterCreator(THREAD_TYPE_LOGIN, [] { return new CLoginThread; });
}
