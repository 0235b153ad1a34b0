#pragma once

#include "CompanionPrograms.h"

class QLockFile;
class QProcess;
class QString;

// The start-up steps every companion's main shares; each program calls them
// in the order its own start-up gives.

// The first step of main: fatal signals leave a report named by the program's
// pattern in its own data folder. The message client installs none.
void InstallCompanionCrashFilter(CompanionProgram program);

// "<runtime folder>/<program>_<id>-lockfile".
QString CompanionLockPath(CompanionProgram program);

// Takes the program's own lock, made on CompanionLockPath(program), for its
// whole run; an immediate exit removes it. False when another instance holds
// it: main then ends with 0 without a window.
bool TakeCompanionLock(QLockFile &lock, CompanionProgram program);

// Whether the program owning "<runtime folder>/<program>_<id>-lockfile" runs.
bool IsAppRunning(const QString &program, const QString &id);

// Starts the main client when it does not run: the program "Vyn" beside this
// one (never one found through the search path), detached so that it outlives
// the companion. False when it could not be started.
bool StartMainApp(QProcess &process);

// Requests go through the system's proxy settings, as the main client's do.
void UseSystemProxy();
