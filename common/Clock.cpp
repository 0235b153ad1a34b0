/*
 * Reads time through a replaceable function held in a function-local static, which exists from its
 * first use; while it is empty, the system clock answers.
 */
#include "Clock.h"

#include <QDateTime>

namespace {
std::function<qint64()> &Source()
{
    static std::function<qint64()> source;
    return source;
}
} // namespace

qint64 Clock::NowMs()
{
    const auto &source = Source();
    return source ? source() : QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::NowSecs()
{
    return NowMs() / 1000;
}

void Clock::SetSourceForTest(std::function<qint64()> msSinceEpoch)
{
    Source() = std::move(msSinceEpoch);
}
