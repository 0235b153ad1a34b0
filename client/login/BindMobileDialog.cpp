/*
 * Shows the account record in a fixed-size dialog and leads on to the phone binding. The
 * constructor places the widgets, then fills them from DataCenter. While the record or the face
 * image is incomplete, a one-second timer repeats the fill and stops itself once nothing is
 * missing. The bind button runs BindMobileDetailDialog modally, and its acceptance becomes this
 * dialog's own.
 */
#include "BindMobileDialog.h"

#include "BindMobileDetailDialog.h"
#include "UserVipLevel.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/HeadImage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

namespace {
constexpr int kFormWidth = 350;
constexpr int kFormHeight = 313;
constexpr int kRefreshMs = 1000;
const QString kButtonStyle = QStringLiteral(
    "QPushButton{border-radius:5px;padding:2px;border:none;text-align:center;"
    "background-color:#2777f8;color:#ffffff;}QPushButton:hover{background-color:#2666e3;}");
} // namespace

BindMobileDialog::BindMobileDialog(QWidget *parent, QString password)
    : CBaseDialog(parent)
    , m_password(password)
{
    SetTitle(QStringLiteral("账号信息"));
    BuildForm();
    m_modifyPassword->hide();
    // The bind button takes the place of the hidden password button, so the form shrinks by one
    // button and its gap: 313 - 32 - 20 = 261.
    m_bindMobile->move(30, 190);
    setFixedSize(kFormWidth, kFormHeight - m_bindMobile->height() - 20);
    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() + 1);
    // Must come before the first UpdateUser, which measures the name with this font.
    m_name->setFont(larger);
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // With an empty name UpdateUser is not called here; the first fill then comes with the first
    // timer tick.
    if (user.userName.isEmpty() || UpdateUser())
        m_refreshTimerId = startTimer(kRefreshMs);
    // Connects on_bindmobile_clicked through the object name "bindmobile", so it has to follow
    // BuildForm, and slot and name must change together.
    QMetaObject::connectSlotsByName(this);
    LayoutTitleBar();
}

void BindMobileDialog::BuildForm()
{
    m_modifyPassword = MakeFormChild<QPushButton>(this, "modifypwd", {30, 190, 291, 32});
    m_modifyPassword->setText(QStringLiteral("修改登录密码"));
    m_name = MakeFormChild<QLabel>(this, "name", {110, 68, 141, 20});
    m_name->setText(QStringLiteral("name"));
    m_headPicture = MakeFormChild<CLabelImage>(this, "headpic", {30, 68, 72, 72});
    m_headPicture->setScaledContents(true);
    m_vip = MakeFormChild<UserVipLevel>(this, "vip", {250, 68, 70, 18});
    m_id = MakeFormChild<QLabel>(this, "id", {110, 90, 211, 17});
    m_id->setText(QStringLiteral("id"));
    m_space = MakeFormChild<QLabel>(this, "labelspace", {110, 122, 131, 17});
    m_space->setText(QStringLiteral("已用36.88GB/2.19TB"));
    m_space->setStyleSheet(QStringLiteral("font-size:9pt;color:#555555;"));
    m_bindMobile = MakeFormChild<QPushButton>(this, "bindmobile", {30, 240, 291, 32});
    m_bindMobile->setText(QStringLiteral("绑定手机"));
    m_spaceProgress = MakeFormChild<CProgressBar>(this, "spaceprogress", {110, 113, 210, 6});
    for (QPushButton *button : {m_modifyPassword, m_bindMobile}) {
        button->setStyleSheet(kButtonStyle);
        button->setCursor(Qt::PointingHandCursor);
    }
}

bool BindMobileDialog::UpdateUser()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // Without a user id only the picture is set; returning true keeps the timer running.
    if (user.userId.isEmpty()) {
        m_headPicture->setPixmap(GetHeadImage(QString()));
        return true;
    }
    const QFontMetrics metrics(m_name->font());
    const QString name = metrics.elidedText(user.userName, Qt::ElideRight, m_name->width());
    m_name->setText(name);
    m_id->setText(QStringLiteral("Vyn号_") + user.userId);
    // The badge follows the elided text, not the label's edge: a name 60 pixels wide puts it at
    // 110 + 60 + 5 = 175.
    m_vip->move(m_name->x() + metrics.horizontalAdvance(name) + 5, m_vip->y());
    m_vip->SetLevel(GetVipLevel(user.vipMark, user.vipExpire));
    bool complete = false;
    m_headPicture->setPixmap(GetHeadImage(user.userId, &complete));
    m_spaceProgress->SetValue(user.spaceUsedRatio);
    m_space->setText(QStringLiteral("已用%1/%2").arg(user.spaceUsed, user.spaceTotal));
    return !complete;
}

void BindMobileDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_refreshTimerId) {
        CBaseDialog::timerEvent(event);
        return;
    }
    if (!UpdateUser()) {
        killTimer(m_refreshTimerId);
        // Qt timer ids are never 0, so no later event matches.
        m_refreshTimerId = 0;
    }
}

void BindMobileDialog::on_bindmobile_clicked()
{
    BindMobileDetailDialog detail(this, m_password, false);
    // A cancelled binding leaves this dialog open for another try.
    if (detail.exec() == QDialog::Accepted)
        accept();
}
