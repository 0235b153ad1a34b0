// FolderBrowser: search, label search, the filter view, sorting on the service,
// the check-all box and the keys that reach the page.
#include "FolderBrowser.h"
#include "client/api/FileOrderRequests.h"
#include "client/browser/CColumWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FolderSource.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/records/FileListRequest.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CFileOptionWidget.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CNavigate.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWidgetAction>

namespace {
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

// The service's sort keys, in the order of the header's titles.
const char *const kOrderKeys[] = {"file_name", "file_size", "file_type", "user_ptime"};

// Reads the user record afresh at each call, so a change of level counts from the next search on.
int VipLevel()
{
    UserInfo user;
    Center()->GetUserInfo(&user);
    return GetVipLevel(user.vipMark, user.vipExpire);
}
} // namespace

// Checks the text before StartSearch does the work. Text that is blank once trimmed ends the
// search instead, and text refused for its length sends no request.
void FolderBrowser::Search(QString text)
{
    if (!m_source->CanSearch())
        return;
    // The mode has to change before GetCurrentView is asked, so that the focus goes to the view
    // that will show the results.
    if (m_viewMode == kColumnMode)
        ChangeView(kListMode);
    CFileView *view = GetCurrentView();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    text = text.trimmed();
    if (text.isEmpty()) {
        ExitSearch();
        return;
    }
    // Level 0 needs two characters after trimming: " a " counts as one and is refused, "ab" goes
    // through. Other levels may search for a single character.
    if (VipLevel() == 0 && text.size() < 2) {
        OnNotifyMessage(QStringLiteral("搜索字符要不少于两个字符"), 1);
        return;
    }
    StartSearch(text);
}

// Runs a label through the same search as typed text, told apart by the marker added to the key.
// Search's minimum length does not apply here, so a label of one character works at level 0 too.
void FolderBrowser::SearchLabel(QString label)
{
    if (!m_source->CanSearch())
        return;
    if (m_viewMode == kColumnMode)
        ChangeView(kListMode);
    if (CFileView *view = GetCurrentView())
        view->setFocus(Qt::OtherFocusReason);
    const QString key = (label + QLatin1String(LabelSearchMarker)).trimmed();
    // The test is on the label and not on the key, since the key carries the marker as well.
    if (label.trimmed().isEmpty()) {
        ExitSearch();
        return;
    }
    StartSearch(key);
}

// Shared end of Search and SearchLabel; key must already be checked. The request is built from the
// folder of the current position, so it has to be made before SetPosition replaces that position
// with the results page.
void FolderBrowser::StartSearch(const QString &key)
{
    // Results pages share one id whatever the key, so pages kept from an earlier search would
    // otherwise be taken for this one's.
    m_source->Forget(QLatin1String(SearchFolderId), false);
    FileListRequest request = m_source->SearchRequest(key);
    request.viewMode = m_viewMode;
    m_source->SetPosition(request);
    if (CFileView *view = GetCurrentView())
        view->SetNavPosition(request.cid, 0, true, request.scopeId, key, 0);
    m_history->Set(request);
    emit progressShown(QStringLiteral("正在搜索中，请稍后..."), 0, true);
    UpdateNavigatorBar();
    ClearCurrentSelection();
}

// Types 1 to 6 and the starred type open a filter page, 0 goes back to the plain folder, and any
// other value asks for the search box to be brought up. For example, 3 requests FilterRequest(3)
// and shows its first page.
void FolderBrowser::OnFilter(int type)
{
    if (!m_source->CanSearch())
        return;
    if (m_viewMode == kColumnMode)
        ChangeView(kListMode);
    CFileView *view = GetCurrentView();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    // Ends the exec call in ShowFilterMenu, which then disposes of the menu. The pointer is null
    // when no menu is open.
    if (m_filterMenu)
        m_filterMenu->close();
    if ((type >= 1 && type <= 6) || type == StarredFilterType) {
        m_source->Forget(QLatin1String(FilterFolderId), false);
        FileListRequest request = m_source->FilterRequest(type);
        request.viewMode = m_viewMode;
        m_source->SetPosition(request);
        if (view)
            view->SetNavPosition(request.cid, 0, true, request.scopeId, request.key, type);
        m_history->Set(request);
        emit progressShown(QStringLiteral("正在筛选中，请稍后..."), 0, true);
        UpdateNavigatorBar();
    } else if (type == 0) {
        ExitSearch();
    } else {
        emit searchWanted();
        OnNotifyMessage(QStringLiteral("请输入搜索关键字"), 0);
    }
}

void FolderBrowser::OnSearch() {}

// The option widget is the menu's whole content: at 278 by 131 inside 280 by 133 it leaves one
// pixel on each side for the border. Its filter signal leads to OnFilter.
QMenu *FolderBrowser::BuildFilterMenu()
{
    auto *menu = new QMenu(this);
    auto *options = new CFileOptionWidget(menu);
    options->setFixedSize(278, 131);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(options);
    action->setData(9);
    menu->addAction(action);
    // The style sheet below selects the menu by this name, so the two must stay the same.
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    menu->setFixedSize(280, 133);
    connect(options, &CFileOptionWidget::filter, this, &FolderBrowser::OnFilter);
    connect(menu, &QMenu::triggered, this, &FolderBrowser::onMenuTrig);
    return menu;
}

// exec blocks here in its own event loop. m_filterMenu is set before it so that OnFilter can close
// the menu, and while it is set a second call returns at once.
void FolderBrowser::ShowFilterMenu()
{
    if (m_filterMenu)
        return;
    m_filterMenu = BuildFilterMenu();
    const QPoint corner
        = m_filterButton->mapToGlobal(QPoint(m_filterButton->width(), m_filterButton->height()));
    // From the button's bottom right corner at (900, 100) the menu opens at (622, 110), which puts
    // its right edge nearly in line with the button's.
    m_filterMenu->exec(corner + QPoint(-278, 10));
    m_filterMenu->deleteLater();
    m_filterMenu = nullptr;
}

// Finds the sort key by the place of the title that sent the signal, so it does nothing when
// called directly. Search results are left unsorted, while a filter page can be sorted.
void FolderBrowser::onTitleStateChanged(int state)
{
    if (!m_source->CanSort())
        return;
    const FileListRequest request = Position();
    if (request.cid == QLatin1String(SearchFolderId))
        return;
    for (int i = 0; i < 4; ++i) {
        if (sender() == m_titles[i]) {
            SortBy(QString::fromLatin1(kOrderKeys[i]), state);
            return;
        }
    }
}

// The service keeps the order for a folder, so sorting means storing the new order and reading the
// listing again. Until the service accepts it, the selection and the kept pages stay untouched.
void FolderBrowser::SortBy(const QString &order, int state)
{
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    const FileListRequest request = Position();
    // A filter page has no order of its own; the folder it was made over is the one to sort.
    const QString fileId
        = request.cid == QLatin1String(FilterFolderId) ? request.scopeId : view->GetDirId();
    QString error;
    if (!SetFileOrder(fileId, order, state, &error)) {
        OnNotifyMessage(error.isEmpty() ? QStringLiteral("设置排序方式失败！") : error, 2);
        return;
    }
    m_checkBox->SetChecked(false);
    emit commandSelectionGone();
    m_source->Forget(request.cid, true);
    // On a filter page both the results and the folder beneath them were read in the old order, so
    // both are dropped.
    if (fileId != request.cid)
        m_source->Forget(fileId, false);
    FileListRequest first = request;
    // Pages of the old order do not line up with the new one, so reading starts again from the
    // first.
    first.page = 0;
    m_source->SetPosition(first);
    view->SetNavPosition(request.cid, 0, true, request.scopeId, request.key, request.filterType);
    if (m_viewMode != kColumnMode)
        view->HideFindWnd();
}

// error must point to a string; it is overwritten on success as well.
bool FolderBrowser::SetFileOrder(QString fileId, QString order, int asc, QString *error)
{
    const FileOrderRequests::OrderResult result = FileOrderRequests::SetOrder(fileId, order, asc);
    *error = result.error;
    return result.accepted;
}

// Shows the order on the titles: 1 for ascending, 0 for descending, -1 for the rest. "file_size"
// with asc true gives -1, 1, -1, -1. An empty order clears them all, and an unknown key leaves
// them as they are.
void FolderBrowser::onOrderChanged(QString order, bool asc)
{
    if (order.isEmpty()) {
        for (OrderTitleItem *title : m_titles)
            title->SetState(-1);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (order != QLatin1String(kOrderKeys[i]))
            continue;
        for (int j = 0; j < 4; ++j)
            m_titles[j]->SetState(j == i ? (asc ? 1 : 0) : -1);
        return;
    }
}

void FolderBrowser::on_checkBox_clicked()
{
    if (CFileView *view = GetCurrentView())
        view->SelectAll(m_checkBox->IsChecked(), true);
}

void FolderBrowser::SelectAll()
{
    if (CFileView *view = GetCurrentView())
        view->SelectAll(true, true);
}

// Looks through the views of every mode, not just the current one, and tells the caller whether
// there was a bar to close.
bool FolderBrowser::CloseFindBar()
{
    bool closed = false;
    for (CFileView *view : findChildren<CFileView *>()) {
        if (view->GetFindWnd()->isVisible()) {
            view->HideFindWnd();
            closed = true;
        }
    }
    return closed;
}

// With five columns of thumbnails, Down moves by 5 and Right by 1; in the other modes each step is
// 1. The lower bound of 1 keeps the keys working while the view reports no columns.
void FolderBrowser::StepItems(bool forward, bool extend, bool vertical)
{
    CFileView *view = GetCurrentView();
    if (!view)
        return;
    // Up and down cross a whole row of the thumbnail grid.
    const int step = vertical && m_viewMode == kThumbnailMode ? qMax(1, view->GetColumns()) : 1;
    if (forward)
        view->SelectNext(extend, step);
    else
        view->SelectPrevious(extend, step);
}

void FolderBrowser::StepUp(bool extend)
{
    StepItems(false, extend, true);
}

void FolderBrowser::StepDown(bool extend)
{
    StepItems(true, extend, true);
}

// In column mode the key moves the focus to a neighbouring column and extend has no effect;
// elsewhere it moves by one item.
void FolderBrowser::StepLeft(bool extend)
{
    if (m_viewMode == kColumnMode) {
        if (m_columnView->isVisible())
            m_columnView->FocusPrevColumn();
        return;
    }
    StepItems(false, extend, false);
}

void FolderBrowser::StepRight(bool extend)
{
    if (m_viewMode == kColumnMode) {
        if (m_columnView->isVisible())
            m_columnView->FocusNextColumn();
        return;
    }
    StepItems(true, extend, false);
}

void FolderBrowser::GoParentDir()
{
    m_pathBar->ClickParent();
}

// The tests run from the widest to the narrowest: a hidden browser does nothing, an owner that
// takes the keys gets the id alone, and only then is the id acted on here. event may be null.
void FolderBrowser::OnShortcutActived(QKeyEvent *event, int id)
{
    if (!isVisible())
        return;
    if (m_options.ownerTakesKeys) {
        emit shortcutTaken(id);
        return;
    }
    // An ignored key event travels on to the parent widget, which lets the window around the
    // browser act on Return.
    if (m_options.returnGoesOn && event
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    switch (id) {
    case 10:
        RefreshView(true);
        break;
    case 11:
        // Steps back through the modes and wraps from the list to the columns. This and the next
        // case rely on kListMode being the lowest mode, kColumnMode the highest, and no gaps
        // between them.
        ChangeView(m_viewMode == kListMode ? kColumnMode : m_viewMode - 1);
        break;
    case 12:
        ChangeView(m_viewMode == kColumnMode ? kListMode : m_viewMode + 1);
        break;
    case 14:
        if (CFileView *view = GetCurrentView())
            view->ShowFindWnd();
        break;
    case 17:
        SelectAll();
        break;
    case 22:
        if (CFileView *view = GetCurrentView())
            view->OpenSelected();
        break;
    case 23:
        GoParentDir();
        break;
    // Each direction has two ids; the second, here 30, extends the selection.
    case 24:
    case 30:
        StepUp(id == 30);
        break;
    case 25:
    case 28:
        StepLeft(id == 28);
        break;
    case 26:
    case 31:
        StepDown(id == 31);
        break;
    case 27:
    case 29:
        StepRight(id == 29);
        break;
    default:
        if (event)
            event->ignore();
        break;
    }
}
