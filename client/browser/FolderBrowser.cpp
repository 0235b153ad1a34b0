// FolderBrowser: construction, view modes, layout, the empty prompt and the
// navigator row.
#include "FolderBrowser.h"

#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FolderSource.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CShortcutBar.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QTimerEvent>

// The order of the build steps counts: m_navigator, m_header and m_shortcutBar are used soon after
// BuildForm and BuildEmptyPrompt return, and the find bar settings at the end need both views to
// exist. No view mode is applied yet; ShowFirstView does that.
FolderBrowser::FolderBrowser(QWidget *parent, FolderSource *source, const Options &options)
    : QWidget(parent)
    , m_source(source)
    , m_options(options)
{
    BuildForm();
    BuildEmptyPrompt();
    m_history = new CNavigate(this);
    m_history->setObjectName(QStringLiteral("history"));
    // A source that can't make folders leaves m_newFolderButton null, which is why the other
    // methods test it before use.
    if (m_source->CanMakeFolders()) {
        m_newFolderButton = new CLabelButton(m_navigator);
        m_newFolderButton->setObjectName(QStringLiteral("newFolderButton"));
        SetNewFolderLook();
        connect(m_newFolderButton, &CLabelButton::clicked, this, &FolderBrowser::OnBtnClick);
    }
    m_header->show();
    m_toast = new CTipWindow(this);
    m_toast->setObjectName(QStringLiteral("toast"));
    m_toast->hide();
    connect(m_shortcutBar, &CShortcutBar::selected, this, &FolderBrowser::OnShortcutSelected);
    BuildButtons();
    BuildModeTool();
    BuildListView();
    m_columnView = new CColumWidget(this, m_source, m_options.foldersOnly);
    m_columnView->setObjectName(QStringLiteral("columnView"));
    m_columnView->SetExtensions(m_options.extensions);
    connect(m_columnView, &CColumWidget::shortcutActived, this, &FolderBrowser::OnShortcutActived);
    m_columnView->hide();
    if (!m_options.filterButton)
        m_filterButton->hide();
    // Where Return confirms the window, a find bar's Return only finds.
    m_listView->GetFindWnd()->SetKeepsReturn(m_options.returnGoesOn);
    // Each column has a find bar of its own, so the setting is repeated for all of them.
    for (CFileView *column : m_columnView->GetColumns())
        column->GetFindWnd()->SetKeepsReturn(m_options.returnGoesOn);
}

void FolderBrowser::ShowFirstView()
{
    // The path bar is connected after the first view is open, so a pathClicked sent while it is
    // being set up doesn't reach OnPathClicked.
    ChangeView(kListMode);
    connect(m_pathBar, &CPathNavigator::pathClicked, this, &FolderBrowser::OnPathClicked);
}

FileListRequest FolderBrowser::Position() const
{
    return m_source->Position();
}

FileListRequest FolderBrowser::StoreFolderRequest(const QString &id)
{
    // Starts from a blank request, so the page, scope, search key and filter of the old position
    // are not carried over to the folder.
    FileListRequest request;
    request.cid = id;
    request.viewMode = m_viewMode;
    m_source->SetPosition(request);
    return request;
}

void FolderBrowser::ChangeView(int mode)
{
    // m_viewMode is the mode asked for, m_appliedViewMode the one the widgets were last set up
    // for. When they already agree the call ends here, without signals, a history change or a
    // reload.
    m_viewMode = mode;
    if (mode == m_appliedViewMode)
        return;
    m_checkBox->SetChecked(false);
    emit positionReset();
    emit commandSelectionGone();
    // A local copy: the new mode goes into the history and the view calls below, while the
    // source's own position is not written here.
    FileListRequest request = Position();
    request.viewMode = mode;
    m_history->Set(request);
    m_appliedViewMode = mode;
    static const char *const sizeTitles[] = {"大小", "类型", "修改时间"};
    if (mode == kListMode || mode == kThumbnailMode) {
        // One widget serves both modes and is told which by 0 or 1, with cells of 40 by 40 for the
        // list and 130 by 120 for thumbnails.
        const bool list = mode == kListMode;
        m_listView->show();
        m_listView->SetViewMode(list ? 0 : 1, list ? 40 : 130, list ? 40 : 120);
        m_columnView->Reset();
        ShowListPosition(request);
        m_modeTool->SetCurrentItem(mode);
        // Title 0 keeps its text in each mode. Titles 1 to 3 take sizeTitles 0 to 2, so title 1
        // reads "大小", and go blank where there are no detail columns.
        for (int i = 1; i < 4; ++i)
            m_titles[i]->SetTitle(list ? QString::fromUtf8(sizeTitles[i - 1]) : QString());
    } else {
        ExitSearch();
        // An empty root keeps its prompt and the columns stay hidden behind it. Deeper down the
        // prompt goes, because the columns still have the parent folders to show.
        bool keepHidden = false;
        if (m_emptyPrompt->isVisible()) {
            if (IsAtRoot())
                keepHidden = true;
            else
                m_emptyPrompt->hide();
        }
        m_listView->hide();
        // Shown before the path opens: a root already listed and empty hides
        // the columns again at once.
        if (!keepHidden)
            m_columnView->show();
        m_columnView->OpenPath(request.cid, true);
        m_modeTool->SetCurrentItem(mode);
        for (int i = 1; i < 4; ++i)
            m_titles[i]->SetTitle(QString());
    }
    UpdateHistoryButtons();
}

void FolderBrowser::ShowListPosition(const FileListRequest &request)
{
    // A false return brings up the prompt straight away, with whatever text it last had.
    if (!m_listView->SetNavPosition(
            request.cid, request.page, true, request.scopeId, request.key, request.filterType)) {
        m_emptyPrompt->show();
    }
}

void FolderBrowser::OnModeToolSelected(int id)
{
    ChangeView(id);
}

// isVisibleTo asks whether a view would show if the browser did, so the answer also holds while
// the browser itself is hidden. If both views are hidden, m_viewMode decides: at an empty root in
// column mode the result is still a column, not the list. Callers test the result for null.
CFileView *FolderBrowser::GetCurrentView()
{
    if (m_listView->isVisibleTo(this))
        return m_listView;
    if (m_columnView->isVisibleTo(this)
        || (m_viewMode != kListMode && m_viewMode != kThumbnailMode))
        return m_columnView->GetCurrentView();
    return m_listView;
}

void FolderBrowser::UpdateLayout()
{
    // The browser fills its owner, which has placed itself.
    if (QWidget *host = parentWidget())
        setGeometry(QRect(QPoint(), host->size()));
    // Read after the browser has taken its owner's size, since the geometry below is worked out
    // from it.
    const int w = width();
    m_line->setGeometry(0, 56, w - 1, 1);
    m_backButton->setGeometry(11, 73, 16, 16);
    m_forwardButton->setGeometry(37, 73, 16, 16);
    m_refreshButton->setGeometry(63, 73, 16, 16);
    m_navigator->setGeometry(90, 66, w - 95, 30);
    m_header->setGeometry(0, 105, w - 1, 30);
    const int left = m_options.listLeft;
    // Leaves 5 pixels free at the right and the bottom. In a browser of 1000 by 700 with listLeft
    // 0 the area is 995 by 560, from y 135 down to 695.
    const QRect listArea(left, 135, w - 5 - left, height() - 140);
    m_listView->setGeometry(listArea);
    m_listView->UpdateLayout();
    m_columnView->setGeometry(listArea);
    m_columnView->Relayout(false);
    m_topRow->setGeometry(m_options.topRow.isNull() ? QRect(0, 15, w - 2, 26) : m_options.topRow);
    m_toast->UpdatePosition();
    // The first title gets a third of the width left after 110 pixels: 300 in a browser 1010 wide.
    m_titles[0]->setFixedWidth((w - 110) / 3);
    // Must follow the placing of m_navigator, whose width and height it uses to fit the path bar
    // and the new-folder button.
    UpdateNavigatorBar();
    // Both views share one rectangle, so the list's geometry also fits the prompt in column mode.
    m_emptyPrompt->setGeometry(m_listView->geometry());
    m_shortcutBar->setFixedSize(w - 400, m_shortcutBar->height());
}

void FolderBrowser::SetSelectMode(int mode)
{
    m_selectMode = mode;
    // Both views get the mode, the hidden one too, so a later ChangeView keeps the same way of
    // selecting.
    m_listView->SetSelectionMode(mode);
    m_columnView->SetSelectionMode(mode);
    if (mode == 1)
        m_checkBox->hide();
}

// Shows or hides the prompt on a view's report. Reports from a view whose mode is not in use are
// dropped: the columns send 2, which counts when m_viewMode is 3.
void FolderBrowser::OnEmpty(int mode, bool isempty)
{
    // The views count their modes from 0: list, thumbnails, columns.
    if (mode + 1 != m_viewMode)
        return;
    // The prompt stays away if there are items or the options switch it off.
    bool hide = !isempty || !m_options.emptyPrompt;
    if (m_viewMode == kColumnMode && !hide) {
        // At the root the prompt takes the place of the columns. An empty folder further down
        // shows no prompt, as the columns to its left still have content.
        if (IsAtRoot())
            m_columnView->hide();
        else
            hide = true;
    }
    m_emptyPrompt->setVisible(!hide);
    if (!hide)
        m_emptyPrompt->raise();
    // With the prompt up there is nothing to select, so the box is disabled and, below, unchecked.
    m_checkBox->setEnabled(hide);
    if (!hide) {
        m_checkBox->SetChecked(false);
        SetEmptyPromptText(Position().cid);
    }
}

// Ids other than the search and filter lists leave the text alone; OnUpdatePath sets the one for
// ordinary folders.
void FolderBrowser::SetEmptyPromptText(const QString &cid)
{
    if (cid == QLatin1String(SearchFolderId)) {
        m_emptyPrompt->SetText(QStringLiteral("没有找到与搜索条件匹配的文件"));
        m_emptyPrompt->SetSubTextHidden(true);
    } else if (cid == QLatin1String(FilterFolderId)) {
        m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
        m_emptyPrompt->SetSubTextHidden(true);
    }
}

// Fits the button, the refresh button and the prompt to the new position. The text the button gets
// here matters later: OnBtnClick reads it to choose between leaving the list and making a folder.
// Without that button the whole block is skipped and refresh stays as it was.
void FolderBrowser::OnUpdatePath()
{
    const FileListRequest request = Position();
    const bool promptShown = m_emptyPrompt->isVisible();
    if (m_newFolderButton) {
        if (request.cid == QLatin1String(SearchFolderId)) {
            SetExitLook(QStringLiteral("退出搜索"));
            m_refreshButton->SetEnabled(false);
            if (promptShown)
                SetEmptyPromptText(request.cid);
        } else if (request.cid == QLatin1String(FilterFolderId)) {
            // The starred list keeps whatever text the button had: it hides the button.
            SetExitLook(request.filterType == StarredFilterType ? QString()
                                                                : QStringLiteral("退出筛选"));
            m_refreshButton->SetEnabled(false);
            if (promptShown)
                SetEmptyPromptText(request.cid);
        } else {
            SetNewFolderLook();
            m_refreshButton->SetEnabled(true);
            if (promptShown) {
                m_emptyPrompt->SetText(QStringLiteral("暂无文件"));
                m_emptyPrompt->SetSubTextHidden(false);
            }
        }
    }
    emit progressHidden();
    UpdateNavigatorBar();
}

// Works in a fixed order: limit the path bar's width, let UpdatePathBar lay out its buttons, then
// measure them to place the new-folder button. Measuring earlier would use the old path's layout.
void FolderBrowser::UpdateNavigatorBar()
{
    if (m_newFolderButton) {
        const FileListRequest request = Position();
        // The starred list has no folder to make one in.
        m_newFolderButton->setVisible(!(request.cid == QLatin1String(FilterFolderId)
                                        && request.filterType == StarredFilterType));
    }
    // Room is kept for the button, a gap of 10 and m_navigatorReserve. With a navigator of 800, a
    // button of 90 and no reserve, the path bar gets 700; qMax stops a narrow window from giving a
    // negative width.
    const int reserved
        = (m_newFolderButton ? m_newFolderButton->width() + 10 : 0) + m_navigatorReserve;
    m_pathBar->setFixedWidth(qMax(0, m_navigator->width() - reserved));
    UpdatePathBar();
    m_pathBar->raise();
    if (m_newFolderButton) {
        int used = 0;
        for (QWidget *button : m_pathBar->GetButtons()) {
            // QRect::right is one less than left plus width, hence the 1. A last button at 0 with
            // width 120 gives 120, and the new-folder button goes to 130; with no visible button
            // it goes to 10.
            if (!button->isHidden())
                used = qMax(used, button->geometry().right() + 1);
        }
        m_newFolderButton->move(used + 10,
                                (m_navigator->height() - m_newFolderButton->height()) / 2);
        // Raised after the path bar, which may be wider than its buttons and would otherwise cover
        // this one.
        m_newFolderButton->raise();
    }
    emit navigatorLaidOut();
    UpdateHistoryButtons();
}

void FolderBrowser::UpdateHistoryButtons()
{
    m_backButton->SetEnabled(m_history->CanBack());
    m_forwardButton->SetEnabled(m_history->CanForward());
}

void FolderBrowser::OnNewFolderFinished()
{
    // Ends the lock that OnBtnClick set before NewFolder; without this call the button would stay
    // disabled.
    if (m_newFolderButton)
        m_newFolderButton->SetEnabled(true);
}

void FolderBrowser::OnNotifyMessage(QString msg, int type)
{
    if (!m_toast)
        return;
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void FolderBrowser::OnSelectChange(bool allSelected, int selectNum)
{
    m_checkBox->SetChecked(allSelected);
    // The view is taken from sender(), so this must run as a slot of the view's signal; a direct
    // call would pass on a null view.
    emit selectionChanged(qobject_cast<CFileView *>(sender()), selectNum);
}

void FolderBrowser::OnBtnClick()
{
    QObject *button = sender();
    if (button == m_backButton) {
        GoBack();
    } else if (button == m_forwardButton) {
        GoForward();
    } else if (button == m_refreshButton) {
        RefreshView(true);
        emit positionReset();
    } else if (button == m_newFolderButton) {
        // The one button does two jobs: with a text on it, it leaves the search or filter list,
        // and without one it makes a folder.
        if (!m_newFolderButton->text().isEmpty()) {
            ExitSearch();
        } else if (CFileView *view = NewFolderView()) {
            // Disabled before the call, so a second click can't start another folder and a finish
            // reported from within NewFolder still enables it again.
            m_newFolderButton->SetEnabled(false);
            Logger::GetInstance()->Write(LOG_DEBUG, "create new folder start");
            view->NewFolder();
        }
    } else if (button == m_filterButton) {
        // The selection is cleared first, so the filter menu opens with none of the listed items
        // still selected.
        if (CFileView *view = GetCurrentView())
            view->SelectAll(false, true);
        ShowFilterMenu();
        m_filterButton->ResetState();
    }
}

void FolderBrowser::onMenuTrig(QAction *action)
{
    if (!action)
        return;
    // With a listener on menuCommand the action's number goes out and the owner acts on it. With
    // none, the current view just takes the focus back. The menu is hidden either way.
    if (isSignalConnected(QMetaMethod::fromSignal(&FolderBrowser::menuCommand)))
        emit menuCommand(action->data().toInt());
    else if (CFileView *view = GetCurrentView())
        view->setFocus(Qt::OtherFocusReason);
    if (auto *menu = qobject_cast<QMenu *>(sender()))
        menu->hide();
}

// Unlike GetCurrentView, this doesn't fall back to a hidden list: if the list isn't showing, the
// answer comes from the columns, even hidden ones at an empty root.
CFileView *FolderBrowser::NewFolderView()
{
    if (m_listView->isVisibleTo(this))
        return m_listView;
    return m_columnView->GetCurrentView();
}

void FolderBrowser::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_shortcutTimer && m_shortcutTimer != 0) {
        // Qt timers repeat, so it is killed on its first tick to make the load run once. The id is
        // cleared before LoadShortcuts, so a timer set in there would not be lost.
        killTimer(m_shortcutTimer);
        m_shortcutTimer = 0;
        LoadShortcuts(true, false);
    }
}
