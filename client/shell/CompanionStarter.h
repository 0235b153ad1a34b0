#pragma once

#include "client/api/CompanionLauncher.h"
#include "common/CompanionPrograms.h"

#include <QObject>
#include <QString>

class CFileNode;
class QProcess;

// The companion programs' start and the viewers' lists: a program starts from
// the main client's own folder when its lock file is free, and each viewer
// gets its folder's items of its kind in chunks, the next one when it reports
// the last read. The records go out through the installed CompanionSender.
// One object for the process, never deleted: the programs it started are its
// children and must not end with a window. GUI thread only.
class CompanionStarter : public QObject, public CompanionLauncher
{
    Q_OBJECT
public:
    // The one starter, made on first use.
    static CompanionStarter *Instance();
    // Installs it as the requester's launcher.
    static void Install();

    void StartSupport() override;
    // Whether the message client started here still runs after waiting up
    // to waitMs for its end.
    bool SupportProcessRuns(int waitMs);
    int StartPlayer(QString fileId, QString folderId, CNode *node) override;
    int StartMusicPlayer(QString fileId, QString folderId) override;
    int StartPhotoViewer(QString pictureId,
                         QString name,
                         QString sha1,
                         QString pickCode,
                         qint64 size,
                         QString folderId) override;
    // The record follows DocViewerDelayMs later, started or not.
    int StartDocViewer(
        QString fileId, QString name, QString pickCode, QString url, QString extra) override;
    void GetPlayerList(
        bool isPlayer, QString folderId, QString firstFileId, int *nextIndex, CNode *singleFile);
    void GetPhotoList(QString folderId,
                      QString firstPictureId,
                      int *nextIndex,
                      QString firstName,
                      QString firstSha1,
                      QString firstPickCode,
                      qint64 firstSize);
    void
    GetDocViewerData(QString fileId, QString name, QString pickCode, QString url, QString extra);
    // The next chunk for a viewer that read the last one of folderId.
    void OnReadCompleted(QString appId, QString folderId) override;
    int CompanionNextIndex(CompanionProgram program) const;
    // Tests start stand-ins from another folder and shorten the delay.
    static void SetCompanionFolder(QString folder);
    static int &DocViewerDelayMs();

private:
    CompanionStarter() = default;

    bool StartCompanion(CompanionProgram program);
    // A viewer's list: its folder, the item shown first, and the child the
    // next chunk starts at (-1 after the last chunk).
    struct ListState
    {
        QString folderId;
        QString firstId;
        int nextIndex = -1;
    };
    QProcess *m_companions[5] = {};
    ListState m_lists[5];
    CFileNode *m_singleFile = nullptr;
};
