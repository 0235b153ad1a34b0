/*
 * Derives each delay from the last one and the time since it was decided.
 */
#include "ReconnectBackoff.h"

#include "common/Clock.h"

#include <algorithm>

namespace support {
namespace {
constexpr qint64 kResetAfterSecs = 5;
constexpr int kMaxDelaySecs = 10;
} // namespace

ReconnectBackoff &ReconnectBackoff::Shared()
{
    static ReconnectBackoff backoff;
    return backoff;
}

int ReconnectBackoff::Next()
{
    const qint64 now = Clock::NowSecs();
    // A gap of exactly 5 s still doubles; 8 doubled is 16, which the cap cuts to 10.
    m_delay = now - m_lastDecision > kResetAfterSecs ? 1 : std::min(m_delay * 2, kMaxDelaySecs);
    m_lastDecision = now;
    return m_delay;
}

void ReconnectBackoff::Reset()
{
    m_delay = 1;
    m_lastDecision = 0;
}

} // namespace support
