#pragma once

#include <QString>

// The targets' own judge of "inside a folder", written apart from the
// product's checks so that it cannot share their mistakes: both texts are
// absolute, and "." and ".." are resolved segment by segment.
namespace PathOracle {
// The segments of an absolute path after resolving; ".." at the root stays at the root.
QStringList Resolve(const QString &absolutePath);
// Whether path names something strictly below folder.
bool IsStrictlyInside(const QString &folder, const QString &path);
} // namespace PathOracle
