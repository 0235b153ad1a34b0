#pragma once

#include "client/core/InstalledRole.h"

#include <QString>

class CNode;

// Starting the companion programs and paging the viewers' lists. The shell
// implements it beside the companion hub and start-up installs it for the
// process's lifetime; without one nothing starts.
class CompanionLauncher : public InstalledRole<CompanionLauncher>
{
public:
    virtual ~CompanionLauncher() = default;

    // As Requester's companion operations.
    virtual void StartSupport() = 0;
    virtual int StartPlayer(QString fileId, QString folderId, CNode *node) = 0;
    virtual int StartMusicPlayer(QString fileId, QString folderId) = 0;
    virtual int StartPhotoViewer(QString pictureId,
                                 QString name,
                                 QString sha1,
                                 QString pickCode,
                                 qint64 size,
                                 QString folderId)
        = 0;
    virtual int
    StartDocViewer(QString fileId, QString name, QString pickCode, QString url, QString extra)
        = 0;
    virtual void OnReadCompleted(QString appId, QString folderId) = 0;
};
