// The main window's side of the companion channels: connecting and sending,
// the control records, and the requests the viewers send back.
#include "CompanionChannel.h"
#include "MainWindow.h"
#include "client/api/CompanionLists.h"
#include "client/api/Requester.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/widgets/BringToFront.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

namespace {
constexpr int kExitWriteWaitMs = 3000;
} // namespace

void MainWindow::InitCompanionChannels()
{
    m_supportChannel = new CompanionChannel(AppIds::kSupport, 0, this);
    m_supportRetryTimer = 0;
    m_playerChannel = new CompanionChannel(AppIds::kPlayer, SubAppInfo::kSize, this);
    m_photoChannel = new CompanionChannel(AppIds::kPhoto, SubAppInfo::kSize, this);
    m_docViewerChannel = new CompanionChannel(AppIds::kDocViewer, SubAppInfo::kSize, this);
    m_musicChannel = new CompanionChannel(AppIds::kMusic, SubAppInfo::kSize, this);
    for (CompanionChannel *channel :
         {m_supportChannel, m_playerChannel, m_photoChannel, m_docViewerChannel, m_musicChannel}) {
        connect(channel, &CompanionChannel::readyRead, this, &MainWindow::onReadyRead);
        connect(channel,
                &CompanionChannel::socketDisconnected,
                this,
                &MainWindow::onSocketDisconnected);
    }
    connect(this, &MainWindow::processReadCompleted, this, &MainWindow::onProcessReadCompleted);
    m_companionCheckTimer = startTimer(Environment().companionCheckMs);
}

bool MainWindow::SendToSubApp(CompanionChannel *channel, QByteArray data)
{
    if (!channel)
        return false;
    return channel->SendWithRetry(data);
}

void MainWindow::CheckCompanionChannels()
{
    for (CompanionChannel *channel :
         {m_playerChannel, m_photoChannel, m_docViewerChannel, m_musicChannel}) {
        if (!channel->isConnected() && channel->Pending() == 0) {
            channel->Close();
            channel->ConnectServer();
        }
    }
}

void MainWindow::onSendDataToPlayer(bool isPlayer, QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 isPlayer ? "send data to player" : "send data to music");
    SendToSubApp(isPlayer ? m_playerChannel : m_musicChannel, ba);
}

void MainWindow::onSendDataToPhotoViewer(QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to photoviewer");
    SendToSubApp(m_photoChannel, ba);
}

void MainWindow::onSendDataToDocViewer(QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to docviewer");
    SendToSubApp(m_docViewerChannel, ba);
}

int MainWindow::StartDocViewer(
    QString fileId, QString name, QString pickCode, QString url, QString extra)
{
    return Requester::GetInstance()->StartDocViewer(fileId, name, pickCode, url, extra);
}

void MainWindow::onReadyRead(QByteArray ba, QString appId)
{
    Infor trace(LOG_DEBUG, "MainWindow::onReadyRead");
    if (appId == QLatin1String(AppIds::kSupport))
        HandleServieData(ba);
    else
        SubAppToMain(ba, appId);
}

void MainWindow::onSocketDisconnected()
{
    emit startservice();
}

void MainWindow::onProcessReadCompleted(QString appid, QString parent)
{
    Requester::GetInstance()->OnReadCompleted(appid, parent);
}

void MainWindow::SendExit()
{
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
        if (channel && channel->isConnected())
            SendToSubApp(channel, record);
    }
    if (m_supportChannel && m_supportChannel->isConnected()) {
        m_supportChannel->sendMessage(QJsonDocument(QJsonObject{{QStringLiteral("exit"), true}})
                                          .toJson(QJsonDocument::Compact));
    }
    // The process ends right after: what was written must have left.
    for (CompanionChannel *channel :
         {m_playerChannel, m_musicChannel, m_photoChannel, m_docViewerChannel, m_supportChannel}) {
        if (channel)
            channel->FlushWritten(kExitWriteWaitMs);
    }
}

void MainWindow::SendExitAppeal(QString pickCode)
{
    if (!m_docViewerChannel || !m_docViewerChannel->isConnected())
        return;
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    DocViewerInfo record;
    record.userId = login.userId;
    record.fileId = QLatin1String(CompanionControl::kExitAppeal);
    record.pickCode = pickCode;
    SendToSubApp(m_docViewerChannel, record.Encode());
}

void MainWindow::SendUploadSuccess(QString fileId)
{
    if (!m_playerChannel || !m_playerChannel->isConnected())
        return;
    const CompanionLogin login = CompanionLogin::Current();
    PlayerListInfo record;
    record.settingsFlags = login.settingsFlags;
    record.userId = login.userId;
    record.cookie = login.cookie;
    record.fileId = QLatin1String(CompanionControl::kUploadSuccess) + QLatin1Char('@') + fileId;
    Logger::GetInstance()->Write(LOG_DEBUG, "send data to player");
    SendToSubApp(m_playerChannel, record.Encode());
}

void MainWindow::BringForward()
{
    BringToFront(this);
}

void MainWindow::SubAppToMain(QByteArray ba, QString sender)
{
    SubAppInfo record;
    if (!SubAppInfo::Decode(ba, &record))
        return;
    // Trust rests on the channel the record came on, not on what it says.
    const bool fromDocViewer = sender == QLatin1String(AppIds::kDocViewer);
    switch (record.command) {
    case CMD_DOWNLOAD:
        if (fromDocViewer)
            AddSubAppTasks(&record, true);
        else
            emit operateFiles(1, record.textA, record.textB);
        break;
    case CMD_REMOVE:
        emit operateFiles(2, record.textA, record.textB);
        break;
    case CMD_ACTIVATE:
        BringForward();
        break;
    case CMD_READ_COMPLETED:
        emit processReadCompleted(sender, record.textA);
        break;
    case CMD_USER_ABNORMAL:
        DataCenter::GetInstance()->SetAbnormalInfo(true, record.textB);
        break;
    case CMD_LOGOUT: {
        LogoutInfo logout;
        DataCenter::GetInstance()->GetLogoutInfo(&logout);
        if (!logout.logout)
            DataCenter::GetInstance()->SetLogoutInfo(true, record.textB);
        break;
    }
    case CMD_UPLOAD_FILES:
        if (!record.textB.isEmpty() && !record.textA.isEmpty()) {
            emit selectedPath({record.textB}, record.textA, false);
            WatchCompanionUpload(record.textB, record.textA);
        } else {
            m_companionUploadPath = record.textB;
            m_companionUploadFolder = record.textA;
        }
        break;
    case CMD_SELECT_SUBTITLE:
        if (FileSystemUI *files = FilesPageWidget()) {
            m_companionUploadFolder = record.textA;
            if (!record.textA.isEmpty())
                files->OpenDir(record.textA);
            files->SelectSubtitles(record.textA);
        }
        break;
    case CMD_PLAY:
        if (fromDocViewer)
            PlayByPickCode(&record);
        break;
    case CMD_UPLOAD_TO_FOLDER:
        if (fromDocViewer) {
            BringForward();
            UploadToFolder(record.textB);
        }
        break;
    case CMD_DOWNLOAD_URL:
        if (fromDocViewer)
            AddSubAppTasks(&record, false);
        break;
    case CMD_OPEN_URL:
        if (!record.textB.isEmpty())
            OpenUrl(record.textB, QString());
        break;
    default:
        break;
    }
}

void MainWindow::UploadToFolder(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonValue cid = document.object().value(QStringLiteral("cid"));
    const QString folder = cid.isString() ? cid.toString() : QStringLiteral("0");
    emit selectedPath(QStringList(), folder, true);
}
