#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// For tests that run the built main client.
namespace ClientProcess {
// The environment of a client run offscreen under the test home, with its
// lock, socket and temporary files in runtimeDir.
QProcessEnvironment Environment(const QString &runtimeDir);
// Makes runtimeDir owner-only and this process's runtime folder, so that the
// program's socket is found where it makes it.
void UseRuntime(const QString &runtimeDir);
// Whether that process holds the client's lock in runtimeDir; a stale lock of
// an earlier test's program may still be on disk when a new one starts.
bool LockHeldBy(const QString &runtimeDir, const QProcess &process);
// Runs a later start of program in that environment to its end, as the
// ordinary user when asked: what it wrote to both channels, or a marker when
// it failed.
QByteArray RunLater(const QString &program,
                    const QString &runtimeDir,
                    const QStringList &args,
                    bool ordinary = false);
// Every log file that the programs of this test wrote under the test home.
QString LogText();
} // namespace ClientProcess
