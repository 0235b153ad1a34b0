#pragma once

#include "common/CBaseThread.h"

#include <QSemaphore>

// A transfer manager that moves nothing and runs until asked to quit, for
// tests of the tasks and queues, which need a manager that stays.
class HeldManager : public CBaseThread
{
    Q_OBJECT
public:
    HeldManager();

    void Quit() override;

protected:
    void run() override;

private:
    QSemaphore m_quit;
};
