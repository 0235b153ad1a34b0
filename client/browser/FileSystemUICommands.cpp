// FileSystemUI: the command table, the command toolbar, the context, more and
// label menus, and the commands the main window's keys call.
#include "FileSystemUI.h"
#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/widgets/CMenuWidget.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CToolBar.h"

#include <QCursor>
#include <QMenu>
#include <QWidgetAction>

namespace {
// Turns command numbers into actions and builds the toolbar and menus that send them.
// OnToolSelected offers a number to RunViewCommand and then to RunPageCommand; both switches share
// one set of numbers, so a new command must be unused in both. Some commands open a further menu,
// whose choice comes back through OnMenuTriggered as another number. The builders return a new
// menu or null, and ShowMenu runs and deletes it. The methods at the end act on the current view
// directly or send a fixed number.
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

const int kEntryHeight = 30;

// Menu icons are the images of the scale the screen asks for.
QPixmap MenuIcon(const QString &name)
{
    // Starts as null so that a lookup that sets nothing ends in an empty pixmap and not in a read
    // through an unset pointer.
    QPixmap *pixmap = nullptr;
    Center()->GetPixmap(name, &pixmap, false);
    return pixmap ? *pixmap : QPixmap();
}

QMenu *NewMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The style sheet below selects by this name, so the two must change together. Selecting by
    // name also keeps the border off the widgets inside the menu.
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    return menu;
}

// The entry is drawn by a CMenuWidget, but the number sits in the action's data, where
// OnMenuTriggered reads it. The action owns its default widget and the menu owns the action, so
// deleting the menu frees both.
void AddEntry(QMenu *menu, int width, int command, const QString &text, const QString &icon)
{
    auto *entry = new CMenuWidget(menu);
    entry->setFixedSize(width, kEntryHeight);
    const QPixmap pixmap = MenuIcon(icon);
    entry->SetItem(text, &pixmap);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(entry);
    action->setText(text);
    action->setData(command);
    menu->addAction(action);
}
} // namespace

void FileSystemUI::BuildCommandBar()
{
    // The order here is the order on the bar. OnSelectionChanged hides items by these same
    // numbers, so renumbering one means changing it there too.
    static const struct
    {
        int command;
        const char *text;
        const char *icon;
    } items[] = {{1, "下载", "Download_blue"},
                 {2, "分享", "Navigator_Share_select"},
                 {3, "删除", "Navigator_Delete_select"},
                 {4, "重命名", "Rename_blue"},
                 {5, "星标", "Star_blue"},
                 {17, "标签", "Label_sel"},
                 {8, "更多", "gengduo_blue"}};
    for (const auto &entry : items) {
        ToolItemInfo item;
        item.command = entry.command;
        item.text = QString::fromUtf8(entry.text);
        item.icon = QString::fromLatin1(entry.icon);
        m_commandBar->AddItem(item);
    }
    connect(m_commandBar, &CToolBar::selected, this, &FileSystemUI::OnToolSelected);
}

void FileSystemUI::OnToolSelected(int command)
{
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    // The page is asked only about numbers the view did not take. A number in neither switch, such
    // as 9, just puts the focus back on the view.
    if (RunViewCommand(view, command) || RunPageCommand(view, command))
        return;
    view->setFocus(Qt::OtherFocusReason);
}

// The commands the view carries out itself.
bool FileSystemUI::RunViewCommand(CFileView *view, int command)
{
    switch (command) {
    case 1:
        view->DownloadSelected();
        return true;
    case 3:
        view->DeleteSelected();
        return true;
    case 4:
        view->RenameSelected();
        return true;
    case 5:
    case 6:
        // 5 sets the star and 6 removes it, and the toolbar's star follows the same value.
        // SelectAll comes last because StarSelected works on the selection that it changes.
        view->StarSelected(command == 5 ? 1 : 0);
        m_commandBar->SetStarState(command == 5 ? 1 : 0);
        if (command == 6)
            m_commandBar->SetHasSelection(true);
        UpdateNavigatorBar();
        view->SelectAll(false, true);
        return true;
    case 11:
    case 12:
        view->HideSelected(command == 11 ? 1 : 0);
        return true;
    case 13:
        view->ShowProperty();
        return true;
    case 14:
        view->OpenSelected();
        view->setFocus(Qt::OtherFocusReason);
        return true;
    case 15:
        view->OpenParentOfSelected();
        return true;
    case 70:
    case 71:
    case 72:
    case 73:
        // Maps 70 to 73 onto the label kinds 0 to 3, so 72 becomes 2. The entries in
        // BuildLabelMenu depend on this offset.
        view->LabelSelected(command - 70);
        return true;
    default:
        return false;
    }
}

// The commands of the page itself and of the main window.
bool FileSystemUI::RunPageCommand(CFileView *view, int command)
{
    switch (command) {
    case 2:
        ShareSelected();
        return true;
    case 7:
        MoveTo();
        return true;
    case 8:
        // The toolbar's more button opens the context menu in its shorter form.
        ShowContextMenu(true);
        return true;
    case 10:
        CopyTo();
        return true;
    case 17: {
        QStringList ids;
        view->GetSelectedItems(&ids);
        // Two or more items get the batch menu, whose choices return as 70 to 73. Otherwise no
        // menu is needed and the call is the one that 70 makes.
        if (ids.size() > 1)
            ShowMenu(BuildLabelMenu(), LabelMenuPosition());
        else
            view->LabelSelected(0);
        return true;
    }
    case 18:
        ExportDirTree();
        return true;
    case 19:
    case 86:
        // One handler serves both numbers: 19 sets the folder shortcut and 86 removes it.
        SetFolderShortcut(command == 19);
        return true;
    case 51: {
        PageNavigator *window = PageNavigator::Instance();
        // The toast appears only when NewLinkTask returns true. The command counts as handled
        // either way, so OnToolSelected does not move the focus.
        if (window && window->NewLinkTask())
            OnNotifyMessage(QStringLiteral("添加云下载成功！"), 3);
        return true;
    }
    case 84:
        if (PageNavigator *window = PageNavigator::Instance())
            window->ShowRecyclePage();
        return true;
    case 85:
        ToggleHiddenMode();
        return true;
    default:
        return false;
    }
}

void FileSystemUI::OnCustomContextMenuRequested(QPoint point)
{
    auto *view = qobject_cast<CFileView *>(sender());
    if (!view)
        view = GetCurrentView();
    // The point is in the coordinates of the view that sent it, so that view has to be asked. A
    // click beside the items opens nothing.
    if (!view || !view->HasItemAt(point))
        return;
    ShowContextMenu(false);
}

// One builder serves the right click and the toolbar's more button. The toolbar form leaves out
// the two open entries and the commands the bar itself carries. The result is null without a view
// or while the empty prompt is showing.
QMenu *FileSystemUI::BuildContextMenu(bool fromToolbar)
{
    CFileView *view = GetCurrentView();
    if (!view || m_browser->GetEmptyPrompt()->isVisible())
        return nullptr;
    const bool allHidden = view->IsSelectedAllPrivate();
    const bool allStarred = view->IsSelectedAllMarked();
    const bool restricted = view->IsSelectedAllBlocked();
    // An underscore in the folder id marks a pseudo folder. Only there is the entry for opening an
    // item's original folder offered.
    const bool inPseudo = view->GetDirId().contains(QLatin1Char('_'));
    QStringList folders;
    view->GetSelectedFolderIds(&folders);
    bool someShortcut = false;
    bool someNotShortcut = false;
    // Both flags can be set at once: one shortcut folder and one plain folder selected together
    // give the menu both the set and the cancel entry. Selected files play no part here.
    for (const QString &id : qAsConst(folders)) {
        if (Center()->IsShortcut(id))
            someShortcut = true;
        else
            someNotShortcut = true;
    }
    const bool rightClick = !fromToolbar;
    QMenu *menu = NewMenu(this);
    const int width = 148;
    // Each entry carries its own condition, and the order of the calls is the order in the menu.
    const auto add = [&](bool shown, int command, const char *text, const char *icon) {
        if (shown)
            AddEntry(menu, width, command, QString::fromUtf8(text), QString::fromLatin1(icon));
    };
    add(rightClick && !restricted, 14, "打开", "wenjianjia");
    add(rightClick && inPseudo, 15, "打开原目录", "wenjianjia");
    add(rightClick && !restricted, 1, "下载", "Download");
    add(rightClick && !restricted, 2, "分享", "Navigator_Share");
    add(rightClick, 3, "删除", "Navigator_Delete");
    add(rightClick && !restricted, 4, "重命名", "Rename");
    // Only a selection that is starred throughout offers to remove the star; a mixed one offers to
    // set it.
    if (allStarred)
        add(rightClick && !restricted, 6, "取消星标", "star_delete");
    else
        add(rightClick && !restricted, 5, "星标", "Star");
    add(rightClick && !restricted, 17, "标签", "Label");
    add(!restricted, 7, "移动", "Move");
    add(!restricted, 10, "复制到", "CopyTo");
    if (allHidden)
        add(!restricted, 12, "取消加密", "Unlock");
    else
        add(!restricted, 11, "加密隐藏", "Lock");
    add(!folders.isEmpty() && someNotShortcut, 19, "设为分类", "file_classify");
    add(!folders.isEmpty() && someShortcut, 86, "取消分类", "file_classify_cancel");
    add(!folders.isEmpty(), 18, "目录树", "Tree");
    // Counted before the property entry is added, whose row is part of the 32 below: 30 for the
    // row and 2 for the border. Five entries before it give 30 * 5 + 32 = 182. The width likewise
    // is 148 plus 2.
    const int counted = menu->actions().size();
    add(true, 13, "属性", "Property");
    menu->setFixedSize(150, kEntryHeight * counted + 32);
    connect(menu, &QMenu::triggered, this, &FileSystemUI::OnMenuTriggered);
    return menu;
}

void FileSystemUI::ShowContextMenu(bool fromToolbar)
{
    QMenu *menu = BuildContextMenu(fromToolbar);
    if (!menu)
        return;
    QPoint at = QCursor::pos();
    if (fromToolbar) {
        // From the toolbar the menu opens at the bar's lower right corner, turned into screen
        // coordinates as exec expects; a right click uses the cursor.
        at = m_commandBar->mapToGlobal(
            QPoint(m_commandBar->GetTotalWidth(), m_commandBar->height()));
    }
    ShowMenu(menu, at);
}

QMenu *FileSystemUI::BuildMoreMenu()
{
    if (!GetCurrentView())
        return nullptr;
    QString token;
    int hidden = 0;
    Center()->GetHiddenState(&token, &hidden);
    QMenu *menu = NewMenu(this);
    AddEntry(menu, 146, 84, QStringLiteral("回收站"), QStringLiteral("Navigator_Delete"));
    AddEntry(menu,
             146,
             85,
             hidden != 0 ? QStringLiteral("退出隐藏模式") : QStringLiteral("进入隐藏模式"),
             QStringLiteral("hidemode"));
    // Two rows of 30 and 2 for the border make 62, so a further entry needs 30 more.
    menu->setFixedSize(148, 62);
    connect(menu, &QMenu::triggered, this, &FileSystemUI::OnMenuTriggered);
    return menu;
}

QMenu *FileSystemUI::BuildLabelMenu()
{
    if (!GetCurrentView())
        return nullptr;
    static const struct
    {
        int command;
        const char *text;
        const char *icon;
    } entries[] = {{70, "批量添加", "add_pl"},
                   {71, "批量重设", "set_pl"},
                   {72, "批量替换", "change_pl"},
                   {73, "批量移除", "delete_pl"}};
    QMenu *menu = NewMenu(this);
    for (const auto &entry : entries) {
        AddEntry(menu,
                 128,
                 entry.command,
                 QString::fromUtf8(entry.text),
                 QString::fromLatin1(entry.icon));
    }
    // Four rows of 30 and 2 for the border make 122, and entries of 128 make a width of 130.
    menu->setFixedSize(130, 122);
    connect(menu, &QMenu::triggered, this, &FileSystemUI::OnMenuTriggered);
    return menu;
}

QPoint FileSystemUI::LabelMenuPosition() const
{
    // Subtracting the entry width lines the menu up with the bar's right end: a bar of 400 puts it
    // at x 272, 5 pixels below the bar.
    return m_commandBar->mapToGlobal(
        QPoint(m_commandBar->GetTotalWidth() - 128, m_commandBar->height() + 5));
}

void FileSystemUI::OnOperateFiles(int type, QString parent, QString ids)
{
    if (CFileView *view = GetCurrentView())
        view->OperateFiles(type, parent, ids);
}

void FileSystemUI::OpenSelected()
{
    // Goes through the command number, so the view also gets the focus back after opening.
    if (isVisible())
        OnToolSelected(14);
}

void FileSystemUI::ShowProperty()
{
    if (CFileView *view = GetCurrentView())
        view->ShowProperty();
}

void FileSystemUI::DeleteSelected()
{
    // A page out of view must not delete a selection the user cannot see.
    if (!isVisible())
        return;
    if (CFileView *view = GetCurrentView())
        view->DeleteSelected();
}

void FileSystemUI::StarSelected()
{
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    // Read before StarSelected changes it. If everything is starred the stars come off; otherwise
    // the whole selection is starred.
    const bool star = !view->IsSelectedAllMarked();
    view->StarSelected(star ? 1 : 0);
    m_commandBar->SetStarState(star ? 1 : 0);
    UpdateNavigatorBar();
    view->SelectAll(false, true);
}
