// Gallery entries of sign-in and account: the account panel, the VIP badges
// and the QR-code panel in its states, the last against the fake service.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/QrcodeRequests.h"
#include "client/login/UserPanel.h"
#include "client/login/UserVipLevel.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/UserInfo.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/QrcodeForm.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

namespace {
// Places the account panel, the VIP badges and the QR-code panel on blank gallery panels, in
// states prepared through shared data. For the account the order is data first: the user goes into
// DataCenter before UserPanel is constructed. For the QR code it is the reverse: Init() runs
// first, then a status is stored and the event loop is kept turning until the panel has picked it
// up.
QWidget *Account(int mark, qint64 expire, const char *name)
{
    UserInfo user;
    user.userId = QStringLiteral("10001");
    user.userName = QString::fromUtf8(name);
    user.vipMark = mark;
    user.vipExpire = expire;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
    QWidget *panel = Gallery::Panel(274, 285);
    (new UserPanel(panel))->move(10, 10);
    return panel;
}

qint64 InAYear()
{
    // Counted from now, so the membership is still running whenever the gallery is built. The unit
    // is seconds: 365 * 86400 = 31536000, which fits an int before it is added to the qint64.
    return QDateTime::currentSecsSinceEpoch() + 365 * 86400;
}

QWidget *Badges()
{
    QWidget *panel = Gallery::Panel(180, 150);
    for (int level = 0; level <= 5; ++level) {
        auto *badge = new UserVipLevel(panel);
        badge->SetLevel(level);
        // Two columns 80 apart and three rows 40 apart: level 5 lands at x = 20 + 1 * 80 = 100, y
        // = 20 + 2 * 40 = 100.
        badge->move(20 + (level % 2) * 80, 20 + (level / 2) * 40);
    }
    return panel;
}

// Lets the panel's 500 ms timer mirror the stored status.
void Settle()
{
    QElapsedTimer timer;
    timer.start();
    // 700 ms leaves room for one full 500 ms tick. processEvents() returns early when nothing is
    // pending, so the loop, not the 50 ms limit, makes up the waiting time; a plain sleep would
    // keep the timer from firing.
    while (timer.elapsed() < 700)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

QWidget *QrPanel(int status, const char *message)
{
    GalleryService::Api();
    QWidget *panel = Gallery::Panel(250, 221);
    QrcodeForm form(panel);
    form.qrauto_login->SetChecked(true);
    form.widget_qrcode->Init(&form);
    // Status 0 stores nothing and skips the wait, leaving the panel as Init() set it up.
    if (status != 0) {
        QrcodeInfo info;
        // Starts from the current record, so only status and message differ when it is stored
        // again.
        DataCenter::GetInstance()->GetQrcodeInfo(&info);
        info.status = status;
        info.message = QString::fromUtf8(message);
        QrcodeRequests::Store(info);
        Settle();
    }
    return panel;
}

QWidget *QrOffline()
{
    // Set before the panel exists, so that its token request meets the 503. Times(1) limits the
    // fault to one request and keeps it from spreading to later entries.
    GalleryService::Api().Service().SetFault("GET",
                                             QString::fromLatin1(ServiceHosts::kQrCode),
                                             "/api/1.0/windows/1.0/token",
                                             FakeFault::WithStatus(503).Times(1));
    QWidget *panel = Gallery::Panel(250, 221);
    QrcodeForm form(panel);
    form.widget_qrcode->Init(&form);
    return panel;
}
} // namespace

VYN_GALLERY("account_panel_none", [] { return Account(0, 0, "云端用户"); });
VYN_GALLERY("account_panel_yearly", [] { return Account(1023, InAYear(), "年费会员小王"); });
VYN_GALLERY("account_panel_longterm",
            [] { return Account(0xFFFFF, InAYear(), "一个名字很长很长的长期会员"); });
VYN_GALLERY("vip_badges", Badges);
VYN_GALLERY("qrcode_waiting", [] { return QrPanel(0, ""); });
VYN_GALLERY("qrcode_scanned", [] { return QrPanel(1, "扫描成功，请在手机上确认"); });
VYN_GALLERY("qrcode_expired", [] { return QrPanel(-1, "二维码已过期"); });
VYN_GALLERY("qrcode_offline", QrOffline);
