/*
 * Keeps one shared set of periods under a mutex and hands out copies, so a changed value takes
 * effect at the next Get().
 */
#include "Intervals.h"

#include <QMutex>
#include <QMutexLocker>

namespace support {
namespace {
QMutex s_mutex;

Intervals &Current()
{
    static Intervals intervals;
    return intervals;
}
} // namespace

Intervals Intervals::Get()
{
    QMutexLocker lock(&s_mutex);
    return Current();
}

void Intervals::SetForTest(const Intervals &intervals)
{
    QMutexLocker lock(&s_mutex);
    Current() = intervals;
}

} // namespace support
