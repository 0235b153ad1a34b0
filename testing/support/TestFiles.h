#pragma once

#include <QByteArray>
#include <QString>

namespace TestFiles {
// The whole content of a file; empty when it cannot be opened.
QByteArray Read(const QString &path);
// Makes or replaces the file with those bytes; false when it could not.
bool Write(const QString &path, const QByteArray &bytes);
// Writes a file "filler" into the folder until its file system has no room
// left; false when it could not, or when the writes never ran out of room.
bool FillUp(const QString &folder);
} // namespace TestFiles
