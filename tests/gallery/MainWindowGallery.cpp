// Gallery entries of the main window: the window after sign-in (also on a
// 1024x768 screen), the account menu, the more-tools popup and the
// forced-logout notice.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/DataCenter.h"
#include "client/records/UserInfo.h"
#include "client/shell/AccountNotices.h"
#include "client/shell/CLeftCtrlBar.h"
#include "client/shell/CTopCtrlBar.h"
#include "client/shell/MainWindow.h"
#include "client/shell/ShutdownTipDlg.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/NavigatorWidget.h"
#include "common/widgets/MyMessageBox.h"

#include <QDateTime>
#include <QMenu>

namespace {
void SampleUser()
{
    UserInfo user;
    user.userId = QStringLiteral("10001");
    user.userName = QStringLiteral("云端小站");
    user.vipMark = 1;
    user.vipExpire = QDateTime::currentSecsSinceEpoch() + 365 * 86400;
    user.mobile = QStringLiteral("13800000001");
    user.spaceUsed = QStringLiteral("36.88GB");
    user.spaceTotal = QStringLiteral("2.19TB");
    user.spaceUsedRatio = 0.0164;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}

// The gallery deletes its windows; this one must not end the gallery.
void KeepProcess()
{
    MainWindow::Environment().terminate = [] {
    };
    MainWindow::Environment().availableGeometry = [] {
        return QRect(0, 0, 1600, 1000);
    };
}
} // namespace

VYN_GALLERY("main_window", [] {
    GalleryService::Api();
    KeepProcess();
    SampleUser();
    auto *window = new MainWindow;
    window->LeftBar()->SetTransferCount(120);
    return window;
});

VYN_GALLERY("main_account_menu", [] {
    SampleUser();
    QMenu *menu = CTopCtrlBar::BuildAccountMenu(nullptr);
    menu->adjustSize();
    return menu;
});

VYN_GALLERY("main_more_tools", [] { return MainWindow::BuildMoreToolsMenu(nullptr); });

VYN_GALLERY("main_forced_logout",
            [] { return MainWindow::BuildForcedLogoutNotice(nullptr, QString()); });

VYN_GALLERY("main_net_error", [] { return AccountNotices::BuildNetErrorBox(nullptr); });

VYN_GALLERY("main_password_age", [] { return AccountNotices::BuildPasswordAgeTip(nullptr); });

namespace {
// The countdown after that many seconds, stopped there.
QWidget *ShutdownCountdown(int secondsGone)
{
    ShutdownTipDlg::SetTickMsForTest(24 * 3600 * 1000);
    auto *dialog = new ShutdownTipDlg(nullptr);
    ShutdownTipDlg::SetTickMsForTest(0);
    for (int i = 0; i < secondsGone; ++i)
        dialog->handleTimeout();
    return dialog;
}
} // namespace

VYN_GALLERY("shutdown_countdown_30", [] { return ShutdownCountdown(0); });

VYN_GALLERY("shutdown_countdown_12", [] { return ShutdownCountdown(18); });

// On the transfer page its section reads as the current one in the left bar.
VYN_GALLERY("main_window_transfers", [] {
    GalleryService::Api();
    KeepProcess();
    SampleUser();
    auto *window = new MainWindow;
    window->Navigator()->SelectIndex(MainWindow::TransferEntry);
    return window;
});

namespace {
// The window on a 1024x768 screen, maximised: the whole screen.
MainWindow *OnSmallScreen()
{
    GalleryService::Api();
    KeepProcess();
    MainWindow::Environment().availableGeometry = [] {
        return QRect(0, 0, 1024, 768);
    };
    SampleUser();
    auto *window = new MainWindow;
    window->resize(1024, 768);
    return window;
}
} // namespace

VYN_GALLERY("main_window_1024x768", [] { return OnSmallScreen(); });

VYN_GALLERY("main_window_receive_1024x768", [] {
    MainWindow *window = OnSmallScreen();
    window->Navigator()->SelectIndex(MainWindow::TransferEntry);
    window->Transfers()->ShowReceivePage();
    return window;
});
