#pragma once

#include "common/CBaseThread.h"

#include <QSemaphore>

// Holds a started transfer task's manager-thread place until the real
// manager exists: it moves no data and ends when asked to quit.
class TransferManagerStandIn : public CBaseThread
{
    Q_OBJECT
public:
    TransferManagerStandIn();

    void Quit() override;

protected:
    void run() override;

private:
    QSemaphore m_quit;
};
