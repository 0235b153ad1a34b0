#pragma once

#include <QString>

// Rules for local file names made from cloud names. They sit below the API,
// whose folder walk names download files, and the transfer utilities forward
// to them.
class LocalNames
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
