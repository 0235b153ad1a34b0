/*
 * Sends records to the viewers, takes leave of all companions at exit and polls the task list
 * until a watched upload ends. The five channels are set up alike: whole messages arrive in
 * onReadyRead and drops in onSocketDisconnected. A single timerEvent serves the channel check, the
 * message client's retry and the upload watch, where a timer id of 0 means that the retry or the
 * watch is not running. SendExit sets m_supportEnded, which the start and retry steps test before
 * they act.
 */
#include "CompanionHub.h"

#include "CompanionChannel.h"
#include "CompanionLists.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferFileInfo.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

namespace {
constexpr int kExitWriteWaitMs = 3000;
// Both values are compared with TransferFileInfo::status in MatchCompanionUpload; with any other
// status the watch goes on.
constexpr int kTaskFinished = 8;
constexpr int kTaskStopped = 2;
} // namespace

CompanionHub::CompanionHub(const Timing &timing, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
{
    InitChannels();
    connect(this, &CompanionHub::processReadCompleted, this, &CompanionHub::onProcessReadCompleted);
    m_companionCheckTimer = startTimer(m_timing.companionCheckMs);
    // Done last, so that whoever reaches the hub as the installed sender finds its channels in
    // place.
    SetInstance(this);
}

CompanionHub::~CompanionHub()
{
    Uninstall(this);
}

void CompanionHub::InitChannels()
{
    m_supportChannel = new CompanionChannel(AppIds::kSupport, 0, this);
    // The size describes what the viewers send back. Records going to them have types of their
    // own, such as PlayerListInfo, and are written as encoded, whatever their length.
    m_playerChannel = new CompanionChannel(AppIds::kPlayer, SubAppInfo::kSize, this);
    m_photoChannel = new CompanionChannel(AppIds::kPhoto, SubAppInfo::kSize, this);
    m_docViewerChannel = new CompanionChannel(AppIds::kDocViewer, SubAppInfo::kSize, this);
    m_musicChannel = new CompanionChannel(AppIds::kMusic, SubAppInfo::kSize, this);
    for (CompanionChannel *channel :
         {m_supportChannel, m_playerChannel, m_photoChannel, m_docViewerChannel, m_musicChannel}) {
        connect(channel, &CompanionChannel::readyRead, this, &CompanionHub::onReadyRead);
        connect(channel,
                &CompanionChannel::socketDisconnected,
                this,
                &CompanionHub::onSocketDisconnected);
    }
}

void CompanionHub::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_companionCheckTimer)
        CheckCompanionChannels();
    else if (id == m_companionUploadTimer)
        CompanionUploadTick();
    else if (id == m_supportRetryTimer && ConnectSupport())
        StopSupportRetry();
}

void CompanionHub::onSocketDisconnected()
{
    // A viewer's drop raises this as well as the message client's; the hub's own answer,
    // onStartService, is connected in StartSupport.
    emit startservice();
}

void CompanionHub::onProcessReadCompleted(QString appid, QString parent)
{
    Requester::GetInstance()->OnReadCompleted(appid, parent);
}

bool CompanionHub::SendToSubApp(CompanionChannel *channel, QByteArray data)
{
    if (!channel)
        return false;
    return channel->SendWithRetry(data);
}

void CompanionHub::CheckCompanionChannels()
{
    // The message client's channel is left out because its reconnect goes together with starting
    // the program, in ConnectSupport.
    for (CompanionChannel *channel :
         {m_playerChannel, m_photoChannel, m_docViewerChannel, m_musicChannel}) {
        // A channel with queued sends is already retrying on its own timer, and Close() would
        // throw that queue away.
        if (!channel->isConnected() && channel->Pending() == 0) {
            channel->Close();
            channel->ConnectServer();
        }
    }
}

void CompanionHub::SendToPlayer(bool isPlayer, QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 isPlayer ? "send data to player" : "send data to music");
    SendToSubApp(isPlayer ? m_playerChannel : m_musicChannel, ba);
}

void CompanionHub::SendToPhotoViewer(QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to photoviewer");
    SendToSubApp(m_photoChannel, ba);
}

void CompanionHub::SendToDocViewer(QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to docviewer");
    SendToSubApp(m_docViewerChannel, ba);
}

void CompanionHub::SendExit()
{
    // A message client started from here on would get neither its first
    // message nor an exit, and outlive the program.
    const bool first = !m_supportEnded;
    m_supportEnded = true;
    StopSupportRetry();
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const QByteArray player = PlayerListInfo::Exit(login.userId).Encode();
    const QByteArray photo = PhotoListInfo::Exit(login.userId).Encode();
    const QByteArray doc = DocViewerInfo::Exit(login.userId).Encode();
    const QList<QPair<CompanionChannel *, QByteArray>> exits = {{m_playerChannel, player},
                                                                {m_musicChannel, player},
                                                                {m_photoChannel, photo},
                                                                {m_docViewerChannel, doc}};
    for (const auto &[channel, record] : exits) {
        // For a viewer that is not connected the record would only be queued, and the process ends
        // before a retry could deliver it.
        if (channel->isConnected())
            SendToSubApp(channel, record);
    }
    // The wait for a message client that is still starting is made on the first call alone, so a
    // repeated exit does not block for up to 3 seconds again.
    if (m_supportChannel->isConnected() || (first && AwaitSupport(kExitWriteWaitMs))) {
        m_supportChannel->sendMessage(QJsonDocument(QJsonObject{{QStringLiteral("exit"), true}})
                                          .toJson(QJsonDocument::Compact));
    }
    // The process ends right after: what was written must have left.
    for (CompanionChannel *channel :
         {m_playerChannel, m_musicChannel, m_photoChannel, m_docViewerChannel, m_supportChannel})
        channel->FlushWritten(kExitWriteWaitMs);
}

void CompanionHub::SendExitAppeal(QString pickCode)
{
    // Without a connected viewer the notice is dropped, not queued.
    if (!m_docViewerChannel->isConnected())
        return;
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    DocViewerInfo record;
    record.userId = login.userId;
    // The control word takes the place of a file id; the file itself is named by pickCode.
    record.fileId = QLatin1String(CompanionControl::kExitAppeal);
    record.pickCode = pickCode;
    SendToSubApp(m_docViewerChannel, record.Encode());
}

void CompanionHub::SendUploadSuccess(QString fileId)
{
    if (!m_playerChannel->isConnected())
        return;
    const CompanionLogin login = CompanionLogin::Current();
    PlayerListInfo record;
    record.settingsFlags = login.settingsFlags;
    record.userId = login.userId;
    record.cookie = login.cookie;
    // Control word and result share one field: a result of "AB12___srt" is sent as the control
    // word followed by "@AB12___srt", and an empty result leaves nothing after the "@".
    record.fileId = QLatin1String(CompanionControl::kUploadSuccess) + QLatin1Char('@') + fileId;
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to player");
    SendToSubApp(m_playerChannel, record.Encode());
}

void CompanionHub::WatchCompanionUpload(const QString &path, const QString &folderId)
{
    // There is one watch at a time: a new request replaces the path and folder of the old one and
    // restarts the interval.
    if (m_companionUploadTimer != 0)
        killTimer(m_companionUploadTimer);
    m_companionUploadPath = path;
    m_companionUploadFolder = folderId;
    m_companionUploadTimer = startTimer(m_timing.companionUploadMs, Qt::CoarseTimer);
}

void CompanionHub::CompanionUploadTick()
{
    QString result;
    // False covers both an upload still under way and a task not in the list, so the timer simply
    // asks again.
    if (!CheckCompanionUpload(&result))
        return;
    // The step can also be called directly, without a running timer.
    if (m_companionUploadTimer != 0)
        killTimer(m_companionUploadTimer);
    m_companionUploadTimer = 0;
    // MatchCompanionUpload takes only ids that contain "pdf", so the empty id set here matches no
    // task until another one is stored.
    DataCenter::GetInstance()->SetOpenAfterDownload(QString());
    Logger::GetInstance()->Write(LOG_INFO, "companion upload ended: %s", qPrintable(result));
    // An empty result is a stopped upload: the player reports the failure.
    SendUploadSuccess(result);
}

bool CompanionHub::CheckCompanionUpload(QString *result)
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(true, &tasks);
    return MatchCompanionUpload(tasks,
                                DataCenter::GetInstance()->GetOpenAfterDownload(),
                                m_companionUploadPath,
                                m_companionUploadFolder,
                                result);
}

// Returns true once the upload has ended, with *result empty for a stopped one and the hash for a
// finished one. When it returns false, *result is left as it was.
bool CompanionHub::MatchCompanionUpload(const QList<TransferFileInfo> &tasks,
                                        const QString &taskId,
                                        const QString &path,
                                        const QString &folderId,
                                        QString *result)
{
    // Points into the caller's list, which must stay unchanged until the function returns.
    const TransferFileInfo *match = nullptr;
    for (const TransferFileInfo &task : tasks) {
        if (!task.taskid.contains(QLatin1String("pdf")))
            continue;
        Logger::GetInstance()->Write(LOG_INFO,
                                     "%s %s  -- %s %s",
                                     qPrintable(folderId),
                                     qPrintable(path),
                                     qPrintable(task.targetid),
                                     qPrintable(task.fileid));
        // Task id, path and target folder must all agree, so another upload of the same file into
        // a different folder is not taken for this one.
        if (task.taskid == taskId && task.fileid == path && task.targetid == folderId) {
            match = &task;
            break;
        }
    }
    if (!match) {
        Logger::GetInstance()->Write(LOG_INFO, "can't find this subtitle!!!");
        return false;
    }
    if (match->status == kTaskStopped) {
        result->clear();
        return true;
    }
    if (match->status != kTaskFinished)
        return false;
    *result = match->sha1;
    // A subtitle's type is added to the hash without its dot and in the spelling of this list:
    // sha1 "AB12" with the name "Movie.ASS" gives "AB12___ass". Other names leave the bare hash.
    for (const char *ending : {".srt", ".ass", ".saa"}) {
        if (match->name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
            *result += QStringLiteral("___") + QLatin1String(ending + 1);
            break;
        }
    }
    return true;
}
