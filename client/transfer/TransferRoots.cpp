#include "TransferRoots.h"

#include <QHash>
#include <QMutex>

#include <cerrno>

namespace {
QMutex s_mutex;
// Weak: the root closes once its manager and every thread that took it let go.
QHash<QString, std::weak_ptr<const HeldFolder>> s_roots;
} // namespace

TransferRoots::Root
TransferRoots::Hold(const QString &taskId, const QString &root, HeldFolder::Fault *fault)
{
    auto held = std::make_shared<const HeldFolder>(HeldFolder::OpenRoot(root, fault));
    QMutexLocker lock(&s_mutex);
    // Entries of tasks that ended go as the next one is held.
    for (auto it = s_roots.begin(); it != s_roots.end();)
        it = it->expired() ? s_roots.erase(it) : std::next(it);
    if (held->IsOpen())
        s_roots.insert(taskId, held);
    return held;
}

TransferRoots::Root TransferRoots::Of(const QString &taskId, const QString &folder)
{
    {
        QMutexLocker lock(&s_mutex);
        if (Root root = s_roots.value(taskId).lock())
            return root;
    }
    return std::make_shared<const HeldFolder>(HeldFolder::OpenRoot(folder));
}

HeldFolder
TransferRoots::Reach(const Root &root, const QString &folder, HeldFolder::Fault *fault, bool make)
{
    bool inside = false;
    const QStringList parts = HeldFolder::PartsBelow(root->Path(), folder, &inside);
    if (!inside) {
        if (fault) {
            fault->code = EXDEV;
            fault->link = false;
            fault->text = folder + QStringLiteral(": not below ") + root->Path();
        }
        return HeldFolder();
    }
    return root->Below(parts, fault, make);
}
