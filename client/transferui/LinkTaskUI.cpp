// LinkTaskUI: the page, its buttons and the list's requests.
#include "LinkTaskUI.h"

#include "CLinkTaskListView.h"
#include "NewLinkTaskDialog.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/records/CDirNode.h"
#include "client/widgets/CMenuWidget.h"
#include "client/widgets/CToolBar.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

#include <memory>

namespace {
// Builds the page's widgets and routes buttons, menus, the tool bar and shortcuts to m_list, which
// does the work on the tasks. A button press arrives in OnBtnClick, a clear-menu choice in
// onClearMenuTrig and a choice from the list's own menu in onMenuTrig. Reloads clear the selection
// first, and messages from the list and from the page both end up in ShowToast. The constructor
// has to create the buttons, list and tool bar before the first layout, because UpdateLayout uses
// them without testing for null.
constexpr int kClearKinds = 4;

QLabel *HeaderLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QSpacerItem *Spacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}
} // namespace

LinkTaskUI::LinkTaskUI(QWidget *parent)
    : ListPageFrame(parent)
{
    setObjectName(QStringLiteral("LinkTaskUI"));
    // The widget is still hidden here, so Qt holds the resize event back until just before the
    // first show. By then the buttons that UpdateLayout positions exist.
    resize(744, 570);
    BuildHeader();
    m_new = AddButton("btnNew", QStringLiteral("新建"));
    m_refresh = AddButton("btnRefresh", QStringLiteral("刷新"));
    m_clear = AddButton("btnClear", QStringLiteral("清空"));
    m_list = new CLinkTaskListView(this, 64, 64);
    // With this policy Qt emits customContextMenuRequested for a right click instead of calling
    // the list's contextMenuEvent.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    SetList(m_list);
    MakeToast();
    MakePrompt(QStringLiteral("暂无云下载"));
    CToolBar *toolBar
        = MakeToolBar({Tool(kDeleteCommand, QStringLiteral("删除"), "Navigator_Delete_select")});
    toolBar->setObjectName(QStringLiteral("toolBar"));
    connect(m_list, &CLinkTaskListView::notifyMessage, this, &LinkTaskUI::OnNotifyMessage);
    connect(m_list, &CLinkTaskListView::triggered, this, &LinkTaskUI::onMenuTrig);
    connect(m_list, &CListView::selectChange, this, &LinkTaskUI::OnSelectChange);
    connect(m_list, &CListView::shortcutActived, this, &LinkTaskUI::OnShortcutActived);
    connect(toolBar, &CToolBar::selected, this, &LinkTaskUI::OnToolSelected);
}

void LinkTaskUI::BuildHeader()
{
    m_header = new QWidget(this);
    QHBoxLayout *layout = MakeHeader(m_header, 17, 24);
    m_header->setStyleSheet(QStringLiteral("#widget_fileheader{background-color: #f5f5f5;}"
                                           "QLabel{background-color: transparent;\ncolor:#555555;"
                                           "\nborder:none;}"));
    layout->setObjectName(QStringLiteral("horizontalLayout_header_2"));
    layout->setSpacing(5);
    layout->addSpacerItem(Spacer(10, 20));
    QLabel *icon = HeaderLabel(m_header, "labelIcon", QString());
    icon->setFixedSize(22, 22);
    layout->addWidget(icon);
    // The name and size columns share the width left by the fixed parts in the ratio 3 to 2: of
    // 100 spare pixels the name gets 60 and the size 40. The status (350) and operation (125)
    // columns keep their width when the page is resized.
    layout->addWidget(HeaderLabel(m_header, "labelName", QStringLiteral("名称")), 3);
    QLabel *size = HeaderLabel(m_header, "labelSize", QStringLiteral("大小"));
    size->setAlignment(Qt::AlignCenter);
    layout->addWidget(size, 2);
    QLabel *status = HeaderLabel(m_header, "labelStatus", QStringLiteral("状态"));
    status->setFixedWidth(350);
    status->setAlignment(Qt::AlignCenter);
    layout->addWidget(status);
    QLabel *operate = HeaderLabel(m_header, "labelOperate", QStringLiteral("操作"));
    operate->setFixedWidth(125);
    operate->setAlignment(Qt::AlignCenter);
    layout->addWidget(operate);
    layout->addSpacerItem(Spacer(20, 20));
    connect(GetCheckBox(), &CheckButton::clicked, this, &LinkTaskUI::on_checkBox_clicked);
}

// Every button made here reports to the one slot OnBtnClick, which tells them apart by sender(). A
// new button therefore also needs a branch there, or its click does nothing.
CLabelButton *LinkTaskUI::AddButton(const char *name, const QString &text)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->SetText(text);
    button->setAlignment(Qt::AlignCenter);
    button->SetColors(Qt::white,
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x55, 0x55, 0x55),
                      Qt::white);
    button->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    connect(button, &CLabelButton::clicked, this, &LinkTaskUI::OnBtnClick);
    return button;
}

void LinkTaskUI::UpdateLayout()
{
    // The three buttons are 60 wide with gaps of 10, so the last one ends at x 210. The tool bar
    // starts at 290, level with them, and takes whatever width its tools add up to.
    m_new->setGeometry(10, 10, 60, 26);
    m_refresh->setGeometry(80, 10, 60, 26);
    m_clear->setGeometry(150, 10, 60, 26);
    GetToolBar()->setGeometry(290, 10, GetToolBar()->GetTotalWidth(), 26);
    LayoutFrame({49, 1, 16});
}

void LinkTaskUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void LinkTaskUI::OnBtnClick()
{
    // sender() is set only while a signal is being delivered, so this slot is of no use as a plain
    // function call.
    QObject *button = sender();
    if (button == m_new)
        ShowNewLinkTaskDialog();
    else if (button == m_refresh)
        Refresh();
    else if (button == m_clear)
        ShowClearMenu();
}

bool LinkTaskUI::ShowNewLinkTaskDialog()
{
    // The dialog is built on first use and then kept. Its constructor already ends with Reset(),
    // so only later openings need the explicit call to empty the box and fetch the quota again.
    if (!m_dialog)
        m_dialog = new NewLinkTaskDialog(this);
    else
        m_dialog->Reset();
    const bool accepted = m_dialog->exec() == QDialog::Accepted;
    // A torrent task can be added without the dialog being accepted, hence the second condition.
    // The reload is skipped while the page is not visible.
    if ((accepted || m_dialog->IsBtTaskAdded()) && isVisible()) {
        ResetSelection();
        m_list->Reload(true, true);
    }
    // This runs even after a cancel: a count above zero starts the refresh timer whichever way the
    // dialog was closed.
    if (m_list->RefreshTaskCount(false) > 0)
        m_list->StartRefreshTimer();
    // Reports only whether the dialog was accepted, so closing it after adding just a torrent task
    // still returns false.
    return accepted;
}

void LinkTaskUI::SelectPrevious(bool extend)
{
    m_list->SelectPrevious(extend, 1);
}

void LinkTaskUI::SelectNext(bool extend)
{
    m_list->SelectNext(extend, 1);
}

void LinkTaskUI::UpdateView()
{
    ResetSelection();
    m_list->Reload(true, true);
}

void LinkTaskUI::Refresh()
{
    UpdateView();
    OnNotifyMessage(QStringLiteral("刷新成功"), 3);
}

void LinkTaskUI::CopyLink()
{
    m_list->CopySelectedLink();
}

void LinkTaskUI::DeleteSelected()
{
    m_list->DeleteSelected();
}

void LinkTaskUI::OpenSelected()
{
    m_list->OpenFirstSelected();
}

void LinkTaskUI::SelectAll()
{
    m_list->SelectAll(true, true);
}

QMenu *LinkTaskUI::BuildClearMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("clearLinkMenu"));
    menu->setStyleSheet(
        QStringLiteral("#clearLinkMenu{margin:0px; background:#ffffff; border:1px solid #e1e1e1}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    // The size is tied to kClearKinds: four entries of 30 take 120 of the 126 pixels, and an
    // entry's 148 leaves one pixel of border on each side. A fifth kind would need 150 and no
    // longer fit.
    menu->setFixedSize(150, 126);
    for (int kind = 0; kind < kClearKinds; ++kind) {
        const QString text = CLinkTaskListView::GetClearKindText(kind, nullptr);
        auto *entry = new CMenuWidget(menu);
        entry->setFixedSize(148, 30);
        entry->SetItem(text, nullptr);
        auto *action = new QWidgetAction(menu);
        // The action takes ownership of the entry widget, and the menu owns the action, so
        // deleting the menu frees the whole set.
        action->setDefaultWidget(entry);
        action->setText(text);
        // The kind's index travels in the action's data and comes back in onClearMenuTrig, so
        // GetClearKindText and ClearTasks have to number the kinds alike.
        action->setData(kind);
        menu->addAction(action);
    }
    connect(menu, &QMenu::triggered, this, &LinkTaskUI::onClearMenuTrig);
    return menu;
}

void LinkTaskUI::ShowClearMenu()
{
    // exec() blocks until the menu closes, and triggered is delivered before it returns, so the
    // action is still alive in onClearMenuTrig. The menu is deleted on leaving this scope, not
    // kept by the page until its own end.
    std::unique_ptr<QMenu> menu(BuildClearMenu());
    menu->exec(m_clear->mapToGlobal(QPoint(0, m_clear->height())));
}

void LinkTaskUI::onClearMenuTrig(QAction *action)
{
    if (action)
        m_list->ClearTasks(action->data().toInt());
}

void LinkTaskUI::onMenuTrig(QAction *action, QString param)
{
    if (!action)
        return;
    // The action's data decides what param means: a folder id for kOpenFolder, the text for the
    // clipboard for kCopyLink. Other values are ignored here.
    const int data = action->data().toInt();
    if (data == CLinkTaskListView::kOpenFolder) {
        OpenFolder(param);
    } else if (data == CLinkTaskListView::kCopyLink) {
        QClipboard *clipboard = QApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->setText(param);
        OnNotifyMessage(QStringLiteral("复制成功"), 3);
    }
}

void LinkTaskUI::OpenFolder(const QString &folderId)
{
    if (folderId.isEmpty())
        return;
    DataCenter *center = DataCenter::GetInstance();
    center->RemoveDirNode(folderId);
    QString token;
    int shown = 0;
    center->GetHiddenState(&token, &shown);
    // The folder is looked up only when the hidden state is 0; otherwise the page switches to it
    // directly. Of the lookup, only GetPrivate() == 1 stops the jump, with a notice that the
    // folder does not exist. The request's return value and error text are not consulted.
    if (shown == 0) {
        CDirNode folder;
        folder.SetId(folderId);
        QString error;
        Requester::GetInstance()->GetDetailInfor(&folder, &error);
        if (folder.GetPrivate() == 1) {
            OnNotifyMessage(QStringLiteral("云端目录不存在"), 1);
            return;
        }
    }
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(1, folderId);
}

void LinkTaskUI::OnEmpty(int mode, bool isempty)
{
    Q_UNUSED(mode)
    ShowEmpty(isempty);
}

void LinkTaskUI::OnSelectChange(bool allSelected, int selectNum)
{
    ShowSelection(allSelected, selectNum);
}

void LinkTaskUI::OnNotifyMessage(QString msg, int type)
{
    ShowToast(msg, type);
}

void LinkTaskUI::OnShortcutActived(QKeyEvent *event, int id)
{
    Q_UNUSED(event)
    ForwardShortcut(id);
}

void LinkTaskUI::OnToolSelected(int command)
{
    if (command == kDeleteCommand)
        m_list->DeleteSelected();
}

void LinkTaskUI::on_checkBox_clicked()
{
    SelectAllFromCheckBox();
}
