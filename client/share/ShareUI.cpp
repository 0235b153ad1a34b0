/*
 * Runs the page that lists the user's own shares: it requests the share folder through DataCenter,
 * shows it in a CShareView and passes tool bar, shortcut and key commands on to that view.
 * Selection changes flow back from the view and decide which tools are offered and what the
 * renewal tool does next. That next step is held in m_renewalMode, which both the selection
 * handler and the tool handler write. Messages from the view end up in the page's toast.
 */
#include "ShareUI.h"

#include "CShareView.h"
#include "ListHeaderRow.h"
#include "client/core/DataCenter.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
const QString kShares = QString::fromLatin1(ShareFolderId);
const QString kRenewalOnText = QStringLiteral("自动续期");
const QString kRenewalOffText = QStringLiteral("取消自动续期");
constexpr int kToolBarX = 90;
constexpr int kToolBarY = 68;
constexpr int kToolBarHeight = 26;
} // namespace

// The order matters: ConnectView needs m_view, and the layout code dereferences the header and
// refresh button that CreateForm makes.
ShareUI::ShareUI(QWidget *parent)
    : ListPageFrame(parent)
{
    CreateForm();
    CreateToolBar();
    m_view = new CShareView(this, 40, 40);
    SetList(m_view);
    MakePrompt(QStringLiteral("暂无分享"));
    MakeToast();
    ConnectView();
    // Leaves 255 pixels free on the left, 3 on the right and 2 above and below: a parent of 1000
    // by 640 gives a page of 742 by 636. Without a parent the caller has to set the geometry.
    if (parent)
        setGeometry(255, 2, parent->width() - 258, parent->height() - 4);
}

void ShareUI::CreateForm()
{
    MakeForm("shareui", QStringLiteral("#f2f4f8"));
    const int dateWidth = GetDateTextWidth();
    // The two time columns get a width measured from date text so that a full date fits; the other
    // columns pass 0.
    m_header = new ListHeaderRow(GetForm(),
                                 {{QStringLiteral("状态"), 0, "labelState", 0},
                                  {QStringLiteral("有效时间"), 0, "labelTime", dateWidth},
                                  {QStringLiteral("分享时间"), 0, "labelModifyTime", dateWidth},
                                  {QStringLiteral("大小"), 0, "labelSize", 0},
                                  {QStringLiteral("已接收次数"), 0, "labelType", 0}},
                                 15);
    // The header's box is handed to the frame as the select-all box; the click connection below
    // and OnSelectChange then reach it through GetCheckBox().
    SetHeader(m_header, m_header->GetCheckBox());
    m_header->show();
    connect(GetCheckBox(), &CheckButton::clicked, this, &ShareUI::on_checkBox_clicked);
    m_title = new CLabelButton(this);
    m_title->SetText(QStringLiteral("分享"));
    m_title->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(0x55, 0x55, 0x55));
    m_title->SetBottomBar(true);
    // The title looks like a button but is only a caption, so it is disabled and has the same
    // colour for both of its text states.
    m_title->SetEnabled(false);
    m_title->setGeometry(10, 0, 50, 56);
    m_refresh = BorderedButton(this, "refreshButton", QStringLiteral("刷新"));
    connect(m_refresh, &CLabelButton::clicked, this, &ShareUI::OnBtnClick);
}

void ShareUI::CreateToolBar()
{
    const QList<ToolItemInfo> tools{
        Tool(kRenewal, kRenewalOnText, "xuqi_blue"),
        Tool(kCopyLink, QStringLiteral("复制链接"), "copy_blue"),
        Tool(kChangeCode, QStringLiteral("变更访问码"), "Share_bgfwm_blue"),
        Tool(kAppeal, QStringLiteral("申诉"), "xuqi_blue"),
        Tool(kCancelShare, QStringLiteral("取消分享"), "quxiao_blue")};
    connect(MakeToolBar(tools), &CToolBar::selected, this, &ShareUI::OnToolSelected);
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

// Sets the request for the share folder before moving the view there, both with the same folder
// key.
void ShareUI::LoadPage()
{
    DataCenter::GetInstance()->SetFileListRequest(kShares, 0, QString(), QString(), 0, 0);
    m_view->SetNavPosition(kShares, 0, true);
}

// Unlike LoadPage, clears the selection first and leaves the view's position alone.
void ShareUI::ReloadPage()
{
    ResetSelection();
    DataCenter::GetInstance()->SetFileListRequest(kShares, 0, QString(), QString(), 0, 0);
}

// Drops the cached folder node before asking for the folder again, so the list is not filled from
// the old entries. The selection goes first, because its rows are about to be replaced.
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

// Opens just the first of several selected shares; an empty selection does nothing.
void ShareUI::OpenSelected()
{
    const QStringList ids = m_view->GetSelectedIds();
    if (!ids.isEmpty())
        m_view->OpenItem(ids.first());
}

void ShareUI::OnBtnClick()
{
    // sender() is null when the slot is called directly, so such a call does nothing; code that
    // wants a refresh should call Refresh().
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
        // The list is fetched again only when the view reports that the code was changed; a false
        // result leaves the page and its selection as they are.
        if (m_view->ChangeSelectedCode())
            Refresh();
        break;
    case kRenewal: {
        // The mode passed here was chosen by the last selection change or by the previous run of
        // this command. Results other than 1 and 2 leave the tool bar and the mode untouched.
        const int result = m_view->SetAutoRenewal(m_renewalMode);
        if (result == 2) {
            // After result 2 the tool offers the opposite step: kRenewalOn becomes kRenewalOff
            // with the cancel wording, and a mode other than kRenewalOn becomes kRenewalOn.
            const bool wasOn = m_renewalMode == CShareView::kRenewalOn;
            m_renewalMode = wasOn ? CShareView::kRenewalOff : CShareView::kRenewalOn;
            GetToolBar()->SetItemText(kRenewal, wasOn ? kRenewalOffText : kRenewalOnText);
            // The new wording can change the bar's total width, so its geometry has to be set
            // again.
            PlaceToolBar();
        } else if (result == 1) {
            GetToolBar()->SetHasSelection(false);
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
    ShowToast(msg, type);
}

// Called by the view on each selection change. With nothing selected the bar is switched to its
// no-selection state and the mode keeps its last value, which the next real selection overwrites.
void ShareUI::OnSelectChange(bool allSelected, int selectNum)
{
    GetCheckBox()->SetChecked(allSelected);
    CToolBar *tools = GetToolBar();
    if (selectNum <= 0) {
        tools->SetHasSelection(false);
        return;
    }
    // Clears what the previous selection offered before this one is judged. Cancelling a share is
    // not in the list, so its visibility does not depend on the flags.
    for (int command : {kCopyLink, kChangeCode, kRenewal, kAppeal})
        tools->SetItemHidden(command, true);
    int flags = 0;
    bool hasCode = false;
    m_renewalMode = m_view->GetSelectionFlags(&flags, &hasCode);
    if (m_renewalMode == CShareView::kRenewalOn)
        tools->SetItemText(kRenewal, kRenewalOnText);
    else if (m_renewalMode == CShareView::kRenewalOff)
        tools->SetItemText(kRenewal, kRenewalOffText);
    if (flags & CShareView::kExpired) {
        tools->SetItemHidden(kCopyLink, false);
        tools->SetItemText(kRenewal, QStringLiteral("续期"));
        m_renewalMode = CShareView::kRenew;
    }
    if (flags & CShareView::kActive)
        tools->SetItemHidden(kCopyLink, false);
    if (flags & CShareView::kCodeDefinable) {
        tools->SetItemText(kChangeCode,
                           hasCode ? QStringLiteral("变更访问码") : QStringLiteral("添加访问码"));
    }
    if (flags & CShareView::kAppealable)
        tools->SetItemHidden(kAppeal, false);
    // Placed after the visibility and text changes, since the width is read from the bar as it
    // stands now.
    PlaceToolBar();
    tools->SetHasSelection(true);
}

void ShareUI::PlaceToolBar()
{
    GetToolBar()->setGeometry(kToolBarX, kToolBarY, GetToolBar()->GetTotalWidth(), kToolBarHeight);
}

void ShareUI::OnShortcutActived(QKeyEvent *, int id)
{
    ForwardShortcut(id);
}

void ShareUI::OnEmpty(int, bool isempty)
{
    ShowEmpty(isempty);
}

void ShareUI::on_checkBox_clicked()
{
    SelectAllFromCheckBox();
}

// Relies on widgets made in CreateForm and CreateToolBar, so it must not be called before them.
void ShareUI::UpdateLayout()
{
    const int w = width();
    m_refresh->setGeometry(15, 68, 60, 26);
    PlaceToolBar();
    // Uses the same formula as ShareRowStart::Bind, (740 - 110) / 3 = 210 for a width of 740, so
    // the header's name column matches the rows. Change the 110 in both places or the columns
    // drift apart.
    m_header->GetName()->setFixedWidth(qMax(0, (w - 110) / 3));
    m_header->GetName()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LayoutFrame({105, 0, 5});
}

void ShareUI::SelectPrevious(bool extend)
{
    m_view->SelectPrevious(extend, 1);
}

void ShareUI::SelectNext(bool extend)
{
    m_view->SelectNext(extend, 1);
}

void ShareUI::RunKey(Key key, bool extend)
{
    // Step keys are offered to the shared handler first; the switch sees just the keys it did not
    // take.
    if (RunStepKey(key, extend))
        return;
    switch (key) {
    case Key::Refresh:
        Refresh();
        break;
    case Key::SelectAll:
        SelectAll();
        break;
    case Key::Copy:
        CopySelectedLink();
        break;
    case Key::Delete:
        CancelSelectedShare();
        break;
    case Key::Open:
        OpenSelected();
        break;
    default:
        break;
    }
}
