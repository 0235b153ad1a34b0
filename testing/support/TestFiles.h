#pragma once

#include <QByteArray>
#include <QString>

namespace TestFiles {
// The whole content of a file; empty when it cannot be opened.
QByteArray Read(const QString &path);
// Makes or replaces the file with those bytes; false when it could not.
bool Write(const QString &path, const QByteArray &bytes);
} // namespace TestFiles
