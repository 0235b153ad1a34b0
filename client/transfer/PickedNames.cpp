#include "PickedNames.h"

#include "client/api/LocalNames.h"
#include "platform/NoFollowPath.h"

#include <QFile>

namespace {
// The merge's tries at a picked name beside someone else's file.
constexpr int kFreeNameTries = 1000;

// base then tail as a name the folder takes whole (base cut as far as
// needed); empty when not even tail alone fits.
QString FittingName(const QString &folder, QString base, const QString &tail)
{
    QString name = LocalNames::Fit(base, tail);
    while (!LocalNames::FileFits(folder, name) && !base.isEmpty()) {
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
        name = LocalNames::Fit(base, tail);
    }
    return LocalNames::FileFits(folder, name) ? name : QString();
}
} // namespace

QString PickedNames::Numbered(const QString &name, int n)
{
    if (n <= 0)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    // The marks stay whole; a long name gives up its end for them.
    return LocalNames::Fit(base, QStringLiteral("_(1)").repeated(n) + extension);
}

QString PickedNames::Picked(const QString &name, const QString &pick, int n, const QString &folder)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    QString suffix = dot < 0 ? QString() : name.mid(dot);
    // A first dot early in a long name starts no extension.
    if (QFile::encodeName(suffix).size() > LocalNames::kMaxNameBytes / 2)
        suffix = LocalNames::KeptExtension(name);
    const QString base = name.left(name.size() - suffix.size());
    const QString mark = n == 0 ? QString() : QStringLiteral("(%1)").arg(n);
    const QString tail = QLatin1Char('_') + pick + mark + suffix;
    return folder.isEmpty() ? LocalNames::Fit(base, tail) : FittingName(folder, base, tail);
}

QString PickedNames::FreePicked(const QString &folder, const QString &name, const QString &pick)
{
    for (int n = 0; n < kFreeNameTries; ++n) {
        const QString candidate = Picked(name, pick, n, folder);
        if (candidate.isEmpty() || !NoFollowPath::IsTaken(folder + candidate))
            return candidate;
    }
    return QString();
}

QStringList PickedNames::Kept(const QString &folder, const QString &name, const QString &pick)
{
    QStringList names;
    // The merge goes beside a file under the name its task took, whichever
    // numbered name that was; after the last try that name is taken already.
    for (int n = 0; n <= kNumberedTries; ++n) {
        const QString numbered = Numbered(name, n);
        const bool there = NoFollowPath::IsTaken(folder + numbered);
        if (there)
            names.append(numbered);
        for (int m = 0; m < kFreeNameTries && !pick.isEmpty(); ++m) {
            const QString picked = Picked(numbered, pick, m, folder);
            if (picked.isEmpty() || !NoFollowPath::IsTaken(folder + picked))
                break;
            names.append(picked);
        }
        if (!there)
            break;
    }
    return names;
}
