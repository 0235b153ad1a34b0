/*
 * Keeps a borrowed pointer to the lock: Release unlocks it without deleting it, and does nothing
 * before Hold.
 */
#include "MainLock.h"

#include "common/AppIds.h"
#include "common/LockFiles.h"
#include "common/OwnRuntimeFiles.h"

#include <QLockFile>

namespace {
QLockFile *s_lock = nullptr;
}

void MainLock::Hold(QLockFile *lock)
{
    s_lock = lock;
    if (lock)
        OwnRuntimeFiles::AddLock(LockFilePath(QStringLiteral("Vyn"), AppIds::kMain));
}

void MainLock::Release()
{
    if (s_lock)
        s_lock->unlock();
}
