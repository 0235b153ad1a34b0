// The main client's list records: the play list, the play request and the replies.
#include "CBottomBar.h"
#include "CFileUrlThread.h"
#include "CMusicData.h"
#include "Player.h"
#include "common/CompanionRecords.h"
#include "platform/widgets/BringToFront.h"
#include "player/CFileNode.h"

namespace music {

void Player::onReadyRead(QByteArray ba)
{
    // The channel hands on whole records with a user id, one at a time.
    PlayerListInfo record;
    if (PlayerListInfo::Decode(ba, &record))
        HandleRecord(record);
}

void Player::HandleRecord(const PlayerListInfo &record)
{
    CMusicData *hub = CMusicData::GetInstance();
    hub->SetLoginInfo({{QStringLiteral("cookie"), record.cookie}}, record.userId);
    hub->SetSwitches(record.settingsFlags);
    hub->SetVersion(record.clientVersion);
    if (record.IsExit()) {
        close();
        return;
    }
    player::CDirNode list;
    if (record.firstChunk == 1) {
        list.SetId(record.folderId);
    } else {
        hub->GetPlayList(&list);
        // A late chunk of another folder is answered but not taken.
        if (list.GetId() != record.folderId) {
            Reply(CMD_READ_COMPLETED, record.folderId, QString());
            return;
        }
    }
    list.AddEntries(record.entries);
    hub->SetPlayList(list);
    if (record.firstChunk == 1)
        StartPlayRequest(record);
    NotifyNewData();
    Reply(CMD_READ_COMPLETED, record.folderId, QString());
}

void Player::StartPlayRequest(const PlayerListInfo &record)
{
    m_openedId.clear();
    if (!m_urlThread)
        m_urlThread = new CFileUrlThread;
    // The worker of another folder is stopped before the new track is
    // current: it would otherwise ask for that track's address as it goes.
    m_urlThread->Start(record.folderId);
    CMusicData::GetInstance()->SetCurrentId(record.fileId);
    if (record.fileId != m_lastFileId) {
        OpenTrack(QString());
        m_bottomBar->UpdatePlayState();
    }
    m_lastFolderId = record.folderId;
    m_lastFileId = record.fileId;
    BringToFront(this);
}

void Player::NotifyNewData()
{
    const QString listId = CMusicData::GetInstance()->GetPlayListId();
    if (listId.isEmpty() || listId != m_lastFolderId)
        return;
    emit newData(m_lastFileId);
    m_bottomBar->UpdateLayout();
}

} // namespace music
