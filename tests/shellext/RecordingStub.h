#pragma once

#include <QString>
#include <QStringList>

// Stands in for the main client: an executable in a folder whose name holds
// blanks that records its arguments and then waits until released (two
// minutes at most), so a test sees whether its starter waited for it.
class RecordingStub
{
public:
    // Creates the stub as "<folder>/client stub/Vyn".
    explicit RecordingStub(const QString &folder);
    ~RecordingStub();

    bool IsValid() const { return m_valid; }
    QString Program() const;
    bool Recorded() const;
    // The recorded arguments; empty until it ran.
    QStringList Arguments() const;
    // Lets a waiting stub end; false when none waits.
    bool Release();
    // It ended after a release.
    bool Finished() const;

private:
    QString m_dir;
    bool m_valid = false;
};
