/*
 * Shows a QR code for sign-in and follows its state until the user is signed in. A refresh fetches
 * token and picture, stores the record in DataCenter and starts a polling thread for that code.
 * The thread and this widget meet only in DataCenter: a timer reads the login and QR records there
 * and updates the labels. Init must come before a refresh, since it supplies the widgets. A
 * finished sign-in stops both timer and thread until Refresh starts them again.
 */
#include "QrcodeLoginWidget.h"

#include "QrcodeRequests.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/widgets/ImageButton.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ScopedFlag.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>
#include <QTimerEvent>

namespace {
constexpr int kTickMs = 500;
// Space between the cover's refresh icon and its text.
constexpr int kOverlayGap = 4;
} // namespace

// Shared by all instances and read when a timer starts, so a change does not affect a timer that
// is already running.
int QrcodeLoginWidget::s_tickMs = kTickMs;

QrcodeLoginWidget::QrcodeLoginWidget(QWidget *parent)
    : QWidget(parent)
{
    // Ticks can arrive before Init, which is why the display helpers test their widget pointers.
    m_timerId = startTimer(s_tickMs, Qt::CoarseTimer);
    connect(this,
            &QrcodeLoginWidget::signal_update_qrcode,
            this,
            &QrcodeLoginWidget::slot_update_qrcode);
}

QrcodeLoginWidget::~QrcodeLoginWidget()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    StopPolling();
}

void QrcodeLoginWidget::SetTickForTest(int ms)
{
    // Zero or a negative value brings back the default of 500 ms.
    s_tickMs = ms > 0 ? ms : kTickMs;
}

void QrcodeLoginWidget::Init(QLabel *scanStatus, ImageButton *qrcodeImg, CheckButton *autoLogin)
{
    m_scanStatus = scanStatus;
    m_qrcodeImg = qrcodeImg;
    m_autoLogin = autoLogin;
    // Has to precede the signal, because the refresh it sets off shows or hides the cover.
    BuildOverlay();
    StopPolling();
    emit signal_update_qrcode();
    // A second Init with the same button must not make one click refresh twice.
    connect(m_qrcodeImg,
            &ImageButton::clicked,
            this,
            &QrcodeLoginWidget::on_qrcodeimg_clicked,
            Qt::UniqueConnection);
}

void QrcodeLoginWidget::on_qrcodeimg_clicked()
{
    StopPolling();
    emit signal_update_qrcode();
}

void QrcodeLoginWidget::Refresh()
{
    on_qrcodeimg_clicked();
    // FinishSignIn leaves no timer behind, so a new one is needed before the widget can notice the
    // next sign-in.
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = startTimer(s_tickMs, Qt::CoarseTimer);
}

void QrcodeLoginWidget::BuildOverlay()
{
    // The layout is fixed from the button's size at this moment. For 180 by 180 the icon is 60 by
    // 60 at (60, 26), and the text starts at y 94 with a height of 86.
    const int w = m_qrcodeImg->width();
    const int h = m_qrcodeImg->height();
    m_cover = new QWidget(m_qrcodeImg);
    m_cover->setStyleSheet(QStringLiteral("background-color: rgba(69, 191, 88, 230);"));
    m_cover->setGeometry(0, 0, w, h);

    m_refreshIcon = new QLabel(m_qrcodeImg);
    m_refreshIcon->setStyleSheet(QStringLiteral("background-color: transparent;border:none;"));
    QPixmap *icon = nullptr;
    DataCenter::GetInstance()->GetPixmap(QStringLiteral("QR_refresh"), &icon, false);
    m_refreshIcon->setPixmap(*icon);
    m_refreshIcon->setScaledContents(true);
    // The icon takes the upper half and the two lines of text the lower one:
    // text drawn across the icon cannot be read.
    const int iconW = w / 3;
    const int iconH = h / 3;
    m_refreshIcon->setGeometry((w - iconW) / 2, h / 2 - iconH - kOverlayGap, iconW, iconH);

    m_coverText = new QLabel(m_qrcodeImg);
    m_coverText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_coverText->setStyleSheet(
        QStringLiteral("background-color: transparent;border:none;color:#ffffff;"));
    m_coverText->setGeometry(0, h / 2 + kOverlayGap, w, h - h / 2 - kOverlayGap);

    m_refreshIcon->stackUnder(m_coverText);
    m_cover->stackUnder(m_refreshIcon);
    SetOverlayVisible(false);
}

void QrcodeLoginWidget::SetOverlayVisible(bool visible)
{
    if (!m_cover || !m_refreshIcon || !m_coverText)
        return;
    // The order matters: each raise puts a widget on top, so the cover ends lowest and the text
    // highest.
    for (QWidget *widget :
         {m_cover, static_cast<QWidget *>(m_refreshIcon), static_cast<QWidget *>(m_coverText)}) {
        widget->setVisible(visible);
        if (visible)
            widget->raise();
    }
}

void QrcodeLoginWidget::ShowInvalid(const QString &text)
{
    SetOverlayVisible(true);
    if (m_coverText)
        m_coverText->setText(QStringLiteral("%1\n请点击刷新").arg(text));
}

// An empty style keeps the present one; an empty text clears the label.
void QrcodeLoginWidget::SetScanStatus(const QString &text, const QString &style)
{
    if (!m_scanStatus)
        return;
    m_scanStatus->setText(text);
    if (!style.isEmpty())
        m_scanStatus->setStyleSheet(style);
}

void QrcodeLoginWidget::slot_update_qrcode()
{
    // A refresh asked for while one is running is dropped, not queued.
    if (m_refreshing || !m_qrcodeImg)
        return;
    ScopedFlag busy(&m_refreshing);
    QrcodeInfo info;
    // The picture is requested only once there is a token, and state becomes 1 only when both
    // steps worked.
    if (GetQRCodeToken(&info) > 0 && GetQRCodeImage(&info) >= 1)
        info.state = 1;
    // Must happen before ShowCode, because StartPolling reads the uid back from DataCenter.
    QrcodeRequests::Store(info);
    // A new code may report its own success once.
    m_reported = false;
    if (info.state == 1) {
        ShowCode(info);
    } else if (info.status == -3) {
        ShowInvalid(info.message);
    } else {
        SetOverlayVisible(false);
        SetScanStatus(info.message, QStringLiteral("color:red"));
    }
}

void QrcodeLoginWidget::ShowCode(const QrcodeInfo &info)
{
    SetOverlayVisible(false);
    QPixmap picture;
    picture.loadFromData(info.image);
    m_qrcodeImg->setPixmap(picture);
    m_qrcodeImg->setScaledContents(true);
    SetScanStatus(QStringLiteral("使用Vyn App扫描二维码登录"), QStringLiteral("color:#999999"));
    // StartPolling overwrites m_pollId, after which an older thread could no longer be stopped
    // from here.
    StopPolling();
    StartPolling();
}

void QrcodeLoginWidget::StartPolling()
{
    QrcodeInfo stored;
    DataCenter::GetInstance()->GetQrcodeInfo(&stored);
    if (stored.uid.isEmpty())
        return;
    const QString id = QStringLiteral("qrcode_") + stored.uid;
    // The id is kept only when the thread started, so StopPolling acts only on a thread this
    // widget owns.
    if (ThreadManager::GetInstance()->StartThread(THREAD_TYPE_LOGIN, id))
        m_pollId = id;
}

void QrcodeLoginWidget::StopPolling()
{
    if (m_pollId.isEmpty())
        return;
    ThreadManager::GetInstance()->StopThread(THREAD_TYPE_LOGIN, m_pollId);
    m_pollId.clear();
}

void QrcodeLoginWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // The login record is read first: the thread stores it together with the
    // signed-in status, so a sign-in seen here shows in the status read next.
    DataCenter *center = DataCenter::GetInstance();
    LoginInfo login;
    center->GetLoginInfo(&login);
    QrcodeInfo info;
    center->GetQrcodeInfo(&info);
    // After a failed refresh state is not 1, so the failure text stays on screen.
    if (info.state == 1)
        ShowScanState(info);
    if (!login.userId.isEmpty())
        FinishSignIn(login);
}

// Lets a caller finish a completed sign-in without waiting for the next tick. A timer id of 0
// means it was already finished, so it is not saved twice.
void QrcodeLoginWidget::CheckSignedIn()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    if (m_timerId != 0 && !login.userId.isEmpty())
        FinishSignIn(login);
}

void QrcodeLoginWidget::FinishSignIn(const LoginInfo &login)
{
    if (m_autoLogin && m_autoLogin->IsChecked())
        SaveSignIn(login);
    killTimer(m_timerId);
    m_timerId = 0;
    StopPolling();
}

void QrcodeLoginWidget::ShowScanState(const QrcodeInfo &info)
{
    switch (info.status) {
    case 1:
        SetScanStatus(info.message, QStringLiteral("color:green"));
        break;
    case 2:
        SetScanStatus(info.message, QString());
        break;
    case 3:
        // Status 3 can be seen on several ticks. The flag is set before the signal so that a slot
        // leading back here does not report again.
        if (!m_reported) {
            m_reported = true;
            emit login_success();
        }
        break;
    case -1:
    case -2:
        SetScanStatus(QString(), QString());
        ShowInvalid(QStringLiteral("二维码失效"));
        break;
    case -3:
        SetScanStatus(QString(), QString());
        ShowInvalid(info.message);
        break;
    default:
        break;
    }
}

// Stores the record as base64 of its UTF-8 JSON, together with the time of saving.
void QrcodeLoginWidget::SaveSignIn(const LoginInfo &login)
{
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetLoginInfo(QString::fromLatin1(login.ToJson().toUtf8().toBase64()));
    settings->SetLoginTime(Clock::NowSecs());
}

int QrcodeLoginWidget::GetQRCodeToken(QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "QrcodeLoginWidget::GetQRCodeToken");
    QByteArray reply;
    if (!QrcodeRequests::FetchToken(info, &reply))
        return -1;
    return ParseToken(reply, info) > 0 ? 1 : -1;
}

int QrcodeLoginWidget::ParseToken(const QByteArray &reply, QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "QrcodeLoginWidget::ParseToken");
    return QrcodeRequests::ParseToken(reply, info);
}

int QrcodeLoginWidget::GetQRCodeImage(QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "QrcodeLoginWidget::GetQRCodeImage");
    if (info->uid.isEmpty()) {
        Logger::GetInstance()->Write(LOG_ERROR, "token is invalid.");
        return -1;
    }
    // A failed download and an unreadable picture both use up one of the two attempts; the token
    // is kept for the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray reply;
        if (QrcodeRequests::FetchImage(info, &reply) && ParseImage(reply, info) > 0) {
            // A failed first attempt must not leave its failure on a usable code.
            info->status = 0;
            return 1;
        }
    }
    return -1;
}

int QrcodeLoginWidget::ParseImage(const QByteArray &reply, QrcodeInfo *info)
{
    Infor trace(LOG_DEBUG, "QrcodeLoginWidget::ParseImage");
    return QrcodeRequests::ParseImage(reply, info);
}
