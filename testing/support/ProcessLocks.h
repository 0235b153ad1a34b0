#pragma once

#include <QStringList>

// The POSIX record locks this process holds, as the kernel lists them in
// /proc/locks: what SQLite holds on a store it has open, for tests that check
// the locks outlive what the program does beside them.
namespace ProcessLocks {
// The file names of those of the paths on which this process holds a lock,
// sorted; "(no /proc/locks)" when the list cannot be read.
QStringList Held(const QStringList &paths);
} // namespace ProcessLocks
