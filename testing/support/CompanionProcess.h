#pragma once

#include <QString>

class QObject;
class QProcess;

// For tests that run a built companion program and the demo service beside it.
namespace CompanionProcess {
// The program beside the test, offscreen; it plays into no device.
QProcess *Start(const QString &program, QObject *parent);
// The same in a process made by the caller.
void Start(QProcess *process, const QString &program);
// Starts the demo service and gives its address from its first line,
// "listening 127.0.0.1:PORT"; empty when it did not start.
QString StartDemoService(QProcess &service, const QString &sessionFile);
// Starts vyn-fakemain's demo of that program against the demo service at address.
void StartDemo(QProcess &fakeMain,
               const QString &program,
               const QString &address,
               const QString &sessionFile);
bool EndedWithZero(const QProcess *process);
} // namespace CompanionProcess
