#pragma once

#include "platform/HeldFolder.h"

#include <QFile>
#include <QString>

// A downloaded installer as it was opened for its digest: its folder held by
// descriptor and the file kept open, so that what is renamed afterwards is
// shown to be the file that was read, not whatever stands at its name by then.
class HashedFile
{
public:
    // Opens path from its folder, never through a link at its name, and
    // reads its SHA-256 in lowercase hexadecimal; empty when it cannot be read.
    QString Hash(const QString &path);
    const HeldFolder &Folder() const { return m_folder; }
    const QString &Name() const { return m_name; }
    // Whether the file at name in folder is still the one read.
    bool IsAt(const HeldFolder &folder, const QString &name) const;

private:
    HeldFolder m_folder;
    QString m_name;
    QFile m_file;
};
