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
