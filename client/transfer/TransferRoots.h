#pragma once

#include "platform/HeldFolder.h"

#include <QString>

#include <memory>

// The folder a transfer task starts from (a download's destination), opened
// once when its manager starts and held by descriptor while anything of the
// task still runs: every folder and file of the task is reached from it,
// part by part, without following a link (HeldFolder). A link the user made
// at the root itself is followed, once, when it is opened.
class TransferRoots
{
public:
    using Root = std::shared_ptr<const HeldFolder>;

    // Opens root for the task; the task's threads find it while the handle
    // returned, or a copy one of them took, lives. Not open on failure.
    static Root Hold(const QString &taskId, const QString &root, HeldFolder::Fault *fault);
    // The task's root while it is held; else folder itself, opened now (a
    // caller outside a running task, whose files lie right in that folder).
    static Root Of(const QString &taskId, const QString &folder);
    // folder, reached from root; with make, missing folders on the way are made.
    static HeldFolder
    Reach(const Root &root, const QString &folder, HeldFolder::Fault *fault, bool make = false);
};
