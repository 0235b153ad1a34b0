#pragma once

#include <QString>

class HeldFolder;

// The tag a download's merge gives its merged file (block 0's id) until the
// file's check has passed: after a stop, the proof that the file under the
// element's name is the one its merge wrote. Written, read and removed on the
// open file, never by a name looked up again. Both the merge and the removal
// with the local files ask it.
class MergedTag
{
public:
    // False when the file system keeps no tags.
    static bool Write(int fd, const QString &blockId);
    // Whether the open file carries the tag of the merge whose block 0 has that id.
    static bool IsOn(int fd, const QString &blockId);
    static void Remove(int fd);
    // Whether the plain file at name in folder, opened without following a
    // link, carries it; *size, when given, gets the file's size.
    static bool
    IsOnFileIn(const HeldFolder &folder, const QString &name, const QString &blockId, qint64 *size);
};
