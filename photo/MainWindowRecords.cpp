// The main client's picture lists and the read-completed replies.
#include "CControlPanel.h"
#include "CFileThumbThread.h"
#include "MainWindow.h"
#include "PhotoDataCenter.h"
#include "common/CompanionRecords.h"
#include "platform/widgets/BringToFront.h"
#include "player/CFileNode.h"

#include <QDir>

namespace photo {

namespace {
constexpr qint64 kFullSizeLimit = 1048576;
} // namespace

void MainWindow::onReadyRead(QByteArray ba)
{
    // The channel hands on whole records with a user id, one at a time.
    PhotoListInfo record;
    if (PhotoListInfo::Decode(ba, &record))
        HandleRecord(record);
}

void MainWindow::HandleRecord(const PhotoListInfo &record)
{
    PhotoDataCenter *hub = PhotoDataCenter::GetInstance();
    LoginInfo login;
    login.headers.insert(QStringLiteral("cookie"), record.cookie);
    login.userId = record.userId;
    login.vipLevel = record.vipLevel;
    hub->SetLoginInfo(login);
    hub->SetSwitches(record.settingsFlags);
    hub->SetUserAgent(record.clientVersion);
    if (record.IsExit()) {
        close();
        return;
    }
    player::CDirNode folder;
    if (record.firstChunk != 0) {
        folder.SetId(record.folderId);
    } else {
        hub->GetDirNode(&folder);
        // A late chunk of another folder is answered but not taken.
        if (folder.GetId() != record.folderId) {
            Reply(CMD_READ_COMPLETED, record.folderId, QString());
            return;
        }
    }
    QList<PIC_ITEM> items;
    for (const PhotoFileInfo &entry : record.entries) {
        player::CFileNode node;
        node.SetId(entry.id);
        node.SetName(entry.name);
        node.SetPickCode(entry.pickCode);
        node.SetSha1(entry.sha1);
        node.SetSize(entry.size);
        node.SetType(1);
        folder.AddChild(&node);
        items.append({entry.id, entry.name, QString(), 0, entry.size <= kFullSizeLimit});
    }
    folder.SetTotalCount(folder.GetTotalCount() + int(record.entries.size()));
    hub->SetDirNode(folder);
    if (record.firstChunk == 1)
        StartList(record);
    {
        QMutexLocker lock(&m_listLock);
        m_picList.append(items);
    }
    if (m_fetcher)
        m_fetcher->ReloadList();
    Reply(CMD_READ_COMPLETED, record.folderId, QString());
}

void MainWindow::StartList(const PhotoListInfo &record)
{
    ClearCache();
    const QString root = PhotoDataCenter::GetInstance()->GetCachePath();
    // Without a cache folder nothing is fetched and nothing is looked up.
    m_thumbDir = root.isEmpty() ? QString() : root + QStringLiteral("/thumb/");
    m_originDir = root.isEmpty() ? QString() : root + QStringLiteral("/thumb_origin/");
    if (!root.isEmpty()) {
        QDir().mkpath(m_thumbDir);
        QDir().mkpath(m_originDir);
    }
    ShowLoading();
    m_panel->SetFileButtonsEnabled(false);
    SetTitle(record.first.name);
    m_picList.clear();
    m_curIndex = -1;
    StartFetcher(record.first.id,
                 record.first.name,
                 record.first.sha1,
                 record.first.pickCode,
                 record.first.size,
                 record.folderId);
    const Qt::WindowStates state = windowState();
    // A minimised window comes back as it was: normal, or still maximised.
    if (state & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
        setWindowState(state & ~Qt::WindowMinimized);
        show();
    } else {
        showNormal();
    }
    BringToFront(this);
}

} // namespace photo
