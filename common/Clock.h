#pragma once

#include <QtGlobal>

#include <functional>

// One injectable source of wall-clock time, so that time rules (log file age,
// key age, rate windows) can be tested without sleeping.
namespace Clock {
qint64 NowMs();
qint64 NowSecs();
// Replaces the time source with one returning milliseconds since 1970; an
// empty function restores the system clock.
void SetSourceForTest(std::function<qint64()> msSinceEpoch);
} // namespace Clock
