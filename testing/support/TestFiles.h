#pragma once

#include <QByteArray>
#include <QString>

namespace TestFiles {
// The whole content of a file; empty when it cannot be opened.
QByteArray Read(const QString &path);
} // namespace TestFiles
