#include "ShareUI.h"

#include "CShareView.h"
#include "ListHeaderRow.h"
#include "ListPage.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CToolBar.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

namespace {
const QString kShares = QString::fromLatin1(ShareFolderId);
const QString kRenewalOnText = QStringLiteral("自动续期");
const QString kRenewalOffText = QStringLiteral("取消自动续期");
constexpr int kToolBarX = 90;
constexpr int kToolBarY = 68;
constexpr int kToolBarHeight = 26;

ToolItemInfo Item(int command, const QString &text, const char *icon)
{
    ToolItemInfo item;
    item.command = command;
    item.text = text;
    item.icon = QString::fromLatin1(icon);
    return item;
}
} // namespace

ShareUI::ShareUI(QWidget *parent)
    : QWidget(parent)
{
    CreateForm();
    CreateToolBar();
    m_view = new CShareView(this, 40, 40);
    m_prompt = new CPromptNothing(this);
    m_prompt->SetText(QStringLiteral("暂无分享"));
    m_prompt->hide();
    m_toast = new CTipWindow(this);
    m_toast->hide();
    ConnectView();
    if (parent)
        setGeometry(255, 2, parent->width() - 258, parent->height() - 4);
}

CheckButton *ShareUI::GetCheckBox() const
{
    return m_header->GetCheckBox();
}

void ShareUI::CreateForm()
{
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("shareui"));
    m_form->setStyleSheet(
        QStringLiteral("background-color: transparent;\ncolor:#555555;\nborder:none;"));
    m_line = new QFrame(m_form);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setStyleSheet(QStringLiteral("border:1px solid #f2f4f8;"));
    const int dateWidth = GetDateTextWidth();
    m_header = new ListHeaderRow(m_form,
                                 {{QStringLiteral("状态"), 0, "labelState", 0},
                                  {QStringLiteral("有效时间"), 0, "labelTime", dateWidth},
                                  {QStringLiteral("分享时间"), 0, "labelModifyTime", dateWidth},
                                  {QStringLiteral("大小"), 0, "labelSize", 0},
                                  {QStringLiteral("已接收次数"), 0, "labelType", 0}},
                                 15);
    GetCheckBox()->SetChecked(false);
    m_header->show();
    connect(GetCheckBox(), &CheckButton::clicked, this, &ShareUI::on_checkBox_clicked);
    m_title = new CLabelButton(this);
    m_title->SetText(QStringLiteral("分享"));
    m_title->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(0x55, 0x55, 0x55));
    m_title->SetBottomBar(true);
    m_title->SetEnabled(false);
    m_title->setGeometry(10, 0, 50, 56);
    m_refresh = ListPage::BorderedButton(this, "refreshButton", QStringLiteral("刷新"));
    connect(m_refresh, &CLabelButton::clicked, this, &ShareUI::OnBtnClick);
}

void ShareUI::CreateToolBar()
{
    m_toolBar = new CToolBar(this);
    m_toolBar->AddItem(Item(kRenewal, kRenewalOnText, "xuqi_blue"));
    m_toolBar->AddItem(Item(kCopyLink, QStringLiteral("复制链接"), "copy_blue"));
    m_toolBar->AddItem(Item(kChangeCode, QStringLiteral("变更访问码"), "Share_bgfwm_blue"));
    m_toolBar->AddItem(Item(kAppeal, QStringLiteral("申诉"), "xuqi_blue"));
    m_toolBar->AddItem(Item(kCancelShare, QStringLiteral("取消分享"), "quxiao_blue"));
    m_toolBar->SetHasSelection(false);
    connect(m_toolBar, &CToolBar::selected, this, &ShareUI::OnToolSelected);
}

void ShareUI::ConnectView()
{
    connect(m_view, &CShareView::notifyMessage, this, &ShareUI::OnNotifyMessage);
    connect(m_view, &CListView::selectChange, this, &ShareUI::OnSelectChange);
    connect(m_view, &CListView::shortcutActived, this, &ShareUI::OnShortcutActived);
    connect(m_view, &CListView::empty, this, &ShareUI::OnEmpty);
}

void ShareUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void ShareUI::ResetSelection()
{
    GetCheckBox()->SetChecked(false);
    m_view->ClearSelection();
    m_toolBar->SetHasSelection(false);
}

void ShareUI::LoadPage()
{
    DataCenter::GetInstance()->SetFileListRequest(kShares, 0, QString(), QString(), 0, 0);
    m_view->SetNavPosition(kShares, 0, true);
}

void ShareUI::ReloadPage()
{
    GetCheckBox()->SetChecked(false);
    m_view->ClearSelection();
    DataCenter::GetInstance()->SetFileListRequest(kShares, 0, QString(), QString(), 0, 0);
    m_toolBar->SetHasSelection(false);
}

void ShareUI::Refresh()
{
    ResetSelection();
    DataCenter::GetInstance()->RemoveDirNode(kShares);
    m_view->RequestFolder(kShares);
    m_view->SetNavPosition(kShares, 0, true);
    OnNotifyMessage(QStringLiteral("刷新成功"), 3);
}

void ShareUI::SelectAll()
{
    m_view->SelectAll(true, true);
}

void ShareUI::CopySelectedLink()
{
    m_view->CopySelectedLinks();
}

void ShareUI::CancelSelectedShare()
{
    m_view->CancelSelectedShares();
}

void ShareUI::OpenSelected()
{
    const QStringList ids = m_view->GetSelectedIds();
    if (!ids.isEmpty())
        m_view->OpenItem(ids.first());
}

void ShareUI::OnBtnClick()
{
    if (sender() == m_refresh)
        Refresh();
}

void ShareUI::OnToolSelected(int command)
{
    switch (command) {
    case kCopyLink:
        m_view->CopySelectedLinks();
        break;
    case kChangeCode:
        if (m_view->ChangeSelectedCode())
            Refresh();
        break;
    case kRenewal: {
        const int result = m_view->SetAutoRenewal(m_renewalMode);
        if (result == 2) {
            const bool wasOn = m_renewalMode == CShareView::kRenewalOn;
            m_renewalMode = wasOn ? CShareView::kRenewalOff : CShareView::kRenewalOn;
            m_toolBar->SetItemText(kRenewal, wasOn ? kRenewalOffText : kRenewalOnText);
            PlaceToolBar();
        } else if (result == 1) {
            m_toolBar->SetHasSelection(false);
        }
        break;
    }
    case kCancelShare:
        m_view->CancelSelectedShares();
        break;
    case kAppeal:
        m_view->AppealSelected();
        break;
    default:
        break;
    }
}

void ShareUI::OnNotifyMessage(QString msg, int type)
{
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void ShareUI::OnSelectChange(bool allSelected, int selectNum)
{
    GetCheckBox()->SetChecked(allSelected);
    if (selectNum <= 0) {
        m_toolBar->SetHasSelection(false);
        return;
    }
    for (int command : {kCopyLink, kChangeCode, kRenewal, kAppeal})
        m_toolBar->SetItemHidden(command, true);
    int flags = 0;
    bool hasCode = false;
    m_renewalMode = m_view->GetSelectionFlags(&flags, &hasCode);
    if (m_renewalMode == CShareView::kRenewalOn)
        m_toolBar->SetItemText(kRenewal, kRenewalOnText);
    else if (m_renewalMode == CShareView::kRenewalOff)
        m_toolBar->SetItemText(kRenewal, kRenewalOffText);
    if (flags & CShareView::kExpired) {
        m_toolBar->SetItemHidden(kCopyLink, false);
        m_toolBar->SetItemText(kRenewal, QStringLiteral("续期"));
        m_renewalMode = CShareView::kRenew;
    }
    if (flags & CShareView::kActive)
        m_toolBar->SetItemHidden(kCopyLink, false);
    if (flags & CShareView::kCodeDefinable) {
        m_toolBar->SetItemText(
            kChangeCode, hasCode ? QStringLiteral("变更访问码") : QStringLiteral("添加访问码"));
    }
    if (flags & CShareView::kAppealable)
        m_toolBar->SetItemHidden(kAppeal, false);
    PlaceToolBar();
    m_toolBar->SetHasSelection(true);
}

void ShareUI::PlaceToolBar()
{
    m_toolBar->setGeometry(kToolBarX, kToolBarY, m_toolBar->GetTotalWidth(), kToolBarHeight);
}

void ShareUI::OnShortcutActived(QKeyEvent *, int id)
{
    ListPage::ForwardShortcut(this, id);
}

void ShareUI::OnEmpty(int, bool isempty)
{
    ListPage::ShowEmpty(m_prompt, GetCheckBox(), isempty);
}

void ShareUI::on_checkBox_clicked()
{
    m_view->SelectAll(GetCheckBox()->IsChecked(), true);
}

void ShareUI::UpdateLayout()
{
    const int w = width();
    const int h = height();
    m_form->setGeometry(0, 0, w, h);
    m_line->setGeometry(0, 56, w - 1, 1);
    m_refresh->setGeometry(15, 68, 60, 26);
    PlaceToolBar();
    m_header->setGeometry(0, 105, w, 30);
    m_header->GetName()->setFixedWidth(qMax(0, (w - 110) / 3));
    m_header->GetName()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->setGeometry(0, 135, w - 5, h - 140);
    m_view->UpdateLayout();
    m_toast->setGeometry(w - 332, h - 35, 330, 35);
    m_toast->UpdatePosition();
    m_prompt->setGeometry(m_view->geometry());
    m_prompt->raise();
    m_toast->raise();
}
