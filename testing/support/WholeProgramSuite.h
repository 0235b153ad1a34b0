#pragma once

#include <QString>
#include <QStringList>

class DemoService;
class QTemporaryDir;

// The start the suites share that run whole programs on the test display.
namespace WholeProgramSuite {
// Skips the calling test function where there is no display or no xdotool;
// makes the runtime folder private, as a login session's is; and, unless
// service is null, starts the demo service (the program with the extra
// switches, as ./scripts/run-demo passes them) with its session file in that
// folder. False when the caller is to stop: skipped, or a step failed, which
// fails the calling test function.
bool Start(const QTemporaryDir &runtime,
           DemoService *service = nullptr,
           const QString &serviceProgram = QString(),
           const QStringList &extra = QStringList());
} // namespace WholeProgramSuite
