#pragma once

#include "EngineThread.h"

#include <QString>

namespace player {

// Opens one media address in the engine, so that the window's thread never
// waits on the network. A stop aborts a blocking open and its retries.
class CMediaThread : public EngineThread
{
    Q_OBJECT
public:
    CMediaThread();

protected:
    void run() override;
    void OnQuit() override;

private:
    QString m_address;
};

} // namespace player
