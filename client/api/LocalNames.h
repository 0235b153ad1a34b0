#pragma once

#include <QString>

// The checks a cloud name passes before it becomes a local path. The API's
// download requests make them; the transfer engine's CUtility forwards to them.

// For downloads (direction 0) makes a cloud name usable as one part of a
// local path: separators, control characters and the characters Windows
// forbids become "_", and a name of only dots and blanks ("..", "   ")
// becomes that many "_", so that no name can climb out of its folder or
// name the folder itself. Upload names are left as they are.
void ValidFileName(int direction, QString *name);

// Whether path lies strictly below folder once "." and ".." are resolved.
bool IsPathInside(const QString &folder, const QString &path);
