#pragma once

#include "common/CompanionPrograms.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QObject;
class QProcess;

// The tests' side of vyn-fakecompanion, through files in the runtime folder:
// what the stand-in received (one file per whole message) and what it is to
// write (one file per write, so a test chooses the chunking).
namespace FakeCompanionFiles {
QString ProgramPath();
// A folder holding the stand-in under every companion's name, for the main
// client to start as those companions.
QString LinkFolder();
// Starts the stand-in as that program.
QProcess *Start(CompanionProgram program, QObject *parent);
// Messages received so far, oldest first.
QList<QByteArray> Received(CompanionProgram program);
// Forgets what was received and what is still to be written.
void Reset(CompanionProgram program);
// The stand-in writes these bytes in one write.
void Send(CompanionProgram program, const QByteArray &bytes);
// The stand-in ends; one that is not running ends as soon as it starts.
void Quit(CompanionProgram program);
// Has the stand-in let its lock go at once and end a moment later, as a
// companion whose end takes a while.
void QuitSlowly(CompanionProgram program);
// Folders the stand-in uses.
QString InFolder(CompanionProgram program);
QString OutFolder(CompanionProgram program);
} // namespace FakeCompanionFiles
