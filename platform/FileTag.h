#pragma once

#include <QByteArray>
#include <QString>

// A short named value kept with a file itself (a user extended attribute):
// it goes with the file through a rename, a copy of other bytes put in its
// place does not carry it, and nobody but its writer sets it. A symbolic
// link is read as itself, never as the file it names.
class FileTag
{
public:
    // False when the file system keeps no such values or the file cannot take one.
    static bool Set(const QString &path, const char *name, const QByteArray &value);
    // Empty when the file has no such value (or cannot be read).
    static QByteArray Get(const QString &path, const char *name);
    static void Remove(const QString &path, const char *name);
    // The same on an open file (not one opened O_PATH): whatever stands at
    // its name by now plays no part.
    static bool SetOn(int fd, const char *name, const QByteArray &value);
    static QByteArray GetOn(int fd, const char *name);
    static void RemoveOn(int fd, const char *name);
    // While set, every file answers as on a file system that keeps no tags.
    static void SetUnsupportedForTest(bool unsupported);
};
