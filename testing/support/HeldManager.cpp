/*
 * Blocks the thread on a semaphore, so a Quit that comes before run still counts.
 */
#include "HeldManager.h"

HeldManager::HeldManager() = default;

void HeldManager::Quit()
{
    m_quit.release();
}

void HeldManager::run()
{
    CBaseThread::run();
    m_quit.acquire();
}
