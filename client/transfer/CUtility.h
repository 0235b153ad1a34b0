#pragma once

#include <QString>

// Utilities of the transfer engine.
class CUtility
{
public:
    // With keep false, makes a name from the service usable as one part of a
    // local path: separators and the characters Windows forbids become "_",
    // and a name that is empty or only dots and blanks ("..", "   ") becomes
    // that many "_", so that no name can climb out of its folder. With keep
    // true the name is left as it is.
    static void ValidFileName(bool keep, QString *name);

    // Whether path lies strictly below folder once "." and ".." are resolved.
    static bool IsPathInside(const QString &folder, const QString &path);
};
