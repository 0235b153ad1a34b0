#pragma once

#include <QString>

// Utilities of the transfer engine.
class CUtility
{
public:
    // See LocalNames, which the API's folder walk uses directly.
    static void ValidFileName(bool keep, QString *name);
    static bool IsPathInside(const QString &folder, const QString &path);
};
