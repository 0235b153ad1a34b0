#pragma once

#include <QString>

// Which of the three picture sets a screen shows, by its device pixel ratio:
// the one rule of every program, whether it names its pictures by folder
// (x1, x2, x3) or by suffix ("", "@2x", "@3x").
namespace ImageScale {
// 1 below a ratio of 1.5, 2 below 2.5, else 3; larger asks the next set up,
// 3 at most.
int Of(double ratio, bool larger = false);
// The file-name suffix of a set's pictures: "", "@2x" or "@3x".
QString Suffix(int scale);
} // namespace ImageScale
