#pragma once

#include <QByteArray>
#include <QString>

// Where the probes read the kernel's /proc and /sys files; tests point it at
// a fixture tree.
namespace SystemFiles {
// The file under the root, for an absolute path such as "/proc/meminfo".
QString Path(const QString &absolute);
// The whole file; empty when it cannot be read.
QByteArray Read(const QString &absolute);
// An empty root restores "/".
void SetRootForTest(const QString &root);
} // namespace SystemFiles
