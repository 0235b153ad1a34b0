// Changes of the signed-in account that the message client reports or the
// account record shows: the VIP level and the head image.
#include "CTopCtrlBar.h"
#include "DownloadRestart.h"
#include "MainWindow.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
const QString kUserInfoThread = QStringLiteral("userinfo");
} // namespace

void MainWindow::ChangeSpeed()
{
    Infor trace(LOG_INFO, "MainWindow::ChangeSpeed");
    DownloadRestart::Run();
}

void MainWindow::onVipChanged(int vip, qlonglong expire)
{
    Q_UNUSED(vip)
    Q_UNUSED(expire)
    Infor trace(LOG_INFO, "MainWindow::onVipChanged");
    // The empty record keeps the user key; the thread fetches the rest again.
    DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true);
    m_topBar->RefreshUser();
    ThreadManager *threads = ThreadManager::GetInstance();
    threads->StopThread(THREAD_TYPE_USERINFO, kUserInfoThread);
    threads->StartThread(THREAD_TYPE_USERINFO, kUserInfoThread);
}

void MainWindow::onUserFaceChanged(QString face)
{
    m_topBar->SetUserFace(face);
}
