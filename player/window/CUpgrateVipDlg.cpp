/*
 * Shows the transcoding state of one file and keeps it in step with the hub, whose info counts
 * only when its file id matches. A one-second timer runs UpdateState, which rewrites title, note
 * and button for the job status or closes the dialog. The button has two roles, chosen by
 * m_failed: speeding up the job or downloading the file. The check box merely sets a flag in the
 * hub; CFileUrlThread does the pushing. In the constructor, widgets must exist before the steps
 * that fill and place them.
 */
#include "CUpgrateVipDlg.h"

#include "Player.h"
#include "common/Logger.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/CLabelButton.h"

#include <QLabel>
#include <QTimerEvent>

namespace player {

namespace {
constexpr int kWidth = 500;
constexpr int kHeight = 390;
constexpr int kButtonWidth = 220;
constexpr int kButtonHeight = 30;
const QString kLinkStyle = QStringLiteral("color:rgb(255,0,0);text-decoration:none;");

void Orange(CLabelButton *button)
{
    button->SetColors(
        QColor(255, 98, 28), QColor(245, 80, 20), QColor(245, 80, 20), Qt::white, Qt::white);
}

// Changes the look only. The button stays clickable, and onUpgrate itself ignores the click while
// a speed-up runs.
void Grey(CLabelButton *button)
{
    const QColor grey(204, 204, 204);
    button->SetColors(grey, grey, grey, Qt::white, Qt::white);
}
} // namespace

CUpgrateVipDlg::CUpgrateVipDlg(const QString &fileId, QWidget *parent)
    : CBaseDialog(parent)
    , m_fileId(fileId)
{
    BuildForm();
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("视频转码"));
    SetBackgroundImage(QStringLiteral("upgrade_bg"));
    SetCloseButtonStyle(true, true);
    m_action = new CLabelButton(this);
    m_action->setAlignment(Qt::AlignCenter);
    m_action->setFixedSize(kButtonWidth, kButtonHeight);
    const TranscodeInfo state = DataCenter::GetInstance()->GetTranscodeInfo();
    ShowSpeedUp(state.priority > 0 && state.status == 3);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_title->setFont(bold);
    m_note = new QLabel(QStringLiteral("加速转码后能提升你的转码优先级，可更快完成转码"), this);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Note and button stay hidden until UpdateState finds info for this very file; before that the
    // title is empty too.
    m_note->hide();
    m_action->hide();
    connect(m_note, &QLabel::linkActivated, this, [](const QString &link) {
        if (auto *window = qobject_cast<Player *>(FindMainWindow()))
            window->SendOpenUrl(link);
    });
    m_check->SetType(0);
    const int untranscoded = DataCenter::GetInstance()->GetUntranscodedCount();
    // With nothing to push, the label and its check box make no sense and both go.
    if (untranscoded < 1) {
        m_batch->hide();
        m_check->hide();
    } else {
        m_batch->setText(
            QStringLiteral("将目录下%1个未转码视频推送转码(一次最多50个)").arg(untranscoded));
    }
    connect(m_check, &CLabelButton::clicked, this, &CUpgrateVipDlg::onCheck);
    // Started before the first UpdateState, which stops it again if the job has already finished.
    m_timer = startTimer(1000);
    UpdateState();
    LayoutTitleBar();
    // Placed first because the note's height is measured up to it: x is (500 - 220) / 2 = 140 and
    // y is 390 - 30 - 30 = 330.
    m_action->move((kWidth - kButtonWidth) / 2, kHeight - kButtonHeight - 30);
    m_title->setGeometry(1, 190, kWidth - 2, m_title->fontMetrics().height() + 15);
    // QRect's bottom is the last row inside, hence the + 1. With a font height of 20 the title
    // covers 190 to 224, the note starts at 240 and gets 330 - 240 - 60 = 30 px.
    m_note->move(80, m_title->geometry().bottom() + 1 + 15);
    m_note->setFixedSize(340, m_action->y() - m_note->y() - 60);
    connect(m_action, &CLabelButton::clicked, this, &CUpgrateVipDlg::onUpgrate);
}

void CUpgrateVipDlg::BuildForm()
{
    setObjectName(QStringLiteral("CUpgrateVipDlg"));
    // This first text does not stay on view: the constructor either hides the label or puts the
    // real count in.
    m_batch = new QLabel(QStringLiteral("将目录下100个未转码视频全部推送转码"), this);
    m_batch->setObjectName(QStringLiteral("labelBatch"));
    m_batch->setGeometry(117, 284, 341, 16);
    m_check = new CLabelButton(this);
    m_check->setObjectName(QStringLiteral("labelCheck"));
    m_check->setGeometry(96, 284, 15, 15);
    m_check->setMouseTracking(true);
    m_check->setScaledContents(true);
}

void CUpgrateVipDlg::ShowSpeedUp(bool running)
{
    if (running) {
        m_action->SetText(QStringLiteral("正在加速"));
        Grey(m_action);
    } else {
        m_action->SetText(QStringLiteral("VIP加速转码"));
        Orange(m_action);
    }
}

// The wait is cut to whole minutes: 150 seconds show as 2, and less than 60 as 0. Both links share
// the style in %1, which a single arg call fills in twice.
void CUpgrateVipDlg::ShowQueue(int count, int seconds)
{
    m_title->setText(
        QStringLiteral("<p style=\"line-height:26px\">前方排队<a href=\"\" style=\"%1\">"
                       "%2</a>人，预计<a href=\"\" style=\"%1\">%3</a>分钟后开始转码</p>")
            .arg(kLinkStyle)
            .arg(count)
            .arg(seconds / 60));
    m_action->show();
}

void CUpgrateVipDlg::UpdateState()
{
    const TranscodeInfo state = DataCenter::GetInstance()->GetTranscodeInfo();
    // Info about another file leaves the display as it was; the timer goes on and tries again.
    if (state.fileId != m_fileId) {
        Logger::GetInstance()->Write(LOG_INFO, "id is not equal");
        return;
    }
    // Cleared on each update, so the button turns back from download to speed-up once the status
    // is no longer 127.
    m_failed = false;
    if (state.status == 2 || state.status == 4) {
        // The timer goes before the dialog closes, so no further tick updates a closed prompt.
        killTimer(m_timer);
        m_timer = 0;
        close();
        return;
    }
    if (m_note->isHidden())
        m_note->show();
    switch (state.status) {
    case 127:
        m_title->setText(QStringLiteral("转码失败"));
        m_action->SetText(QStringLiteral("下载文件"));
        Orange(m_action);
        m_action->show();
        m_note->setText(QStringLiteral("若Ombril加速失败，所有Ombril将于次日原路退回。"));
        // Makes the next click on the button a download instead of a speed-up.
        m_failed = true;
        break;
    case 125:
        m_note->setText(QStringLiteral("文件大小超过限制，取消转码"));
        m_action->hide();
        break;
    case 126:
        m_note->setText(QStringLiteral("文件播放时长超过限制，取消转码"));
        m_action->hide();
        break;
    case 1:
    case 3:
        // With a priority set, status 3 gives the grey running button and status 1 the orange
        // offer; without one the button keeps its present look.
        if (state.priority > 0)
            ShowSpeedUp(state.status == 3);
        ShowQueue(state.count, state.time);
        break;
    default:
        ShowQueue(state.count, state.time);
        break;
    }
}

void CUpgrateVipDlg::onUpgrate()
{
    if (m_failed) {
        if (auto *window = qobject_cast<Player *>(FindMainWindow()))
            window->SendDownload(m_fileId);
        accept();
        return;
    }
    DataCenter *hub = DataCenter::GetInstance();
    const TranscodeInfo state = hub->GetTranscodeInfo();
    // The speed-up is already running, so a second request is not sent.
    if (state.priority > 0 && state.status == 3)
        return;
    Requester *requester = Requester::GetInstance();
    QString pickCode;
    hub->GetPickCode(m_fileId, &pickCode);
    requester->PushTranscode(pickCode);
    QString sha1;
    hub->GetSha1(m_fileId, &sha1);
    TranscodeInfo next;
    // Asks for the job at once instead of waiting for the thread's next check. On failure the hub
    // keeps its old info.
    if (requester->CheckTranscodeJob(sha1, &next) >= 0) {
        // Without the id UpdateState would take the new info for another file's and ignore it.
        next.fileId = m_fileId;
        hub->SetTranscodeInfo(next);
    }
    UpdateState();
}

// Flips the type between 0 and 1. The hub flag is read by CFileUrlThread::Push on a later pass, so
// nothing is sent from here.
void CUpgrateVipDlg::onCheck()
{
    const int checked = m_check->GetType() == 1 ? 0 : 1;
    m_check->SetType(checked);
    DataCenter::GetInstance()->SetPushTranscode(checked == 1);
}

void CUpgrateVipDlg::timerEvent(QTimerEvent *event)
{
    // After the job is done m_timer is 0, which is not the id of a running timer.
    if (event->timerId() == m_timer)
        UpdateState();
    CBaseDialog::timerEvent(event);
}

// The two log lines enclose the request: an enter without its leave shows a call that has not come
// back.
bool IsPlayConnected()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "IsPlayConnected...enter");
    const bool online = Requester::GetInstance()->IsNetworkOnline();
    Logger::GetInstance()->Write(LOG_DEBUG, "IsPlayConnected...leave");
    return online;
}

} // namespace player
