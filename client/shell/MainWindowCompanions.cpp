// The main window's side of the companions: the hub does the work and sends
// the records; the window answers what needs it.
#include "CompanionHub.h"
#include "MainWindow.h"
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
    // The window's own signals; a viewer's upload goes to the files page
    // directly (SetPage).
    connect(m_companions, &CompanionHub::operateFiles, this, &MainWindow::operateFiles);
    connect(
        m_companions, &CompanionHub::processReadCompleted, this, &MainWindow::processReadCompleted);
    connect(m_companions, &CompanionHub::startservice, this, &MainWindow::startservice);
    connect(m_companions, &CompanionHub::logout, this, &MainWindow::logout);
    connect(m_companions, &CompanionHub::neterror, this, &MainWindow::neterror);
    connect(m_companions, &CompanionHub::vipChanged, this, &MainWindow::vipChanged);
    connect(m_companions, &CompanionHub::userFaceChanged, this, &MainWindow::userFaceChanged);
    connect(m_companions, &CompanionHub::activateRequested, this, [this] {
        BringToFront(this, FormerState());
    });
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

void MainWindow::SendExit()
{
    m_companions->SendExit();
}
