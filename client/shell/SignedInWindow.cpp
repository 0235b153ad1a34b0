/*
 * Shows the signed-in account and the number of uploads waiting, and takes messages forwarded by
 * later starts. The constructor builds the widgets first and then fills them. If the account view
 * is still incomplete, a timer repeats UpdateUser until it reports completion and then stops
 * itself. The upload line is not on that timer: it is refreshed at construction and after a
 * forwarded message.
 */
#include "SignedInWindow.h"

#include "client/core/CommandLine.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/login/UserVipLevel.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CLabelImage.h"
#include "common/WindowStyle.h"
#include "platform/BringToFront.h"

#include <QApplication>
#include <QLabel>
#include <QTimerEvent>

namespace {
constexpr int kRefreshMs = 1000;

QLabel *MakeLabel(QWidget *parent, const char *name, QRect geometry, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setStyleSheet(style);
    return label;
}
} // namespace

SignedInWindow::SignedInWindow(QWidget *parent)
    : BaseMainWindow(parent)
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("mainPanel"));
    setCentralWidget(central);
    SetBackgroundStyle(central);
    (new WindowStyle(this))->Attach(this);
    setWindowTitle(QStringLiteral("Vyn"));
    resize(960, 640);

    m_face = new CLabelImage(central);
    m_face->setObjectName(QStringLiteral("headpic"));
    m_face->setGeometry(60, 70, 72, 72);
    m_face->setScaledContents(true);
    m_name = MakeLabel(central, "name", {150, 74, 400, 28}, "color:#333333;font-size:14pt;");
    m_vip = new UserVipLevel(central);
    m_vip->setObjectName(QStringLiteral("vip"));
    m_vip->setGeometry(150, 108, 70, 18);
    m_id = MakeLabel(central, "id", {230, 108, 300, 18}, "color:#999999;");
    m_uploads = MakeLabel(central, "uploads", {60, 170, 840, 24}, "color:#555555;");
    LayoutTitleBar();

    // When the first fill is already complete no timer starts and the id stays 0, which Qt gives
    // to no running timer.
    if (UpdateUser())
        m_refreshTimerId = startTimer(kRefreshMs);
    UpdatePendingUploads();
}

bool SignedInWindow::UpdateUser()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    m_name->setText(user.userName);
    // The prefix is added only to a real id, so an empty record shows a blank line.
    m_id->setText(user.userId.isEmpty() ? QString() : QStringLiteral("Vyn号_") + user.userId);
    m_vip->SetLevel(GetVipLevel(user.vipMark, user.vipExpire));
    bool complete = false;
    m_face->setPixmap(GetHeadImage(user.userId, &complete));
    return !complete;
}

void SignedInWindow::UpdatePendingUploads()
{
    const int count = DataCenter::GetInstance()->GetUploadArgs()->size();
    m_uploads->setText(count == 0 ? QString()
                                  : QStringLiteral("%1 个文件或文件夹等待上传").arg(count));
}

void SignedInWindow::timerEvent(QTimerEvent *event)
{
    // Timers other than the refresh timer belong to the base class and must reach it.
    if (event->timerId() != m_refreshTimerId) {
        BaseMainWindow::timerEvent(event);
        return;
    }
    if (!UpdateUser()) {
        killTimer(m_refreshTimerId);
        m_refreshTimerId = 0;
    }
}

void SignedInWindow::onAppMsg(QString msg)
{
    // A true result means quit, so the window is neither updated nor raised.
    if (ApplyForwardedMessage(msg)) {
        QApplication::quit();
        return;
    }
    UpdatePendingUploads();
    BringToFront(this);
}
