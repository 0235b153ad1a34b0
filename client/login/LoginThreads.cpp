/*
 * Hands the thread manager two creators, each of which returns a newly allocated worker when it is
 * called.
 */
#include "LoginThreads.h"

#include "CLoginThread.h"
#include "CUserInfoThread.h"
#include "client/core/ThreadManager.h"

void RegisterLoginThreads()
{
    ThreadManager *registry = ThreadManager::GetInstance();
    registry->RegisterCreator(THREAD_TYPE_LOGIN, [] { return new CLoginThread; });
    registry->RegisterCreator(THREAD_TYPE_USERINFO, [] { return new CUserInfoThread; });
}
