#include "MainLock.h"

#include <QLockFile>

namespace {
QLockFile *s_lock = nullptr;
}

void MainLock::Hold(QLockFile *lock)
{
    s_lock = lock;
}

void MainLock::Release()
{
    if (s_lock)
        s_lock->unlock();
}
