#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// The suites run as root, which reads and writes past every permission, so a
// row about a refused permission runs its subject as an ordinary user (nobody,
// 65534) through these helpers instead of passing only because of who runs it.
namespace OrdinaryUser {
constexpr unsigned kId = 65534;

// Whether children can be made the ordinary user: only root can switch.
bool Available();
// Hands path and everything below it to the ordinary user.
bool Give(const QString &path);
// Where a row makes the temporary folders its ordinary-user child reaches: the
// runner's temporary folder when she can pass through it (a TMPDIR may be
// root's own), else /tmp, else the test program's folder, which she runs from.
QString TempPath();
// Starts program as the ordinary user with the process's environment (or the
// one the process was given).
void Start(QProcess &process, const QString &program, const QStringList &arguments);
// Starts program as the ordinary user when ordinary is true, else as this user.
void StartIf(bool ordinary,
             QProcess &process,
             const QString &program,
             const QStringList &arguments);
// Whether this test process is the ordinary-user child RunRow started.
bool IsChild();
// Runs the current test function's current row again in a child of this test
// binary as the ordinary user, with extra added to its environment, and prints
// the child's output. Returns whether the row passed there.
bool RunRow(const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 120000);
} // namespace OrdinaryUser
