#pragma once

class QLockFile;

// The lock that tells every program of the system that the main client runs,
// on LockFilePath("Vyn", AppIds::kMain). main holds it for the whole run; a restart releases it
// before the new process starts, so that the new one can take it.
namespace MainLock {
void Hold(QLockFile *lock);
void Release();
} // namespace MainLock
