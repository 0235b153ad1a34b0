#pragma once

#include <QString>

// Names on the disk looked at, made, renamed and removed as themselves: a
// symbolic link, dangling or not, is something standing at its name and
// never the way to what it names. Below a root (a download's destination,
// which may itself be a link the user made), every folder on the way is
// reached without following a link (HeldFolder). A call that fails says
// why in *why: the part that stood in the way, the system's text, the path.
class NoFollowPath
{
public:
    enum Rename { Renamed, Taken, Failed };

    // Whether anything stands at path, a link included; a name that cannot
    // be looked at (no right to look, a link loop on the way) counts as taken.
    static bool IsTaken(const QString &path);
    // Moves from to to, never replacing what stands at to and never copying:
    // Taken when something stands there. On Failed, *error holds the system's text.
    static Rename RenameNew(const QString &from, const QString &to, QString *error = nullptr);
    // Whether path lies below root through folders that are no links, and
    // is itself a file or folder that is no link.
    static bool IsPlainBelow(const QString &root, const QString &path, QString *why = nullptr);
    // Makes the folder path, whose parents below root must be folders that
    // are no links; true when a folder that is no link stands there after.
    // *made tells whether this call made it.
    static bool
    MakeFolderBelow(const QString &root, const QString &path, bool *made, QString *why = nullptr);
    // Removes the file (or the empty folder) at path, reached from root
    // through folders that are no links; a link at path is kept too.
    static bool
    RemoveBelow(const QString &root, const QString &path, bool folder, QString *why = nullptr);
    // Every rename answers as a file system without no-replace does, while set.
    static void SetNoReplaceUnsupportedForTest(bool unsupported);
};
