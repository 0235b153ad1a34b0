#pragma once

#include <QtGlobal>

// Whole numbers from the numbers of a JSON reply. A reply may carry any
// double; out of range the plain conversion is undefined, so these stop at
// the type's ends (and read NaN as 0).
namespace JsonNumbers {
qint64 ToInt64(double value);
int ToInt(double value);
} // namespace JsonNumbers
