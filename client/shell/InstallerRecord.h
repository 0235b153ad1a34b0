#pragma once

#include "client/api/UpgradeRequests.h"

#include <QString>

// What the program remembers of the last installer it downloaded: the
// version, where the file went, its size and digest. A later offer of the
// same version is served from that file only while it is still the one the
// program wrote; a file that merely has the same name is never taken.
class InstallerRecord
{
public:
    // Records a finished download of that version. The digest it was already
    // checked against is taken as it is; when there is none, the file is read for it.
    static void Save(const QString &version, const QString &path, const QString &checkedDigest);
    // The recorded file when it was downloaded for the offered version and
    // still has the recorded size and digest, and the offer's size and digest
    // where the offer gives them; empty otherwise.
    static QString Find(const VersionInfo &offer);
};
