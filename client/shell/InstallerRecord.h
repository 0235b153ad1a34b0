#pragma once

#include "client/api/UpgradeRequests.h"

#include <QString>

#include <functional>

class QObject;

// What the program remembers of the last installer it downloaded: the
// version, where the file went, its size and digest. A later offer of the
// same version is served from that file only while it is still the one the
// program wrote; a file that merely has the same name is never taken.
class InstallerRecord
{
public:
    // Records a finished download of that version with the digest read when
    // it was checked; without a digest nothing is recorded.
    static void Save(const QString &version, const QString &path, const QString &digest);
    // Looks for the recorded file when it was downloaded for the offered
    // version and still has the recorded size and digest, and the offer's
    // size and digest where the offer gives them. The file is read on a pool
    // thread; found gets its path, or an empty text, on the window's thread,
    // unless context is gone by then.
    static void Find(const VersionInfo &offer,
                     QObject *context,
                     std::function<void(const QString &path)> found);
};
