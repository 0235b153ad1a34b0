/*
 * Shows the recycle bin with its buttons, toolbar, column header and a tip on how long files are
 * kept. LoadPage records the bin as the requested folder in DataCenter, and LoadList has the view
 * load it. User actions end in calls on the view, whose signals come back to update the selection
 * display, the empty state and the toast. The tip depends on the user's VIP level, so a timer
 * repeats the lookup until the user is known. A message about too little space opens a box that
 * leads to the VIP page.
 */
#include "RecycleUI.h"

#include "CRecycleView.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/VipLevel.h"
#include "client/records/FileListRequest.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimerEvent>

#include <memory>

namespace {
const QString kBin = QString::fromLatin1(RecycleFolderId);
const QString kDefaultTip = QStringLiteral("文件保留15天后自动删除。升级VIP延长至30天");
int s_tipRetryMs = RecycleUI::kTipRetryMs;

QString VipPage()
{
    return ServiceHosts::Url(ServiceHosts::kVip, QStringLiteral("/"));
}

QLabel *HeaderLabel(QWidget *parent, const char *name, const QString &text, Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(align);
    return label;
}
} // namespace

RecycleUI::RecycleUI(QWidget *parent)
    : ListPageFrame(parent)
{
    // Has to come before CreateTopButtons, which already writes to the tip label through
    // UpdateRetentionTip.
    CreateForm();
    MakePrompt(QStringLiteral("暂无文件"));
    MakeToast();
    CreateTopButtons();
    CreateToolBar();
    m_view = new CRecycleView(this, 40, 40);
    SetList(m_view);
    ConnectView();
}

// The value is read when a page is constructed, so it has no effect on the timer of a page that
// already exists.
void RecycleUI::SetTipRetryForTest(int ms)
{
    s_tipRetryMs = ms;
}

void RecycleUI::CreateForm()
{
    // Creates the form first, because the header and the tip become children of GetForm().
    MakeForm("RecycleUI", QStringLiteral("#dddddd"));
    CreateHeader();
    // This text stands for as long as the user is unknown; unlike the one UpdateRetentionTip sets
    // for level 0, it has no link.
    m_tip = new QLabel(kDefaultTip, GetForm());
    m_tip->setObjectName(QStringLiteral("labelTip"));
    m_tip->setStyleSheet(QStringLiteral("color:#999999;"));
}

void RecycleUI::CreateHeader()
{
    auto *header = new QWidget(GetForm());
    QHBoxLayout *box = MakeHeader(header, 15, 20);
    // The selector matches by object name, which is not set in this function, so MakeHeader has to
    // name the widget widget_fileheader.
    header->setStyleSheet(QStringLiteral(
        "#widget_fileheader{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, "
        "y2:0, stop:0 rgba(225, 225, 225, 100), stop:1 rgba(225, 225, 225, 100));}"));
    box->setObjectName(QStringLiteral("horizontalLayout_header"));
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_headerIcon = HeaderLabel(header, "labelIcon", QString(), Qt::AlignCenter);
    m_headerIcon->setFixedSize(22, 22);
    box->addWidget(m_headerIcon);
    const Qt::Alignment centred = Qt::AlignCenter;
    m_headerName = HeaderLabel(header, "labelName", QStringLiteral("名称"), Qt::AlignLeft);
    box->addWidget(m_headerName);
    m_headerPosition = HeaderLabel(header, "labelPosition", QStringLiteral("原位置"), centred);
    box->addWidget(m_headerPosition);
    box->addWidget(
        HeaderLabel(header, "labelSize", QStringLiteral("大小"), Qt::AlignRight | Qt::AlignVCenter),
        1);
    box->addWidget(HeaderLabel(header, "labelType", QStringLiteral("类型"), centred), 1);
    box->addWidget(HeaderLabel(header, "labelModifyTime", QStringLiteral("删除时间"), centred), 1);
    box->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    connect(GetCheckBox(), &CheckButton::clicked, this, &RecycleUI::on_checkBox_clicked);
}

void RecycleUI::CreateTopButtons()
{
    m_back = new CLabelButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->SetText(QStringLiteral("返回"));
    m_back->SetIconSize(16);
    m_back->SetBackgroundImages(QStringLiteral("top_left"),
                                QStringLiteral("top_left_blue"),
                                QStringLiteral("top_left_blue"));
    // A button used as a caption: it is disabled, has the same grey for both colours and is left
    // out of the click connections below.
    m_title = new CLabelButton(this);
    m_title->SetText(QStringLiteral("回收站"));
    m_title->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(0x55, 0x55, 0x55));
    m_title->SetBottomBar(true);
    m_title->SetEnabled(false);
    m_refresh = BorderedButton(this, "refreshButton", QStringLiteral("刷新"));
    m_empty = BorderedButton(this, "emptyButton", QStringLiteral("清空"));
    m_back->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(0x27, 0x77, 0xf8));
    for (CLabelButton *button : {m_back, m_refresh, m_empty})
        connect(button, &CLabelButton::clicked, this, &RecycleUI::OnBtnClick);
    // True means that the user is not known yet; the timer then asks again until OnTipTimer stops
    // it.
    if (UpdateRetentionTip())
        m_tipTimerId = startTimer(s_tipRetryMs);
}

void RecycleUI::CreateToolBar()
{
    const QList<ToolItemInfo> tools{
        Tool(kRevert, QStringLiteral("还原"), "huishouzhan_huanyuan_blue"),
        Tool(kDelete, QStringLiteral("删除"), "Navigator_Delete_select")};
    connect(MakeToolBar(tools), &CToolBar::selected, this, &RecycleUI::OnToolSelected);
}

void RecycleUI::ConnectView()
{
    connect(m_view, &CRecycleView::notifyMessage, this, &RecycleUI::OnNotifyMessage);
    connect(m_view, &CListView::selectChange, this, &RecycleUI::OnSelectChange);
    connect(m_view, &CListView::shortcutActived, this, &RecycleUI::OnShortcutActived);
    connect(m_view, &CListView::empty, this, &RecycleUI::OnEmpty);
}

// Returns true while the lookup has to be repeated, that is, while there is no user id. Otherwise
// it writes the lasting text, 15 days with a link for level 0 and 30 days for any other level, and
// returns false.
bool RecycleUI::UpdateRetentionTip()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    if (user.userId.isEmpty())
        return true;
    if (GetVipLevel(user.vipMark, user.vipExpire) == 0) {
        m_tip->setText(QStringLiteral("文件保留15天后自动删除。<a href=\"%1\" "
                                      "style=\"color:rgb(36,173,255);text-decoration:none;\">"
                                      "升级VIP</a>延长至30天")
                           .arg(VipPage()));
        connect(
            m_tip,
            &QLabel::linkActivated,
            this,
            [](const QString &link) { OpenUrl(link, QString()); },
            Qt::UniqueConnection);
    } else {
        m_tip->setText(QStringLiteral("文件保留30天后自动删除"));
    }
    // No layout sizes this label, and UpdateLayout computes its left edge from its width, so the
    // width has to follow the new text; 5 pixels are added to the measured width.
    m_tip->setFixedWidth(GetHtmlTextWidth(m_tip->text()) + 5);
    return false;
}

void RecycleUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void RecycleUI::timerEvent(QTimerEvent *event)
{
    // An id of 0 stands for no running timer and must not match; events of other timers go on to
    // QWidget.
    if (event->timerId() == m_tipTimerId && m_tipTimerId != 0) {
        OnTipTimer();
        return;
    }
    QWidget::timerEvent(event);
}

// Once the tip has its lasting text, the timer is stopped and the page laid out again, because the
// label's new width moves its left edge. The id is cleared after killTimer, which still needs it.
void RecycleUI::OnTipTimer()
{
    if (UpdateRetentionTip())
        return;
    if (m_tipTimerId != 0)
        killTimer(m_tipTimerId);
    m_tipTimerId = 0;
    UpdateLayout();
}

void RecycleUI::LoadPage()
{
    ResetSelection();
    DataCenter::GetInstance()->SetFileListRequest(kBin, 0, QString(), QString(), 0, 0);
}

void RecycleUI::LoadList()
{
    m_view->LoadRecycleBin();
}

void RecycleUI::Refresh()
{
    ResetSelection();
    // The old node is removed before the new request; in the opposite order, the removal could
    // throw away what the request brings.
    DataCenter::GetInstance()->RemoveDirNode(kBin);
    m_view->RequestFolder(kBin);
    m_view->SetNavPosition(kBin, 0, true);
    OnNotifyMessage(QStringLiteral("刷新成功"), 3);
}

void RecycleUI::SelectAll()
{
    m_view->SelectAll(true, true);
}

void RecycleUI::DeleteForever()
{
    m_view->DeleteSelected();
}

void RecycleUI::OpenSelected()
{
    m_view->OpenSelectedPosition();
}

void RecycleUI::SelectPrevious(bool extend)
{
    m_view->SelectPrevious(extend, 1);
}

void RecycleUI::SelectNext(bool extend)
{
    m_view->SelectNext(extend, 1);
}

void RecycleUI::OnBtnClick()
{
    QObject *button = sender();
    if (button == m_refresh) {
        Refresh();
    } else if (button == m_empty) {
        m_view->EmptyRecycleBin();
    } else if (button == m_back) {
        if (PageNavigator *window = PageNavigator::Instance())
            window->ShowFileSystemPage();
    }
}

void RecycleUI::OnToolSelected(int command)
{
    if (command == kRevert) {
        // Restoring is confirmed here, while deleting is passed straight to the view.
        MyMessageBox box(
            this, QStringLiteral("信息提示"), QStringLiteral("确认要还原选中的文件吗？"));
        if (box.exec() == QDialog::Accepted)
            m_view->RevertSelected();
    } else if (command == kDelete) {
        m_view->DeleteSelected();
    }
}

void RecycleUI::OnNotifyMessage(QString msg, int type)
{
    // Lack of space is recognised by these words in the message, whatever its type. If their
    // wording changes, the user gets an ordinary toast and no offer to extend the space.
    if (msg.contains(QStringLiteral("空间不足"))) {
        ShowSpaceFullBox();
        return;
    }
    ShowToast(msg, type);
}

// Builds the box without running it, so it can be looked at without blocking. The caller owns the
// result.
MyMessageBox *RecycleUI::BuildSpaceFullBox(QWidget *parent)
{
    auto *box = new MyMessageBox(
        parent, QStringLiteral("信息提示"), QStringLiteral("抱歉，还原失败！网盘空间不足！"));
    box->setObjectName(QStringLiteral("spaceFullBox"));
    box->SetTipText(QStringLiteral("请释放适量的空间或扩容您的网盘，以便文件顺利还原。"));
    box->SetConfirmText(QStringLiteral("扩容空间"));
    return box;
}

void RecycleUI::ShowSpaceFullBox()
{
    // The page is the box's parent and would keep it until the page itself goes; the unique_ptr
    // deletes it when this function ends, which also takes it off the parent's list of children.
    std::unique_ptr<MyMessageBox> box(BuildSpaceFullBox(this));
    if (box->exec() == QDialog::Accepted)
        OpenUrl(VipPage(), QString());
}

void RecycleUI::OnSelectChange(bool allSelected, int selectNum)
{
    ShowSelection(allSelected, selectNum);
}

void RecycleUI::OnShortcutActived(QKeyEvent *, int id)
{
    ForwardShortcut(id);
}

void RecycleUI::OnEmpty(int, bool isempty)
{
    ShowEmpty(isempty);
}

void RecycleUI::on_checkBox_clicked()
{
    SelectAllFromCheckBox();
}

void RecycleUI::UpdateLayout()
{
    // The title row sits at y 15 and the button row at 68. The tip keeps 15 pixels from the right
    // edge: with w at 900 and a tip 305 wide, it starts at 580.
    const int w = width();
    m_back->setGeometry(10, 15, 70, 26);
    m_title->setGeometry(85, 15, 60, 26);
    m_refresh->setGeometry(15, 68, 60, 26);
    m_empty->setGeometry(85, 68, 60, 26);
    GetToolBar()->setGeometry(160, 68, GetToolBar()->GetTotalWidth(), 26);
    m_tip->move(w - m_tip->width() - 15, 72);
    LayoutHeader(w);
    LayoutFrame({105, 0, 5});
}

void RecycleUI::LayoutHeader(int width)
{
    // A width of 900 gives the name 263 and the position a constant 200; size, type and time share
    // the rest through their stretch of 1.
    m_headerName->setFixedWidth(qMax(0, (width - 110) / 3));
    // The label was created with Qt::AlignLeft alone, which does not centre the text vertically.
    m_headerName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_headerPosition->setFixedWidth(200);
}

void RecycleUI::RunKey(Key key, bool extend)
{
    // RunStepKey gets the key first, together with extend, and true ends the handling. The keys
    // below take no account of extend, and one that is not listed does nothing.
    if (RunStepKey(key, extend))
        return;
    switch (key) {
    case Key::Refresh:
        Refresh();
        break;
    case Key::SelectAll:
        SelectAll();
        break;
    case Key::Delete:
        DeleteForever();
        break;
    case Key::Open:
        OpenSelected();
        break;
    default:
        break;
    }
}
