#pragma once

#include <QString>

// "<runtime folder>/<program>_<id>-lockfile": held by a program for its whole run, so
// any other program can tell whether it runs.
QString LockFilePath(const QString &program, const char *appId);

// "<runtime folder>/<id>": the socket a companion listens on and the main client
// connects to.
QString LocalServerPath(const char *appId);
