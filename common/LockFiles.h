#pragma once

#include <QString>

class QLockFile;

// "<runtime folder>/<program>_<id>-lockfile": held by a program for its whole run, so
// any other program can tell whether it runs.
QString LockFilePath(const QString &program, const char *appId);

// "<runtime folder>/<id>": the socket a companion listens on and the main client
// connects to.
QString LocalServerPath(const char *appId);

// QLockFile::tryLock with the lock file made readable by its owner only.
bool TryLockPrivately(QLockFile &lock, int timeoutMs);

// Whether a live process holds the lock file at path, looked at without taking
// it: a program taking its lock at that moment would find it busy and end as a
// second instance. A stale file left by a crash is not held.
bool IsLockHeld(const QString &path);
