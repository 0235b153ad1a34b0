#pragma once

#include <QProcessEnvironment>

#include <functional>

class QProcess;
class QString;
class QStringList;

// Runs the current test function's current row again in a child of this test
// binary: a row whose subject may hang ends at the time-out with a failure
// instead of holding the suite, and a row may run as another user.
namespace RowChild {
using Starter = std::function<void(QProcess &, const QString &, const QStringList &)>;

// Whether this test process is such a child.
bool IsChild();
// Runs the row in a child started by start (by default as this user), with
// extra added to its environment, and prints the child's output. Returns
// whether the row passed there; a child still running after timeoutMs is
// killed and fails.
bool Run(const QProcessEnvironment &extra, int timeoutMs, const Starter &start = {});
} // namespace RowChild
