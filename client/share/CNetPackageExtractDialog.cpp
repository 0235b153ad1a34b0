// CNetPackageExtractDialog: the widgets, the window modes and their layout,
// and the user's steps; the exchanges are in CNetPackageExtractDialogRequests.cpp.
#include "CNetPackageExtractDialog.h"

#include "CNetPackageExtractView.h"
#include "client/api/CompanionSender.h"
#include "client/api/ExtractRequests.h"
#include "client/api/Requester.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/core/DataCenter.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Sizes for the two window shapes ShowMode switches between. The small width also bounds the
// elided archive name in OpenPackage, which runs before the label has been laid out.
constexpr int kSmallWidth = 400;
constexpr int kSmallHeight = 270;
constexpr int kContentsWidth = 700;
constexpr int kContentsHeight = 600;

const QString kConfirmStyle
    = QStringLiteral("QPushButton{border-radius:4px;background:#2777f8;color:#ffffff;}"
                     "QPushButton:hover{background:#2666e3;}");
const QString kCloseStyle = QStringLiteral(
    "QPushButton{border-radius:4px;border:1px solid #cecece;background:#ffffff;color:#555555;}");
} // namespace

// The widgets must exist before ConnectAll and before any resize event, because both use the
// member pointers without null checks. The confirm button gets its caption and the widgets their
// visibility later, from ShowMode.
CNetPackageExtractDialog::CNetPackageExtractDialog(QWidget *parent)
    : CBaseDialog(parent)
{
    SetTitle(QStringLiteral("云解压"));
    BuildWidgets();
    BuildContentsHeader();
    ConnectAll();
    resize(kSmallWidth, kSmallHeight);
}

void CNetPackageExtractDialog::BuildWidgets()
{
    m_icon = new QLabel(this);
    m_icon->setFixedSize(50, 50);
    m_icon->setScaledContents(true);
    QPixmap *rar = nullptr;
    DataCenter::GetInstance()->GetPixmap(QStringLiteral("rar"), &rar, true);
    // Without a pixmap the label just stays blank; its fixed size keeps the layout the same.
    if (rar)
        m_icon->setPixmap(*rar);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setFixedHeight(40);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setStyleSheet(
        QStringLiteral("QToolTip{border:1px solid rgb(220, 220, 220); background-color: #ffffff; "
                       "color:#484848;}"));
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setFixedSize(80, 26);
    m_confirm->setStyleSheet(kConfirmStyle);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFixedSize(80, 26);
    m_close->setStyleSheet(kCloseStyle);
    m_bar = new CProgressBar(this);
    m_bar->setFixedSize(280, 8);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    // Removes the line edit's own right-click menu from the password field.
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_password->setFixedSize(280, 30);
    m_password->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;}"));
    m_toast = new CTipWindow(this);
    m_toast->hide();
    m_tip = new CTipDialog(this);
    m_view = new CNetPackageExtractView(this, 40, 40);
    m_view->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
}

void CNetPackageExtractDialog::BuildContentsHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("widget_fileheader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the grey on the header itself instead of passing it on to the child
    // widgets.
    m_header->setStyleSheet(QStringLiteral("#widget_fileheader{background:#f5f5f5;}"));
    auto *box = new QHBoxLayout(m_header);
    box->setObjectName(QStringLiteral("horizontalLayout_header"));
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_checkBox = new CheckButton(m_header);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setFixedSize(14, 14);
    box->addWidget(m_checkBox);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *icon = new QLabel(m_header);
    icon->setObjectName(QStringLiteral("labelIcon"));
    icon->setFixedSize(22, 22);
    icon->setStyleSheet(QStringLiteral("background:transparent;"));
    box->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("文件"), m_header);
    name->setObjectName(QStringLiteral("labelName"));
    name->setStyleSheet(QStringLiteral("background:transparent;color:#555555;"));
    // The stretch factor gives this label all the width left over, so the tick box and icon stay
    // at the left edge.
    box->addWidget(name, 1);
    m_navigatorBar = new QWidget(this);
    m_navigatorBar->setObjectName(QStringLiteral("widgetNavigator"));
    // The path bar is in no layout: LayoutContents sets its geometry, and OnUpdatepath matches its
    // width to the parent bar.
    m_pathBar = new CPathNavigator(m_navigatorBar);
    m_pathBar->setObjectName(QStringLiteral("widgetPath"));
}

void CNetPackageExtractDialog::ConnectAll()
{
    // The dialog listens to its own signals. Sender and receiver live in one thread, so these
    // connections are direct: an emit returns only after the slot has run, and m_mode is already
    // up to date for the code that follows.
    connect(
        this, &CNetPackageExtractDialog::changeWnd, this, &CNetPackageExtractDialog::OnChangeWnd);
    connect(this,
            &CNetPackageExtractDialog::postExtract,
            this,
            &CNetPackageExtractDialog::OnPostExtract);
    // Closing the tip is the user's way to cancel a running extraction, so this leads to the
    // cancel exchange and not merely to hiding the tip.
    connect(
        m_tip, &CTipDialog::closed, this, &CNetPackageExtractDialog::OnNotifyTipCloseBtnClicked);
    connect(m_view,
            &CNetPackageExtractView::notifyMessage,
            this,
            &CNetPackageExtractDialog::OnNotifyMessage);
    connect(
        m_view, &CNetPackageExtractView::updatePath, this, &CNetPackageExtractDialog::OnUpdatepath);
    connect(m_view, &CListView::selectChange, this, &CNetPackageExtractDialog::OnSelectChange);
    connect(
        m_view, &CListView::shortcutActived, this, &CNetPackageExtractDialog::OnShortcutActived);
    connect(
        m_pathBar, &CPathNavigator::pathClicked, m_view, &CNetPackageExtractView::OnPathClicked);
    connect(m_confirm, &QPushButton::clicked, this, &CNetPackageExtractDialog::OnConfirmBtnClicked);
    connect(m_close, &QPushButton::clicked, this, &CNetPackageExtractDialog::OnCancelBtnClicked);
    connect(
        m_checkBox, &CheckButton::clicked, this, &CNetPackageExtractDialog::on_checkBox_clicked);
}

bool CNetPackageExtractDialog::Run(QWidget *parent,
                                   const QString &name,
                                   const QString &pickCode,
                                   QString *error)
{
    CNetPackageExtractDialog dialog(parent);
    // The preview is asked for before the dialog is shown, so the first view already matches the
    // archive's state. On false, *error holds the reason.
    if (!dialog.OpenPackage(name, pickCode, error))
        return false;
    // A refusal here returns false with *error empty, since HandleState cleared it. A caller must
    // therefore not take an empty text for success.
    if (!Requester::GetInstance()->ShowArchiveVipTip(parent))
        return false;
    dialog.exec();
    return true;
}

bool CNetPackageExtractDialog::OpenPackage(QString name, QString pickCode, QString *error)
{
    m_name = name;
    m_pickCode = pickCode;
    // The name label is laid out 390 pixels wide in the small window. Eliding to 400 - 10 - 10 =
    // 380 leaves 5 pixels free on each side.
    const int room = qMax(0, kSmallWidth - 10 - 10);
    const QString shown = ElideText(name, Qt::ElideMiddle, room);
    m_nameLabel->setText(shown);
    // The full name is offered as a tooltip only when it had to be shortened.
    m_nameLabel->setToolTip(shown == name ? QString() : name);
    if (!GetExtractState()) {
        *error = m_message;
        return false;
    }
    // True also covers a preview that has already failed: the dialog then opens in the Failed view
    // and shows the reason there.
    return HandleState(error);
}

// Maps the service's preview status to a message. The statuses that HandleState answers with a
// push or a view of their own, without an error text, give an empty string.
QString CNetPackageExtractDialog::GetStatusText(int status)
{
    switch (status) {
    case 0:
    case 1:
    case 4:
    case 6:
        return QString();
    case 2:
        return QStringLiteral("云解压失败，请确认压缩包是否正常");
    case 3:
        return QStringLiteral("推送失败，请再次尝试");
    case 7:
        return QStringLiteral("暂时不支持该后缀文件解压");
    default:
        return QStringLiteral("云解压状态码未知");
    }
}

QString CNetPackageExtractDialog::GetStatusLabelText() const
{
    return m_status->text();
}

// Turns m_unzipStatus into the next step: a push, a change of view, or a text in *error. True
// means the step was taken here, even when that step was the Failed view; false leaves it to the
// caller to show *error.
bool CNetPackageExtractDialog::HandleState(QString *error)
{
    error->clear();
    switch (m_unzipStatus) {
    case 0:
    case 2:
        // Statuses 0 and 2 start one push. Once m_pushed is set, the same status counts as a
        // failure, which keeps HandleState and OnPostExtract from calling each other without end.
        if (m_pushed) {
            emit changeWnd(Failed);
        } else {
            // Polling stops while the push is under way; the Preparing view starts it again if the
            // new status asks for it.
            StopTimer(m_stateTimer);
            emit postExtract();
        }
        break;
    case 1:
        // Also after a password: the preparing view tells that it works.
        emit changeWnd(Preparing);
        break;
    case 3:
        // Before the user has got past the preparing view, the failure takes over the window. In a
        // later view the text goes back to the caller and the view stays, so a typed password is
        // not lost.
        if (m_mode == NotShown || m_mode == Preparing)
            emit changeWnd(Failed);
        else
            *error = GetStatusText(3);
        break;
    case 4:
        emit changeWnd(Contents);
        break;
    case 6:
        emit changeWnd(Password);
        break;
    default:
        *error = GetStatusText(m_unzipStatus);
        break;
    }
    return error->isEmpty();
}

// Sends the extract request, with an empty secret on the first try or the typed password later,
// then acts on the resulting status through HandleState. When HandleState itself emitted
// postExtract, this runs nested inside that call, so failures are shown here and not returned to
// it.
void CNetPackageExtractDialog::OnPostExtract(QString secret)
{
    // Set before the exchange, so that the HandleState call below sees the push as already made.
    m_pushed = true;
    QString error;
    const bool pushed = PushExtract(secret);
    // HandleState runs only after a successful push; a failed one takes its text from m_message
    // below.
    const bool handled = pushed && HandleState(&error);
    if (handled)
        return;
    if (!pushed)
        error = m_message;
    // The Password view stays open with only a toast over it, so the user can try again at once.
    if (m_mode == NotShown || m_mode == Preparing)
        emit changeWnd(Failed);
    else
        OnNotifyMessage(error, 2);
}

void CNetPackageExtractDialog::OnGetExtractState()
{
    // The timer ticks every 200 ms, and an answer may take longer. Ticks that arrive while one is
    // awaited are dropped, not queued.
    if (m_stateBusy)
        return;
    m_stateBusy = true;
    const bool answered = GetExtractState();
    m_stateBusy = false;
    if (!answered)
        emit changeWnd(Failed);
    QString error;
    if (!HandleState(&error))
        emit changeWnd(Failed);
}

// The only place that changes m_mode. Being told the current mode again has a meaning of its own:
// new progress for Preparing, a wrong password for Password, and nothing for Contents, whose list
// must not be reloaded under the user.
void CNetPackageExtractDialog::OnChangeWnd(qint8 type)
{
    // NotShown and values outside the enum are ignored, so the dialog never goes back to its
    // initial mode.
    if (type < Preparing || type > Contents)
        return;
    const bool repeated = type == m_mode;
    switch (type) {
    case Preparing:
        // Each poll that still finds the preview in preparation comes through here again;
        // StartTimer leaves a running timer alone, so the rhythm is kept.
        StartTimer(&m_stateTimer, kStatePollMs, &CNetPackageExtractDialog::OnGetExtractState);
        break;
    case Failed:
        StopTimer(m_stateTimer);
        break;
    case Password:
        StopTimer(m_stateTimer);
        // The view was still asking for a password when the service asked once more, so the one
        // just sent was not accepted.
        if (repeated) {
            OnNotifyMessage(QStringLiteral("密码错误, 请重新输入"), 2);
            return;
        }
        break;
    case Contents:
        if (repeated)
            return;
        StopTimer(m_stateTimer);
        m_checkBox->SetChecked(false);
        break;
    }
    // Only the text and the bar are refreshed. Going through ShowMode on each poll would centre
    // the window again and undo any move by the user.
    if (repeated) {
        UpdateStatusView();
        return;
    }
    // Must come before ShowMode, because UpdateStatusView and LayoutTitleBar choose by m_mode.
    m_mode = type;
    ShowMode(type);
    if (type == Contents)
        m_view->OpenArchive(m_pickCode);
}

void CNetPackageExtractDialog::ShowMode(int mode)
{
    const bool contents = mode == Contents;
    const QList<QWidget *> small{m_icon, m_nameLabel, m_status, m_close};
    for (QWidget *widget : small)
        widget->setVisible(!contents);
    // The bar stays visible in Failed and keeps the last progress reached.
    m_bar->setVisible(mode == Preparing || mode == Failed);
    m_password->setVisible(mode == Password);
    // One button serves two steps: it sends the password or starts the extraction.
    // OnConfirmBtnClicked tells them apart by m_mode.
    m_confirm->setVisible(mode == Password || contents);
    m_confirm->setText(contents ? QStringLiteral("解压到") : QStringLiteral("确定"));
    const QList<QWidget *> large{m_view, m_header, m_navigatorBar};
    for (QWidget *widget : large)
        widget->setVisible(contents);
    resize(contents ? kContentsWidth : kSmallWidth, contents ? kContentsHeight : kSmallHeight);
    UpdateStatusView();
    // Needed besides the resize: the three small modes share one size, so changing between them
    // causes no resize event, yet the password field and the buttons have to move.
    LayoutTitleBar();
    MoveToScreenCenter();
    if (mode == Password)
        m_password->setFocus();
}

void CNetPackageExtractDialog::UpdateStatusView()
{
    // The bar takes a fraction, so 45 percent becomes 0.45. Dividing by 100.0 avoids integer
    // division, which would give 0 for everything below 100.
    m_bar->SetValue(m_progress / 100.0);
    switch (m_mode) {
    case Preparing:
        m_status->setStyleSheet(QStringLiteral("color:#999999;"));
        m_status->setText(QStringLiteral("正在为你云解压，请稍等(%1%)").arg(m_progress));
        break;
    case Failed:
        m_status->setStyleSheet(QStringLiteral("color:#ff0000;"));
        // The message of the last exchange wins; the general text for the status is used only when
        // there is none.
        m_status->setText(m_message.isEmpty() ? GetStatusText(m_unzipStatus) : m_message);
        break;
    case Password:
        m_status->setStyleSheet(QStringLiteral("color:#999999;"));
        m_status->setText(QStringLiteral("该压缩包已设置密码保护，输入密码后才能进行云解压"));
        break;
    default:
        break;
    }
}

void CNetPackageExtractDialog::OnConfirmBtnClicked()
{
    if (m_mode == Password) {
        if (m_password->text().isEmpty()) {
            OnNotifyMessage(QStringLiteral("请填写密码"), 2);
            return;
        }
        emit postExtract(m_password->text());
    } else if (m_mode == Contents) {
        StartExtraction();
    }
}

// Enter acts like the confirm button. In Preparing and Failed, where that button is hidden, it
// does nothing.
void CNetPackageExtractDialog::OnReturnPressed()
{
    OnConfirmBtnClicked();
}

void CNetPackageExtractDialog::OnCancelBtnClicked()
{
    reject();
}

// Sends the ticked entries to be extracted into a drive folder the user picks, then leaves the
// rest to the progress timer. Nothing is sent when no entry is ticked or no folder is chosen.
void CNetPackageExtractDialog::StartExtraction()
{
    QString folderPath;
    QStringList files;
    QStringList folders;
    m_view->GetSelection(&folderPath, &files, &folders);
    if (files.isEmpty() && folders.isEmpty()) {
        OnNotifyMessage(QStringLiteral("请选择文件(夹)"), 1);
        return;
    }
    const QStringList chosen = CloudFolderPicker::Pick(this);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Kept as a member because OnGetExtractProgress needs the folder again when the extraction
    // completes.
    m_targetId = chosen.first();
    ShowTip(QStringLiteral("尊贵的VIP会员，文件正在解压中..."), 0, true);
    const QString body
        = ExtractRequests::ExtractBody(folders, folderPath, files, m_pickCode, m_targetId);
    int code = 0;
    QString error;
    if (StartFileExtract(body, &code, &error)) {
        // The first progress request goes out one interval, 3 seconds, after the start, not at
        // once.
        StartTimer(
            &m_progressTimer, kProgressPollMs, &CNetPackageExtractDialog::OnGetExtractProgress);
        return;
    }
    m_tip->HideLater(false);
    // This code opens the offer of more storage in place of the plain error toast.
    if (code == 990029) {
        CUpgrateVipDlg::Run(
            this,
            QStringLiteral("存储空间不足"),
            QStringLiteral("升级为年费VIP可获得额外赠送存储空间，也可以购买空间卡进行扩容。"),
            true,
            QStringLiteral("购买空间卡"));
        return;
    }
    OnNotifyMessage(error.isEmpty() ? QStringLiteral("文件解压失败！") : error, 2);
}

void CNetPackageExtractDialog::OnGetExtractProgress()
{
    if (m_progressBusy)
        return;
    m_progressBusy = true;
    int percent = 0;
    QString error;
    const bool answered = GetFileExtractProgress(&percent, &error);
    m_progressBusy = false;
    if (!answered) {
        // An unanswered poll without an error text is passed over and the next tick tries again;
        // only a failure with a text ends the polling.
        if (!error.isEmpty()) {
            ShowTip(error, 2, true);
            StopTimer(m_progressTimer);
        }
        return;
    }
    if (percent == 100) {
        StopTimer(m_progressTimer);
        m_tip->HideLater(false);
        OnNotifyMessage(QStringLiteral("尊贵的VIP会员，已为你成功解压文件!"), 3);
        // The target folder now has new entries, so DataCenter drops the node it holds for it.
        DataCenter::GetInstance()->RemoveDirNode(m_targetId);
        return;
    }
    // The user may have closed the tip while this answer was awaited. That stops the timer, and
    // the late answer must not bring the progress tip back.
    if (m_progressTimer && m_progressTimer->isActive())
        ShowTip(QStringLiteral("尊贵的VIP会员，文件正在解压中(%1%)").arg(percent), 0, true);
}

void CNetPackageExtractDialog::OnNotifyTipCloseBtnClicked()
{
    // Taken before the cancel exchange, so the message below names the extraction whose tip was
    // closed.
    const int extractId = m_extractId;
    // Progress polling ends before the cancel request, so no further poll starts while that
    // request waits.
    StopTimer(m_progressTimer);
    OnCancelExtract();
    m_tip->HideLater(false);
    // The document viewer may show this extraction's appeal page.
    CompanionSender *companions = CompanionSender::Instance();
    // An id of 0 is the initial value, meaning no extraction is known and there is nothing to
    // report.
    if (extractId != 0 && companions)
        companions->SendExitAppeal(QString::number(extractId));
}

// Asks the service to cancel, and asks again every 200 ms until it confirms or the request fails.
// Both the closed tip and m_cancelTimer lead here; m_cancelBusy keeps their requests from
// overlapping.
void CNetPackageExtractDialog::OnCancelExtract()
{
    if (m_cancelBusy)
        return;
    m_cancelBusy = true;
    bool cancelled = false;
    QString error;
    const bool answered = CancelFileExtract(&cancelled, &error);
    m_cancelBusy = false;
    if (!answered) {
        StopTimer(m_cancelTimer);
        ShowTip(error.isEmpty() ? QStringLiteral("尊贵的VIP会员，取消解压任务失败！") : error,
                2,
                false);
        return;
    }
    if (cancelled) {
        StopTimer(m_cancelTimer);
        m_tip->HideLater(false);
        OnNotifyMessage(QStringLiteral("尊贵的VIP会员，已为你取消解压任务！"), 3);
        return;
    }
    // Accepted but not finished yet: the timer calls this same slot again. On later rounds it is
    // already running and goes on unchanged.
    StartTimer(&m_cancelTimer, kCancelRepeatMs, &CNetPackageExtractDialog::OnCancelExtract);
    ShowTip(QStringLiteral("尊贵的VIP会员，正在取消解压任务..."), 0, true);
}

// The kinds used in this dialog are 0 for work in progress and 2 for an error.
void CNetPackageExtractDialog::ShowTip(const QString &text, int kind, bool closable)
{
    m_tip->SetExtractId(m_extractId);
    m_tip->ShowTip(text, kind, closable);
}

// Takes the address of the member so the timer can be created on first use; the dialog owns it as
// parent. The interval and slot of that first call stay for good, so each timer member must be
// passed the same ones every time.
void CNetPackageExtractDialog::StartTimer(QTimer **timer,
                                          int ms,
                                          void (CNetPackageExtractDialog::*slot)())
{
    if (!*timer) {
        *timer = new QTimer(this);
        (*timer)->setInterval(ms);
        connect(*timer, &QTimer::timeout, this, slot);
    }
    // Starting an active QTimer would restart its interval and put off the next tick.
    if (!(*timer)->isActive())
        (*timer)->start();
}

void CNetPackageExtractDialog::StopTimer(QTimer *timer)
{
    // The pointer is null until StartTimer has first been called for it.
    if (timer)
        timer->stop();
}

// Types used in this dialog: 1 when a choice is missing, 2 for errors, 3 for success.
void CNetPackageExtractDialog::OnNotifyMessage(QString msg, int type)
{
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void CNetPackageExtractDialog::OnUpdatepath()
{
    m_pathBar->setFixedWidth(m_navigatorBar->width());
    // SetPath gets the address of the view's own path, so GetPath has to return a reference.
    m_pathBar->SetPath(&m_view->GetPath());
}

void CNetPackageExtractDialog::OnSelectChange(bool allSelected, int)
{
    m_checkBox->SetChecked(allSelected);
    OnUpdatepath();
}

void CNetPackageExtractDialog::OnToolSelected(int) {}

void CNetPackageExtractDialog::OnShortcutActived(QKeyEvent *, int id)
{
    // Shortcuts count only while the dialog is on screen.
    if (!isVisible())
        return;
    switch (id) {
    case 17:
        m_view->SelectAll(true, true);
        break;
    case 24:
    // Two ids share each direction; the first argument is true for the second id of the pair, here
    // 30 and below 31.
    case 30:
        m_view->SelectPrevious(id == 30, 1);
        break;
    case 26:
    case 31:
        m_view->SelectNext(id == 31, 1);
        break;
    default:
        break;
    }
}

void CNetPackageExtractDialog::on_checkBox_clicked()
{
    m_view->SelectAll(m_checkBox->IsChecked(), true);
}

void CNetPackageExtractDialog::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    LayoutTitleBar();
}

// The single entry point for placing everything, used by resizeEvent and ShowMode. NotShown is
// laid out like the small views.
void CNetPackageExtractDialog::LayoutTitleBar()
{
    CBaseDialog::LayoutTitleBar();
    m_toast->UpdatePosition();
    if (m_mode == Contents)
        LayoutContents();
    else
        LayoutSmall();
}

void CNetPackageExtractDialog::LayoutContents()
{
    const int w = width();
    const int h = height();
    m_navigatorBar->setGeometry(5, 45, w - 10, 30);
    m_pathBar->setGeometry(0, 0, w - 10, 30);
    // QRect::bottom() is top + height - 1, hence the + 1. The bar covers 45 to 74, and with a gap
    // of 9 the header starts at 84.
    const int headerTop = m_navigatorBar->geometry().bottom() + 1 + 9;
    m_header->setGeometry(1, headerTop, w - 2, 30);
    m_confirm->move(w - 100, h - 46);
    const int listTop = m_header->geometry().bottom() + 1;
    // The list fills the space down to 10 pixels above the button. At 700 x 600 the button is at y
    // 554 and the list starts at 114, giving a height of 430; qMax keeps a very low window from
    // producing a negative one.
    m_view->setGeometry(0, listTop, w - 1, qMax(0, m_confirm->y() - 10 - listTop));
    m_view->UpdateLayout();
}

void CNetPackageExtractDialog::LayoutSmall()
{
    const int w = width();
    const int h = height();
    m_icon->move((w - m_icon->width()) / 2, 60);
    m_nameLabel->setGeometry(5, m_icon->geometry().bottom() + 1, w - 10, 40);
    QWidget *middle = m_mode == Password ? static_cast<QWidget *>(m_password) : m_bar;
    const int middleTop = m_nameLabel->geometry().bottom() + 1;
    // The 8 pixel bar is centred in a row 30 high, the height of the password field: with
    // middleTop at 150 it sits at 161.
    m_bar->move((w - m_bar->width()) / 2, middleTop + (30 - m_bar->height()) / 2);
    m_password->move((w - m_password->width()) / 2, middleTop);
    // Counting at least 30 for the middle row keeps the status line in the same place, y 184,
    // whether the bar or the password field is shown.
    m_status->setGeometry(5, middleTop + qMax(middle->height(), 30) + 4, w - 10, 26);
    const int below = m_status->geometry().bottom() + 1;
    // Centres the 26 pixel buttons between the status line and the lower edge: 210 + (270 - 210 -
    // 26) / 2 = 227.
    const int buttonTop = below + (h - below - 26) / 2;
    // Password mode puts confirm at the right, x 300, with close beside it at 300 - 12 - 80 = 208.
    // In the other small modes close takes the right-hand place itself.
    QPushButton *right = m_mode == Password ? m_confirm : m_close;
    right->move(w - 20 - right->width(), buttonTop);
    if (m_mode == Password)
        m_close->move(right->x() - 12 - m_close->width(), buttonTop);
}
