/*
 * Compares paths as lists of segments, purely as text: the disk is not read and symbolic links are
 * not followed.
 */
#include "PathOracle.h"

#include <QStringList>

namespace PathOracle {

QStringList Resolve(const QString &absolutePath)
{
    // "/a//b/./../c" gives a, then b, which ".." removes, then c: the result is [a, c].
    QStringList segments;
    for (const QString &segment : absolutePath.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return segments;
}

bool IsStrictlyInside(const QString &folder, const QString &path)
{
    if (!folder.startsWith(QLatin1Char('/')) || !path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList base = Resolve(folder);
    const QStringList full = Resolve(path);
    // Whole segments are compared, so "/a/bc" is not inside "/a/b". The size test rules out the
    // folder itself.
    return full.size() > base.size() && full.mid(0, base.size()) == base;
}

} // namespace PathOracle
