#pragma once

#include <QString>

// The checks a cloud name passes before it becomes a local path. The API's
// download requests make them; the transfer engine's CUtility forwards to them.

// For downloads (direction 0) makes a cloud name usable as one part of a
// local path: separators, control characters and the characters Windows
// forbids become "_", and a name of only dots and blanks ("..", "   ")
// becomes that many "_", so that no name can climb out of its folder or
// name the folder itself; a name longer than a local file name may be is
// shortened before its extension. Upload names are left as they are.
void ValidFileName(int direction, QString *name);

// Whether path lies strictly below folder once "." and ".." are resolved.
bool IsPathInside(const QString &folder, const QString &path);

// Names of local files and folders as the file system takes them: a name
// part of at most kMaxNameBytes in the local encoding.
namespace LocalNames {
constexpr int kMaxNameBytes = 255;
// Bytes the text takes in the local encoding.
int Bytes(const QString &text);
// base, cut at its end as far as needed, then tail, in at most
// kMaxNameBytes; tail is cut only when it alone is too long.
QString Fit(QString base, const QString &tail);
// The extension (from the last dot) a shortened name keeps; empty when there
// is none or it is too long to be one.
QString KeptExtension(const QString &name);
// The name itself when it fits, else shortened before its kept extension.
QString Shortened(const QString &name);
// Room left in every download folder for a block file's name ("<block id>.tmp").
constexpr int kBlockFileNameBytes = 64;
// Whether the system takes a file of that name in that folder: the whole
// path below its limit, and the folder with room for the block files.
bool FileFits(const QString &folder, const QString &name);
// What a file refused by FileFits ends with.
QString PathTooLongMessage();
} // namespace LocalNames
