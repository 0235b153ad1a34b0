// The companion programs' operations as the rest of the client knows them;
// the installed launcher starts the programs and pages the viewers' lists.
#include "CompanionLauncher.h"
#include "Requester.h"
#include "common/CompanionStartup.h"

// Passes the companion calls on to the one launcher that CompanionLauncher::Instance() returns, so
// callers need to know only Requester. That pointer can be null, so it is tested on each call:
// without a launcher the void operations do nothing and the int ones return -1, the value a caller
// must treat as "not started". Only the running check goes past the launcher.
bool Requester::IsAppRunning(QString program, QString id)
{
    // The leading :: selects the free function; without it the call would find this member again
    // and recurse without end.
    return ::IsAppRunning(program, id);
}

void Requester::StartSupport()
{
    if (CompanionLauncher *launcher = CompanionLauncher::Instance())
        launcher->StartSupport();
}

int Requester::StartPlayer(QString fileId, QString folderId, CNode *node)
{
    CompanionLauncher *launcher = CompanionLauncher::Instance();
    return launcher ? launcher->StartPlayer(fileId, folderId, node) : -1;
}

int Requester::StartMusicPlayer(QString fileId, QString folderId)
{
    CompanionLauncher *launcher = CompanionLauncher::Instance();
    return launcher ? launcher->StartMusicPlayer(fileId, folderId) : -1;
}

int Requester::StartPhotoViewer(
    QString pictureId, QString name, QString sha1, QString pickCode, qint64 size, QString folderId)
{
    CompanionLauncher *launcher = CompanionLauncher::Instance();
    return launcher ? launcher->StartPhotoViewer(pictureId, name, sha1, pickCode, size, folderId)
                    : -1;
}

int Requester::StartDocViewer(
    QString fileId, QString name, QString pickCode, QString url, QString extra)
{
    CompanionLauncher *launcher = CompanionLauncher::Instance();
    return launcher ? launcher->StartDocViewer(fileId, name, pickCode, url, extra) : -1;
}

void Requester::OnReadCompleted(QString appId, QString folderId)
{
    if (CompanionLauncher *launcher = CompanionLauncher::Instance())
        launcher->OnReadCompleted(appId, folderId);
}
