/*
 * Shows one share link and lets the user browse, save, appeal or report it. SetShareCode and
 * Refresh both emit getShareInfo, whose slot fetches the detail, chooses the buttons by owner,
 * fills the labels and hands the codes to the view, which then loads its list. The breadcrumb in
 * path starts with a root entry of empty id, grows when the view opens a folder and is cut back
 * when an entry is clicked. Selection changes come back from the view to enable save and report.
 * Button visibility must be settled before LayoutTitleBar runs, since hidden buttons get no place.
 */
#include "ShareFileDialog.h"

#include "ListHeaderRow.h"
#include "ReceiveCodeDialog.h"
#include "ShareFace.h"
#include "ShareFileView.h"
#include "ShareStateText.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/DesktopLinks.h"
#include "common/AppealLink.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>

namespace {
// The application's shortcut ids this dialog acts on.
enum Shortcut {
    kRefresh = 10,
    kSelectAll = 17,
    kUp = 24,
    kDown = 26,
    kShiftUp = 30,
    kShiftDown = 31
};

QString SignedInUserId()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return login.userId;
}

// Zero or a negative time means no expiry. Other values are seconds since the epoch shown in local
// time: 86400 reads 1970-01-02 08:00 in a UTC+8 zone.
QString ExpiryText(qint64 expireTime)
{
    if (expireTime <= 0)
        return QStringLiteral("长期");
    return QDateTime::fromSecsSinceEpoch(expireTime).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString WebPage(const QString &query)
{
    return ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/")) + query;
}
} // namespace

ShareFileDialog::ShareFileDialog(QWidget *parent)
    : CBaseDialog(parent)
{
    BuildForm();
    // The slot runs inside the emit, so when SetShareCode returns, the detail has been fetched and
    // shown or its failure reported.
    connect(this,
            &ShareFileDialog::getShareInfo,
            this,
            &ShareFileDialog::onGetShareInfo,
            Qt::DirectConnection);
    connect(this, &ShareFileDialog::getUserFace, this, &ShareFileDialog::onGetUserFace);
    connect(m_pathBar, &CPathNavigator::pathClicked, this, &ShareFileDialog::OnPathClicked);
    resize(740, 540);
    // A widget not yet shown gets its resize event only later, so the children are placed here by
    // hand.
    LayoutTitleBar();
}

void ShareFileDialog::BuildForm()
{
    setObjectName(QStringLiteral("ShareFileDialog"));
    setWindowTitle(QStringLiteral("分享列表"));
    SetTitle(QStringLiteral("分享列表"));
    setMinimumSize(666, 500);
    // The header owns the select-all box, so it must exist before GetCheckBox is first called.
    m_header = new ListHeaderRow(this,
                                 {{QStringLiteral("大小"), 0},
                                  {QStringLiteral("类型"), 0},
                                  {QStringLiteral("修改时间"), 0}});
    GetCheckBox()->SetChecked(true);
    connect(GetCheckBox(), &CheckButton::clicked, this, &ShareFileDialog::on_checkBox_clicked);
    m_face = new CLabelImage(this);
    m_face->setObjectName(QStringLiteral("face"));
    m_face->setFixedSize(40, 40);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("labelTitle"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("labelState"));
    m_state->setStyleSheet(QStringLiteral("color:#777777;"));
    m_pathBar = new CPathNavigator(this);
    m_toast = new CTipWindow(this);
    m_toast->hide();
    m_wait = new CTipDialog(this);
    m_wait->hide();
    m_prompt = new CPromptNothing(this);
    m_prompt->SetText(QStringLiteral("审核失败"));
    m_prompt->hide();
    m_refresh = AddButton("btnRefresh", QStringLiteral("刷新"));
    m_save = AddButton("btnSave", QStringLiteral("转存"));
    m_appeal = AddButton("btnAppeal", QStringLiteral("申诉"));
    m_report = AddButton("btnReport", QStringLiteral("举报"));
    m_view = new ShareFileView(this, 40, 40);
    m_view->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    connect(m_view, &ShareFileView::notifyMessage, this, &ShareFileDialog::OnNotifyMessage);
    connect(m_view, &ShareFileView::dirOpened, this, &ShareFileDialog::OnDirOpened);
    connect(m_view, &CListView::selectChange, this, &ShareFileDialog::OnSelectChange);
    connect(m_view, &CListView::shortcutActived, this, &ShareFileDialog::OnShortcutActived);
}

// The dialog is the button's parent and deletes it. All buttons made here share the slot
// OnBtnClick, which tells them apart by sender; their places come from LayoutTitleBar.
CLabelButton *ShareFileDialog::AddButton(const char *name, const QString &text)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->SetText(text);
    const QColor plain(0x55, 0x55, 0x55);
    const QColor blue(0x27, 0x77, 0xf8);
    button->SetColors(Qt::white, QColor(0xf0, 0xf6, 0xff), QColor(0xe1, 0xec, 0xff), plain, blue);
    button->SetBorderColors(QColor(0xdd, 0xdd, 0xdd), blue);
    button->SetRadius(4);
    button->setAlignment(Qt::AlignCenter);
    connect(button, &CLabelButton::clicked, this, &ShareFileDialog::OnBtnClick);
    return button;
}

CheckButton *ShareFileDialog::GetCheckBox() const
{
    return m_header->GetCheckBox();
}

// Matches the label on display, so changing a button's text also changes what finds it. No match
// gives null.
CLabelButton *ShareFileDialog::GetButton(const QString &text) const
{
    for (CLabelButton *button : {m_refresh, m_save, m_appeal, m_report}) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void ShareFileDialog::SetShareCode(QString share_code, QString receive_code)
{
    // The parameters hide the members of the same name, hence the explicit this.
    this->share_code = share_code;
    this->receive_code = receive_code;
    emit getShareInfo();
}

void ShareFileDialog::onGetShareInfo()
{
    path.clear();
    ShareSnapInfo info;
    // Stands as the message if the call fails without setting a text of its own.
    QString error = QStringLiteral("获取用户信息失败！");
    int errorCode = 0;
    if (!ReceiveCodeDialog::GetShareDetail(share_code, receive_code, &info, &errorCode, &error)) {
        OnNotifyMessage(error, 2);
        return;
    }
    const bool own = SignedInUserId() == info.user_id;
    // Visibility by owner comes first, because ShowShareInfo may then hide save and refresh again
    // for a share that cannot be listed. Refresh is shown anew each time to undo such an earlier
    // hiding.
    m_refresh->show();
    m_save->setVisible(!own);
    // Appeal is for the owner alone, and needs both a violating file and leave to appeal; save and
    // report are for other users alone.
    m_appeal->setVisible(own && info.have_vio_file && info.can_global_appeal);
    m_report->setVisible(!own);
    // The empty id is the one the view uses for the share's root, so a click on this entry leads
    // back there.
    path.append({QString(), info.share_title});
    ShowPath();
    ShowShareInfo(info);
    snap_id = info.snap_id;
    sharerId = info.user_id;
    LayoutTitleBar();
}

// A display class of 0 shows the list; any other hides it and puts the prompt in its place.
void ShareFileDialog::ShowShareInfo(const ShareSnapInfo &info)
{
    int displayClass = 0;
    const QString stateText = ReceivedShareStateText(info.share_state, &displayClass);
    // Starting from the application font keeps repeated refreshes from enlarging the title: with a
    // 9 point base it is 11 points each time.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    m_title->setFont(font);
    m_title->setText(QStringLiteral("%1的分享").arg(info.user_name));
    QString state = QStringLiteral("%1  过期时间：%2").arg(stateText, ExpiryText(info.expire_time));
    if (info.have_vio_file && info.share_state != 0)
        state += QStringLiteral("  <font color =#ff0000>文件内含违规内容<font>");
    m_state->setText(state);
    emit getUserFace(info.face);
    CheckButton *check = GetCheckBox();
    if (displayClass == 0) {
        check->SetChecked(true);
        check->setEnabled(true);
        m_prompt->hide();
        m_view->show();
    } else {
        check->SetChecked(false);
        // With the list hidden there are no rows on view to select, so the box is locked as well
        // as unticked.
        check->setEnabled(false);
        m_prompt->SetText(stateText);
        m_prompt->SetSubTextHidden(true);
        // Class 1 keeps save and refresh as the caller left them, since its text invites the user
        // to save before the check is done. The other classes hide both below.
        if (displayClass == 1) {
            m_prompt->SetText(QStringLiteral("文件正在系统审核中…"));
            m_prompt->SetSubText(
                QStringLiteral("高峰时段，审核时间可能较长，请耐心等候\n"
                               "可提前转存文件，待文件审核通过后将自动存到云盘中。"));
            m_prompt->SetSubTextHidden(false);
            m_prompt->SetMovie(QStringLiteral(":img/icon_status_sharing.gif"));
        } else {
            // Only class 3 replaces the state text with the given reason, and only when there is
            // one.
            if (displayClass == 3 && !info.forbid_reason.isEmpty())
                m_prompt->SetText(info.forbid_reason);
            m_prompt->SetImage(QStringLiteral("Illustration_Nothing"));
            m_save->hide();
            m_refresh->hide();
        }
        m_prompt->show();
        m_prompt->raise();
        m_view->hide();
    }
    // Runs even while the list is hidden, so that a share under check has ids to save. The first
    // page is loaded within this call and all its rows get selected, so the selection read next
    // belongs to the new share; an empty share leaves both buttons disabled.
    m_view->SetShare(share_code, receive_code);
    const bool selected = !m_view->GetSelectedIds().isEmpty();
    m_save->SetEnabled(selected);
    m_report->SetEnabled(selected);
}

void ShareFileDialog::ShowPath()
{
    m_pathBar->SetPath(&path);
}

void ShareFileDialog::onGetUserFace(QString face)
{
    ShareFace::Load(m_face, face, "ShareFileDialog::onGetUserFace");
}

void ShareFileDialog::OnNotifyMessage(QString msg, int type)
{
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
    m_toast->raise();
}

void ShareFileDialog::OnSelectChange(bool allSelected, int selectNum)
{
    // The header box follows the list here, while on_checkBox_clicked drives the list from the
    // box.
    GetCheckBox()->SetChecked(allSelected);
    m_save->SetEnabled(selectNum > 0);
    m_report->SetEnabled(selectNum > 0);
}

void ShareFileDialog::on_checkBox_clicked()
{
    m_view->SelectAll(GetCheckBox()->IsChecked(), true);
}

// The view emits this just before it navigates, so only the breadcrumb is extended here.
void ShareFileDialog::OnDirOpened(QString id, QString name)
{
    path.append({id, name});
    ShowPath();
}

void ShareFileDialog::OnPathClicked(QString id)
{
    // Drops entries from the end until the clicked one is last. With ids "", "5", "9", a click on
    // "5" removes "9" and a click on the root removes both.
    while (!path.isEmpty() && path.last().first != id)
        path.removeLast();
    ShowPath();
    // Not forced, so pages already loaded for this folder are not fetched again. After a failed
    // load the view's page is -1, so the same click tries again.
    m_view->SetNavPosition(id, 0, false);
}

void ShareFileDialog::OnShortcutActived(QKeyEvent *, int id)
{
    // Keys that arrive while the dialog is hidden must not change its list.
    if (!isVisible())
        return;
    switch (id) {
    case kRefresh:
        Refresh();
        break;
    case kSelectAll:
        m_view->SelectAll(true, true);
        break;
    case kUp:
    case kShiftUp:
        // Both ids take the same step; only the shifted one, 30, passes true to extend the
        // selection.
        m_view->SelectPrevious(id == kShiftUp, 1);
        break;
    case kDown:
    case kShiftDown:
        m_view->SelectNext(id == kShiftDown, 1);
        break;
    default:
        break;
    }
}

void ShareFileDialog::OnBtnClick()
{
    // The sender is known only when a signal calls this slot. Buttons not made here, such as those
    // of the base dialog, go to the base handler.
    QObject *button = sender();
    if (button == m_save) {
        SaveSelected();
    } else if (button == m_refresh) {
        Refresh();
    } else if (button == m_appeal) {
        OpenUrl(AppealUrl(snap_id), QString());
    } else if (button == m_report) {
        Report();
    } else {
        CBaseDialog::OnBtnClick();
    }
}

void ShareFileDialog::Report()
{
    const QString files = m_view->GetSelectedFilesJson();
    // The text is empty when nothing or only folders are selected, and then no page is opened.
    if (files.isEmpty())
        return;
    OpenUrl(ReportUrl(sharerId, snap_id), files);
}

QString ShareFileDialog::AppealUrl(const QString &snapId)
{
    return AppealPageUrl(QStringLiteral("source=4&source_key=") + snapId);
}

QString ShareFileDialog::ReportUrl(const QString &sharerId, const QString &snapId)
{
    // Both values are filled in one pass, so a "%2" inside the first would not be replaced.
    return WebPage(QStringLiteral("?ct=public_report&ac=report_H5&channel=shareFile"
                                  "&be_report_uid=%1&snap_id=%2")
                       .arg(sharerId, snapId));
}

// Deletes the whole thumbnail directory before asking for the share again. The reload rebuilds the
// path and forces the view to page 0 of the root, so a user inside a subfolder is taken back to
// the top.
void ShareFileDialog::Refresh()
{
    QDir(SettingManager::GetInstance()->GetThumbPath()).removeRecursively();
    emit getShareInfo();
    OnNotifyMessage(QStringLiteral("刷新成功"), 3);
}
