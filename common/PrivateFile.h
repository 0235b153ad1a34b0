#pragma once

#include <QString>

// Files that hold secrets (login cookies, keys, password digests, logs) are
// kept readable by their owner only. Only what is ours is changed: nothing
// is followed through a symbolic link, and a folder, another user's file or
// a link that stands where a file belongs is left as it is.
namespace PrivateFile {
// Creates the file empty and owner-only when nothing stands at the path, or
// makes an existing regular file of ours owner-only. False otherwise.
bool Restrict(const QString &path);
// Makes an existing regular file of ours owner-only and creates nothing:
// for the files another program makes beside ours. False when no file of
// ours stands at the path.
bool RestrictPresent(const QString &path);
// Creates the folder with its missing parents, each owner-only, and makes an
// existing folder of ours at the path owner-only. False when no folder
// stands at the path afterwards. ours, when given, tells whether the folder
// at the path is then ours and owner-only: false for a link or another
// user's folder standing there, which are left as they are.
bool MakeFolder(const QString &path, bool *ours = nullptr);
} // namespace PrivateFile
