// FolderBrowser: moving between positions, back and forward, leaving search,
// refreshing, the path bar, hidden mode and the shortcut bar.
#include "FolderBrowser.h"
#include "client/api/Requester.h"
#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FolderSource.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/ShortcutInfo.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CShortcutItemSimpleUI.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace {
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

const int kMenuWidth = 600;
const int kMenuMaxHeight = 400;
// Matches the menu's maximum height: 10 pixels above the area, 380 for the area and 10 below make
// 400. Change the two together.
const int kMenuScrollHeight = 380;
} // namespace

// Only moves the view; storing the position in the source and recording it in the history are left
// to the caller. The column view gets just the folder and the refresh flag, so page, scope, key
// and filter have no effect in that mode.
void FolderBrowser::ShowPosition(const FileListRequest &request, bool refresh)
{
    if (m_viewMode == kColumnMode) {
        m_columnView->OpenPath(request.cid, refresh);
        return;
    }
    if (CFileView *view = GetCurrentView()) {
        view->SetNavPosition(
            request.cid, request.page, refresh, request.scopeId, request.key, request.filterType);
    }
}

void FolderBrowser::ClearCurrentSelection()
{
    if (CFileView *view = GetCurrentView())
        view->ClearSelection();
}

// ExitSearch has to come first: it stores and records a position of its own, which would otherwise
// replace the clicked folder.
void FolderBrowser::OnPathClicked(QString id)
{
    ExitSearch();
    FileListRequest request;
    request.cid = id;
    m_source->SetPosition(request);
    // Filled in for the history entry, from which StepHistory restores the view mode.
    request.viewMode = m_viewMode;
    m_history->Set(request);
    if (m_viewMode == kColumnMode) {
        m_columnView->OpenPath(id, false);
        // The list view reports through its updatePath signal, which is connected to this slot;
        // the column branch calls it directly.
        OnUpdatePath();
    } else {
        m_listView->SetNavPosition(id, 0, false, QString(), QString(), 0);
    }
    ClearCurrentSelection();
}

// Records a move the view reported. Neither the source nor the view is positioned here, only the
// history and its buttons.
void FolderBrowser::OnOpenDir(QString id)
{
    FileListRequest request;
    request.cid = id;
    request.viewMode = m_viewMode;
    m_history->Set(request);
    UpdateHistoryButtons();
}

// The common way to jump to a folder by id, used by OpenDir, the shortcut bar and its popup. It
// checks the folder against hidden mode, switches the view, then stores, shows and records the
// position.
void FolderBrowser::OpenDirById(int viewMode, QString id)
{
    emit commandSelectionGone();
    QString token;
    int hidden = 0;
    Center()->GetHiddenState(&token, &hidden);
    // With hidden mode off, the folder's details are fetched first, and a private folder or a
    // failed lookup leads to the root instead: id "123" with private 1 becomes "0". With hidden
    // mode on, no lookup is made.
    if (hidden == 0) {
        CDirNode folder;
        folder.SetId(id);
        QString error;
        if (Requester::GetInstance()->GetDetailInfor(&folder, &error) < 0
            || folder.GetPrivate() == 1)
            id = QStringLiteral("0");
    }
    // Must precede GetCurrentView and the test of m_viewMode below, so that both refer to the new
    // mode.
    ChangeView(viewMode);
    if (CFileView *view = GetCurrentView()) {
        FileListRequest request = StoreFolderRequest(id);
        if (m_viewMode == kColumnMode)
            m_columnView->ShowInCurrentColumn(id);
        else
            view->SetNavPosition(id, 0, true, QString(), QString(), 0);
        request.viewMode = viewMode;
        m_history->Set(request);
        UpdateHistoryButtons();
    }
    // The old folder's selection leaves with it, its count line too.
    ClearCurrentSelection();
}

void FolderBrowser::OpenDir(QString id)
{
    OpenDirById(m_viewMode, id);
}

// Goes back from a search or filter page to the real folder behind it and reloads that folder. It
// does the same when no search is showing: the current folder is then reloaded and recorded. Where
// the source cannot search, nothing happens, so callers need not check.
void FolderBrowser::ExitSearch()
{
    if (!m_source->CanSearch())
        return;
    emit progressHidden();
    m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
    m_emptyPrompt->SetSubTextHidden(false);
    const FileListRequest current = Position();
    FileListRequest request;
    // On a search or filter page cid is a marker and the real folder is in scopeId. With scopeId
    // "42" the browser returns to "42"; with an empty one it returns to the root, "0".
    const bool pseudo = current.cid == QLatin1String(SearchFolderId)
                        || current.cid == QLatin1String(FilterFolderId);
    request.cid = pseudo ? current.scopeId : current.cid;
    if (request.cid.isEmpty())
        request.cid = QStringLiteral("0");
    request.viewMode = m_viewMode;
    // Stored before the view is moved, because the views ask the source for their pages.
    m_source->SetPosition(request);
    if (CFileView *view = GetCurrentView())
        view->SetNavPosition(request.cid, 0, true, QString(), QString(), 0);
    m_history->Set(request);
    // Clears the button's exit text and size before UpdateNavigatorBar lays the row out again.
    SetNewFolderLook();
    UpdateNavigatorBar();
    ClearCurrentSelection();
}

// Shared by GoBack and GoForward. With no step to take it returns before anything is emitted or
// changed. Unlike the other moves it does not call Set on the history, since the step itself
// already moved within it.
void FolderBrowser::StepHistory(bool back)
{
    FileListRequest request;
    if (back ? !m_history->CanBack() : !m_history->CanForward())
        return;
    if (back)
        m_history->Back(&request);
    else
        m_history->Forward(&request);
    emit positionReset();
    // Stored first, the position the mode switch records is the step's own:
    // the history keeps its forward part.
    m_source->SetPosition(request);
    // A mode of 0 in an entry means none was recorded, and the present mode stays.
    if (request.viewMode != m_viewMode && request.viewMode != 0)
        ChangeView(request.viewMode);
    if (m_viewMode == kColumnMode) {
        m_columnView->OpenPath(request.cid, false);
    } else if (CFileView *view = GetCurrentView()) {
        view->SetNavPosition(request.cid, request.page, false, QString(), QString(), 0);
    }
    ClearCurrentSelection();
    UpdateHistoryButtons();
}

void FolderBrowser::GoBack()
{
    StepHistory(true);
}

void FolderBrowser::GoForward()
{
    StepHistory(false);
}

// Reloads a folder without recording a move. An empty id stands for the current folder: first the
// source's position is tried, then the folder the view shows.
void FolderBrowser::ReloadFolder(QString folderId, bool withToast)
{
    // Text on the button means it has its exit look, so a search or filter is showing and is left
    // before the reload.
    if (m_newFolderButton && !m_newFolderButton->text().isEmpty())
        ExitSearch();
    m_checkBox->SetChecked(false);
    emit commandSelectionGone();
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    view->ClearSelection();
    if (folderId.isEmpty())
        folderId = Position().cid;
    if (folderId.isEmpty())
        folderId = view->GetDirId();
    // The source answers with the id to go on with, which may differ from the one passed in. The
    // view is reloaded only if that id is the source's position afterwards; otherwise it keeps
    // what it shows.
    folderId = m_source->Refresh(folderId, withToast, m_viewMode);
    if (Position().cid == folderId) {
        if (m_viewMode == kColumnMode) {
            m_columnView->OpenPath(folderId, true);
        } else {
            view->SetNavPosition(folderId, 0, true, QString(), QString(), 0);
            view->HideFindWnd();
        }
    }
    // A refresh with a toast also reads the user setting again, which in hidden mode schedules a
    // new fetch of the shortcuts.
    if (withToast) {
        LoadUserSetting();
        OnNotifyMessage(QStringLiteral("刷新成功"), 3);
    }
}

void FolderBrowser::RefreshView(bool withToast)
{
    ReloadFolder(QString(), withToast);
    emit labelsStale();
}

// Works from the view to the source, the reverse of the other moves: the view's own request is
// stored and shown again from page 0. Scope, key and filter are kept, so page 3 of a search
// becomes the first page of the same search. The history is not touched.
void FolderBrowser::ShowCurrentDir()
{
    if (!m_source->CanSearch())
        return;
    m_checkBox->SetChecked(false);
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    FileListRequest request = view->GetRequest();
    if (request.cid.isEmpty())
        request.cid = QStringLiteral("0");
    request.page = 0;
    request.viewMode = m_viewMode;
    m_source->SetPosition(request);
    view->SetNavPosition(request.cid, 0, true, request.scopeId, request.key, request.filterType);
    view->ClearSelection();
}

bool FolderBrowser::IsAtRoot()
{
    return m_source->IsAtRoot();
}

void FolderBrowser::UpdatePathBar()
{
    const FileListRequest request = Position();
    QString cid = request.cid;
    const bool pseudo = m_source->IsSearchPage(cid);
    // Emitted before the marker id is replaced and before the early return, so the owner also
    // hears of positions for which the bar has no path to show.
    emit pathShown(request, pseudo);
    if (pseudo)
        cid = request.scopeId;
    if (cid.isEmpty())
        return;
    CPathNavigator::Path path;
    // The shown folder's copy has the path: a large folder is not copied twice.
    CFileView *view = GetCurrentView();
    // The copy counts only if it belongs to this very folder and has a path. The check for an
    // empty path also makes the access to path[0] below valid.
    if (view && view->GetFolder().GetId() == cid && !view->GetFolder().GetPath().isEmpty()) {
        path = view->GetFolder().GetPath();
        path[0].second = QStringLiteral("根目录");
    } else {
        path = m_source->PathTo(cid);
    }
    // With no path found, the bar keeps the one it shows.
    if (!path.isEmpty())
        m_pathBar->SetPath(&path);
}

// If the setting cannot be fetched, the stored state and the title's mark stay as they were.
void FolderBrowser::LoadUserSetting()
{
    QString validType;
    int show = 0;
    if (!m_options.hiddenMode) {
        m_titles[0]->SetHideMode(false);
    } else if (Requester::GetInstance()->GetUserSetting(&validType, &show) > 0) {
        Center()->SetHiddenState(validType, show);
        m_titles[0]->SetHideMode(show != 0);
        LoadShortcuts(true, true);
    }
}

// Both branches reload with a toast, which makes ReloadFolder call LoadUserSetting and so fetch
// the new state. Switching on reloads the current folder; switching off asks for the root.
void FolderBrowser::OnShowChange(int showMode)
{
    m_titles[0]->SetHideMode(showMode != 0);
    Center()->ClearDirNodes();
    if (showMode != 0) {
        ReloadFolder(QString(), true);
        emit labelsStale();
    } else {
        ReloadFolder(QStringLiteral("0"), true);
    }
}

// A delayed fetch only starts the timer and leaves the bar as it is. Without fetch, delayed has no
// effect and the bar is filled from the stored list at once.
void FolderBrowser::LoadShortcuts(bool fetch, bool delayed)
{
    if (!m_shortcutBar)
        return;
    if (fetch && delayed) {
        // Restarting the wait merges changes that come close together: three within a second lead
        // to one fetch, a second after the last. Without the kill, the old timer would run on with
        // its id lost.
        if (m_shortcutTimer != 0)
            killTimer(m_shortcutTimer);
        m_shortcutTimer = startTimer(kShortcutDelayMs);
        return;
    }
    QList<ShortcutInfo> shortcuts;
    QString error;
    // A successful fetch renews the stored list; a failed one falls back to it, so the bar keeps
    // the last known shortcuts.
    if (fetch && Requester::GetInstance()->GetShortcutList(&shortcuts, &error))
        Center()->SetShortcuts(shortcuts);
    else
        shortcuts = *Center()->GetShortcuts();
    QList<ShortcutBarItem> items;
    for (const ShortcutInfo &shortcut : shortcuts)
        items.append({shortcut.name, shortcut.id, 0});
    m_shortcutBar->SetShortcuts(items);
}

// kMoreId is not a folder but the entry that stands for the shortcuts without room in the bar.
void FolderBrowser::OnShortcutSelected(QString fileId)
{
    if (fileId == CShortcutBar::kMoreId)
        ShowShortcutMenu();
    else
        OpenDirById(m_viewMode, fileId);
}

// Returns null when there is no current view, and otherwise a menu the caller has to run and
// dispose of. Items are placed by hand in rows, inside a scroll area.
QMenu *FolderBrowser::BuildShortcutMenu()
{
    CFileView *view = GetCurrentView();
    if (!view)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::Popup);
    // Has no parent yet; the scroll area takes ownership in setWidget.
    auto *content = new QWidget;
    content->setStyleSheet(QStringLiteral("background-color:transparent;"));
    int x = 10;
    int y = 0;
    int rowHeight = 0;
    for (const ShortcutBarItem &entry : m_shortcutBar->GetMoreItems()) {
        auto *item = new CShortcutItemSimpleUI(
            content, entry.name, entry.fileId, entry.fileId == view->GetDirId());
        const int width = item->GetItemWidth();
        // Keeps 10 pixels free at the right. With items 180 wide, the first three start at 10, 195
        // and 380; a fourth at 565 would need 755 of the 600, so it starts the next row at 10.
        if (x + width + 10 > kMenuWidth) {
            x = 10;
            y += rowHeight + 5;
        }
        item->setGeometry(x, y, width, CShortcutItemSimpleUI::GetItemHeight());
        rowHeight = CShortcutItemSimpleUI::GetItemHeight();
        x += width + 5;
        // The menu is the connection's context, so the lambda cannot run once the menu is
        // destroyed. Closing comes first, so the popup is gone before the folder opens.
        connect(item, &CShortcutItemSimpleUI::clickLabel, menu, [this, menu](QString fileId) {
            menu->close();
            OpenDirById(m_viewMode, fileId);
        });
    }
    const int contentHeight = y + rowHeight;
    content->setFixedSize(kMenuWidth - 2, contentHeight);
    auto *area = new QScrollArea(menu);
    QString scrollStyle;
    Center()->GetVScrollBarStyle(&scrollStyle);
    area->verticalScrollBar()->setStyleSheet(scrollStyle);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("background-color:transparent;"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    // Content of 200 gives an area of 200 in a menu of 220. Content of 380 just fits the 400; from
    // 381 on the area stays at 380 and scrolls.
    const int areaHeight = contentHeight + 20 > kMenuMaxHeight ? kMenuScrollHeight : contentHeight;
    area->setGeometry(1, 10, kMenuWidth - 2, areaHeight);
    menu->setFixedSize(kMenuWidth, qMin(contentHeight + 20, kMenuMaxHeight));
    return menu;
}

void FolderBrowser::ShowShortcutMenu()
{
    QMenu *menu = BuildShortcutMenu();
    if (!menu)
        return;
    // The offset lines the menu's right edge up with the bar's: for a bar 700 wide it starts 100
    // pixels in. exec returns only when the menu has closed.
    menu->exec(m_shortcutBar->mapToGlobal(
        QPoint(m_shortcutBar->width() - kMenuWidth, m_shortcutBar->height() + 5)));
    // The menu is a child of the browser, so without this each opening would leave one behind
    // until the browser goes.
    menu->deleteLater();
}
