#pragma once

#include <QString>

namespace docviewer {

// What one request of the main client asks the window to show.
struct DocEntry
{
    QString fileId;
    QString pickCode;
    QString name;
    // A web address, or the path of a local PDF file.
    QString url;

    bool operator==(const DocEntry &other) const
    {
        return fileId == other.fileId && pickCode == other.pickCode && name == other.name
               && url == other.url;
    }
    bool operator!=(const DocEntry &other) const { return !(*this == other); }
};

} // namespace docviewer
