#pragma once

#include "common/CBaseThread.h"

#include <atomic>

class CTransferQueue;

// Runs a transfer queue's schedule loop: id "0" the download queue, any
// other the upload queue.
class CTaskThread : public CBaseThread
{
    Q_OBJECT
public:
    CTaskThread();

    void Quit() override;

protected:
    void run() override;

private:
    std::atomic<CTransferQueue *> m_queue{nullptr};
    std::atomic<bool> m_quit{false};
};
