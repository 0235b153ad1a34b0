#pragma once

#include "EngineThread.h"

#include <QString>

namespace player {

// Opens one media address in the engine, so that the window's thread never
// waits on the network. Its own quit aborts its blocking open and its retries,
// and no other open.
class CMediaThread : public EngineThread
{
    Q_OBJECT
protected:
    void run() override;

private:
    QString m_address;
};

} // namespace player
