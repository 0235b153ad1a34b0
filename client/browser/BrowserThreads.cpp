/*
 * Tells ThreadManager how to make the browser's two kinds of worker; registering creates no
 * thread, as each lambda makes one only when called.
 */
#include "BrowserThreads.h"

#include "CFileSystemThread.h"
#include "CFileThumbThread.h"
#include "client/core/ThreadManager.h"

void RegisterBrowserThreads()
{
    ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_FILESYSTEM,
                                                  [] { return new CFileSystemThread; });
    ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_THUMB,
                                                  [] { return new CFileThumbThread; });
}
