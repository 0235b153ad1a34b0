// LinkTaskUI: describing a torrent file of the drive and opening its window.
#include "LinkTaskUI.h"
#include "TorrentDetailWnd.h"
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"

// Fetches the description of a torrent from the service and lets the user create its task in a
// modal window, without needing a page object. The target folder is put into the node first, and
// that same node then takes the fetched details to the window. The request and the parsing of its
// reply are both left to OfflineRequests.
int LinkTaskUI::OpenTorrent(
    QWidget *parent, CFileNode *torrentFile, QString *error, QString targetId, QString targetName)
{
    CDirNode torrent;
    torrent.SetParentId(targetId);
    torrent.SetParentName(targetName);
    int code = 0;
    if (GetTorrentInfo(torrentFile, &torrent, error, &code)) {
        TorrentDetailWnd window(parent, &torrent);
        return window.exec() == QDialog::Accepted ? 1 : 0;
    }
    if (code == 10010 || code == 10007) {
        // The dialog needs the text, so *error is emptied only afterwards. Other codes fall
        // through to -1 with *error kept.
        CUpgrateVipDlg::Run(parent, QString(), *error, true, QString());
        error->clear();
        return 0;
    }
    return -1;
}

bool LinkTaskUI::GetTorrentInfo(CFileNode *torrentFile,
                                CDirNode *torrent,
                                QString *error,
                                int *code)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return OfflineRequests::FetchTorrentInfo(
        torrentFile->GetPickCode(), torrentFile->GetSha1(), login.userId, torrent, error, code);
}

bool LinkTaskUI::ParseTorrentInfo(QByteArray reply, CDirNode *torrent, QString *error, int *code)
{
    return OfflineRequests::ParseTorrentInfo(reply, torrent, error, code);
}
