#pragma once

#include "client/core/InstalledRole.h"

#include <QByteArray>
#include <QString>

// The records for the companion programs: the viewers' lists and the
// notices the viewers act on. The shell's companion hub implements it and
// installs itself while it exists; without one nothing is sent.
class CompanionSender : public InstalledRole<CompanionSender>
{
public:
    virtual ~CompanionSender() = default;

    // The video player's (isPlayer) or the music player's list.
    virtual void SendToPlayer(bool isPlayer, QByteArray record) = 0;
    virtual void SendToPhotoViewer(QByteArray record) = 0;
    virtual void SendToDocViewer(QByteArray record) = 0;
    // The player's subtitle upload ended: the file id, or an error text.
    virtual void SendUploadSuccess(QString fileId) = 0;
    // The document viewer closes the appeal page of that extraction.
    virtual void SendExitAppeal(QString pickCode) = 0;
};
