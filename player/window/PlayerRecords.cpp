// The main client's list records and every reply the player sends it.
#include "CFileUrlThread.h"
#include "Player.h"
#include "common/AppIds.h"
#include "common/AppealLink.h"
#include "common/Communication.h"
#include "common/CompanionPrograms.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "common/Logger.h"
#include "platform/widgets/BringToFront.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CTopBar.h"

#include <QProcess>

namespace player {

// A record that fails to decode is dropped here without a reply.
void Player::onReadyRead(QByteArray ba)
{
    // The channel hands on whole records with a user id, one at a time.
    PlayerListInfo record;
    if (PlayerListInfo::Decode(ba, &record))
        HandleRecord(record);
}

void Player::onConnected()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "connected...");
}

void Player::onDisconnected()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "disconnected!!!");
}

void Player::HandleRecord(const PlayerListInfo &record)
{
    // Login, settings flags and client version are stored before the record's kind is looked at,
    // so an exit or upload record refreshes them too.
    DataCenter *hub = DataCenter::GetInstance();
    hub->SetLoginInfo({{QStringLiteral("cookie"), record.cookie}}, record.userId);
    hub->SetSettingsFlags(record.settingsFlags);
    hub->SetClientVersion(record.clientVersion);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "------> coming a new connection : %s", record.fileId.toUtf8().constData());
    if (record.IsExit()) {
        close();
        return;
    }
    // The upload result travels in the file id field. It has to be caught before MergeListChunk,
    // which would take the text for a video's id and start a play request with it. Neither this
    // branch nor the exit above sends CMD_READ_COMPLETED.
    if (record.fileId.contains(QLatin1String(CompanionControl::kUploadSuccess))) {
        HandleUploadSuccess(record.fileId);
        return;
    }
    MergeListChunk(record);
    Reply(CMD_READ_COMPLETED, record.folderId, QString(), 0);
}

void Player::HandleUploadSuccess(const QString &text)
{
    // Success needs exactly two non-empty parts, the second being the local path: "x@/tmp/a.srt"
    // loads /tmp/a.srt, while "x@" yields one part and shows the failure tip.
    const QStringList parts = text.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        ShowTips(QStringLiteral("字幕文件上传失败"), false);
        return;
    }
    ShowTips(LoadSubtitles(parts.at(1)) ? QStringLiteral("字幕文件上传并加载成功")
                                        : QStringLiteral("字幕加载失败"),
             false);
}

// Builds the new play list in a local node and stores it back whole. A chunk with firstChunk 0
// extends the stored list if the folder ids match; any other value starts from an empty node, so
// it replaces what was held. With list A stored, a later chunk for A is appended and one for B
// changes nothing.
void Player::MergeListChunk(const PlayerListInfo &record)
{
    DataCenter *hub = DataCenter::GetInstance();
    CDirNode list;
    if (record.firstChunk == 0) {
        hub->GetPlayList(&list);
        // A late chunk of another list is answered but not merged.
        if (list.GetId() != record.folderId)
            return;
    } else {
        list.SetId(record.folderId);
    }
    list.AddEntries(record.entries);
    hub->SetPlayList(list);
    // Runs after SetPlayList, so the list is already stored when the play request starts. It also
    // sets m_currentFolderId and m_currentFileId, which the test and the signal below then read
    // with their new values.
    if (record.firstChunk == 1)
        StartPlayRequest(record);
    const QString listId = hub->GetPlayListId();
    if (!listId.isEmpty() && listId == m_currentFolderId) {
        emit newData(m_currentFileId);
        m_bottomBar->UpdatePlayState(false);
    }
}

void Player::StartPlayRequest(const PlayerListInfo &record)
{
    DataCenter *hub = DataCenter::GetInstance();
    m_handledFileId.clear();
    // Created on the first play request and reused by later ones.
    if (!m_urlThread)
        m_urlThread = new CFileUrlThread;
    m_topBar->ClearTitle();
    m_bottomBar->ResetTime();
    // Both ids are stored before Start, so whatever reads them from DataCenter once the thread
    // runs sees the new request and not the previous one.
    hub->SetFolderId(record.folderId);
    hub->SetCurrentFileId(record.fileId);
    m_urlThread->Start(record.folderId);
    // Must come before m_currentFileId is overwritten below, or the two ids would always be equal
    // and the play state would not be reset for a new video.
    if (record.fileId != m_currentFileId)
        m_bottomBar->UpdatePlayState(false);
    m_currentFolderId = record.folderId;
    m_currentFileId = record.fileId;
    BringToFront(this);
}

// Fills in the sender id and writes the encoded record to the channel. What textA, textB and count
// mean depends on the command: a download puts the folder id in textA and the file id in textB, an
// address goes in textB. Callers get no sign of whether anything was written.
void Player::Reply(int command, const QString &textA, const QString &textB, int count)
{
    SubAppInfo reply;
    reply.command = command;
    reply.textA = textA;
    reply.textB = textB;
    reply.taskCount = count;
    reply.senderId = QString::fromLatin1(AppIds::kPlayer);
    // A path or an address too long for its field is not sent rather than cut.
    const QByteArray bytes = reply.Encode();
    if (!bytes.isEmpty())
        m_channel->Write(bytes);
}

bool Player::IsMainAppRunning() const
{
    // The one lock path every program of the system agrees on.
    if (IsAppRunning(QLatin1String(kMainProgramName), QLatin1String(AppIds::kMain)))
        return true;
    Logger::GetInstance()->Write(LOG_INFO, "Vyn is not runing!");
    return false;
}

// Checks the lock first, so a running main program is not started again. A failed start is only
// logged and nothing is returned, so the callers write their reply in either case.
void Player::StartMainIfNeeded()
{
    if (!IsMainAppRunning()) {
        // Detached and by its absolute path: the GUI thread never waits for it.
        QProcess process;
        if (!StartMainApp(process))
            Logger::GetInstance()->Write(LOG_DEBUG, "boot Player failed!");
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "Vyn is exist!");
}

void Player::SendActivate()
{
    StartMainIfNeeded();
    Reply(CMD_ACTIVATE, QStringLiteral("0"), QString(), 0);
    Logger::GetInstance()->Write(LOG_DEBUG, "send activate data to Vyn");
}

void Player::SendDownload(const QString &fileId)
{
    StartMainIfNeeded();
    Reply(CMD_DOWNLOAD, DataCenter::GetInstance()->GetFolderId(), fileId, 1);
    Logger::GetInstance()->Write(LOG_DEBUG, "send download data to Vyn");
}

void Player::SendSelectSubtitle()
{
    StartMainIfNeeded();
    Reply(CMD_SELECT_SUBTITLE, DataCenter::GetInstance()->GetFolderId(), QString(), 1);
    Logger::GetInstance()->Write(LOG_DEBUG, "send upload data to Vyn");
}

// Finds the folder that holds the current video, since the upload command names its target by
// parent id. DataCenter is asked first; the request through Requester is made only if that gives
// nothing and a current file id exists.
void Player::SendUploadSubtitle(const QString &path)
{
    DataCenter *hub = DataCenter::GetInstance();
    const QString fileId = hub->GetCurrentFileId();
    QString parentId;
    hub->GetParentId(fileId, &parentId);
    if (parentId.isEmpty() && !fileId.isEmpty()) {
        CFileNode node;
        node.SetId(fileId);
        node.SetType(1);
        // Only a result above zero counts as an answer; otherwise parentId stays empty and the
        // upload is given up below.
        if (Requester::GetInstance()->GetDetailInfor(&node) > 0)
            parentId = node.GetParentId();
    }
    // Tested before StartMainIfNeeded, so the main program is not started for an upload that has
    // no target folder.
    if (parentId.isEmpty()) {
        Logger::GetInstance()->Write(LOG_DEBUG, "pid is empty!!!");
        return;
    }
    StartMainIfNeeded();
    Reply(CMD_UPLOAD_FILES, parentId, path, 1);
    Logger::GetInstance()->Write(LOG_DEBUG, "send upload data to Vyn");
}

// Unlike the download and subtitle commands, this one does not start the main program first.
void Player::SendOpenUrl(const QString &address)
{
    Reply(CMD_OPEN_URL, QStringLiteral("player"), address, 0);
}

void Player::OpenAppealPage(const QString &link)
{
    SendOpenUrl(PreviewAppealUrl(link));
}

void Player::RelayAccountNotices()
{
    DataCenter *hub = DataCenter::GetInstance();
    bool abnormal = false;
    QString abnormalText;
    hub->GetUserAbnormal(&abnormal, &abnormalText);
    if (abnormal) {
        // The notice is cleared before it is passed on, so a later call does not relay the same
        // one again. The logout below works the same way, and if both are set one call sends both
        // replies, the abnormal notice first.
        hub->SetUserAbnormal(false, QString());
        Reply(CMD_USER_ABNORMAL, QStringLiteral("player"), abnormalText, 0);
        CloseSoon();
    }
    bool logout = false;
    QString logoutText;
    hub->GetLogout(&logout, &logoutText);
    if (logout) {
        hub->SetLogout(false, QString());
        Reply(CMD_LOGOUT, QStringLiteral("player"), logoutText, 0);
        CloseSoon();
    }
}

} // namespace player
