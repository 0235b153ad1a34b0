// The main window's side of the companions: the hub does the work, the
// window answers what needs it and keeps its own names for the hub's calls.
#include "CompanionHub.h"
#include "MainWindow.h"
#include "client/api/Requester.h"
#include "client/browser/FileSystemUI.h"
#include "platform/widgets/BringToFront.h"

void MainWindow::InitCompanionChannels()
{
    const MainWindowEnvironment &env = Environment();
    CompanionHub::Timing timing;
    timing.companionCheckMs = env.companionCheckMs;
    timing.supportRetryMs = env.supportRetryMs;
    timing.supportFirstMessageMs = env.supportFirstMessageMs;
    timing.companionUploadMs = env.companionUploadMs;
    m_companions = new CompanionHub(timing, this);
    connect(m_companions, &CompanionHub::operateFiles, this, &MainWindow::operateFiles);
    connect(m_companions, &CompanionHub::selectedPath, this, &MainWindow::selectedPath);
    connect(
        m_companions, &CompanionHub::processReadCompleted, this, &MainWindow::processReadCompleted);
    connect(m_companions, &CompanionHub::logout, this, &MainWindow::logout);
    connect(m_companions, &CompanionHub::neterror, this, &MainWindow::neterror);
    connect(m_companions, &CompanionHub::vipChanged, this, &MainWindow::vipChanged);
    connect(m_companions, &CompanionHub::userFaceChanged, this, &MainWindow::userFaceChanged);
    connect(m_companions, &CompanionHub::startservice, this, &MainWindow::startservice);
    connect(m_companions, &CompanionHub::activateRequested, this, [this] { BringToFront(this); });
    connect(m_companions, &CompanionHub::subtitlesRequested, this, &MainWindow::SelectSubtitles);
    connect(m_companions, &CompanionHub::notice, this, &MainWindow::ShowNotifyMessage);
}

void MainWindow::InitSupport()
{
    if (Environment().startSupport)
        m_companions->StartSupport();
}

// The folder becomes the watched upload's folder only while there is a files
// page to pick the subtitles in.
void MainWindow::SelectSubtitles(QString folderId)
{
    FileSystemUI *files = FilesPageWidget();
    if (!files)
        return;
    m_companions->SetUploadFolder(folderId);
    if (!folderId.isEmpty())
        files->OpenDir(folderId);
    files->SelectSubtitles(folderId);
}

bool MainWindow::SendToSubApp(CompanionChannel *channel, QByteArray data)
{
    return m_companions->SendToSubApp(channel, data);
}

void MainWindow::onSendDataToPlayer(bool isPlayer, QByteArray ba)
{
    m_companions->SendToPlayer(isPlayer, ba);
}

void MainWindow::onSendDataToPhotoViewer(QByteArray ba)
{
    m_companions->SendToPhotoViewer(ba);
}

void MainWindow::onSendDataToDocViewer(QByteArray ba)
{
    m_companions->SendToDocViewer(ba);
}

int MainWindow::StartDocViewer(
    QString fileId, QString name, QString pickCode, QString url, QString extra)
{
    return Requester::GetInstance()->StartDocViewer(fileId, name, pickCode, url, extra);
}

void MainWindow::SendExit()
{
    m_companions->SendExit();
}

void MainWindow::SendExitAppeal(QString pickCode)
{
    m_companions->SendExitAppeal(pickCode);
}

void MainWindow::SendUploadSuccess(QString fileId)
{
    m_companions->SendUploadSuccess(fileId);
}

void MainWindow::onReadyRead(QByteArray ba, QString appId)
{
    m_companions->onReadyRead(ba, appId);
}

void MainWindow::SubAppToMain(QByteArray ba, QString sender)
{
    m_companions->SubAppToMain(ba, sender);
}

void MainWindow::AddSubAppTasks(SubAppInfo *record, bool byPickCode)
{
    m_companions->AddSubAppTasks(record, byPickCode);
}

void MainWindow::PlayByPickCode(SubAppInfo *record)
{
    m_companions->PlayByPickCode(record);
}

void MainWindow::onSocketDisconnected()
{
    m_companions->onSocketDisconnected();
}

void MainWindow::onProcessReadCompleted(QString appid, QString parent)
{
    m_companions->onProcessReadCompleted(appid, parent);
}

void MainWindow::onStartService()
{
    m_companions->onStartService();
}

void MainWindow::onSendDataToServer()
{
    m_companions->onSendDataToServer();
}

void MainWindow::HandleServieData(QByteArray ba)
{
    m_companions->HandleServieData(ba);
}

bool MainWindow::CheckCompanionUpload(QString *result)
{
    return m_companions->CheckCompanionUpload(result);
}
