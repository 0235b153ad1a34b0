#include "JsonNumbers.h"

#include <cmath>
#include <limits>

namespace {
template<typename T>
T Truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // The first double past the top: the type's largest value rounds up to it.
    constexpr double kAbove = -double(std::numeric_limits<T>::min());
    if (value >= kAbove)
        return std::numeric_limits<T>::max();
    if (value <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(value);
}
} // namespace

namespace JsonNumbers {

qint64 ToInt64(double value)
{
    return Truncated<qint64>(value);
}

int ToInt(double value)
{
    return Truncated<int>(value);
}

} // namespace JsonNumbers
