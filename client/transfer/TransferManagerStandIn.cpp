/*
 * Parks its thread on a semaphore, so an early Quit counts too.
 */
#include "TransferManagerStandIn.h"

TransferManagerStandIn::TransferManagerStandIn() = default;

void TransferManagerStandIn::Quit()
{
    m_quit.release();
}

void TransferManagerStandIn::run()
{
    CBaseThread::run();
    m_quit.acquire();
}
