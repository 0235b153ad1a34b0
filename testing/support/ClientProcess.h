#pragma once

#include <QProcessEnvironment>
#include <QString>

class QProcess;

// For tests that run the built main client.
namespace ClientProcess {
// The environment of a client run offscreen under the test home, with its
// lock, socket and temporary files in runtimeDir.
QProcessEnvironment Environment(const QString &runtimeDir);
// Whether that process holds the client's lock in runtimeDir; a stale lock of
// an earlier test's program may still be on disk when a new one starts.
bool LockHeldBy(const QString &runtimeDir, const QProcess &process);
// Every log file that the programs of this test wrote under the test home.
QString LogText();
} // namespace ClientProcess
