/*
 * Shows a folder path as columns side by side, each a CFileView on one folder of m_path. OpenPath
 * starts from a folder id and retries on a timer until the source has loaded its page, while
 * OnOpen follows the user into a subfolder; both lay the path out through Relayout and
 * FillColumns. m_current is the column that commands act on, and a second timer tells the columns
 * when it changes. The columns are made once and reused, so a folder leaves its column by an empty
 * position being set.
 */
#include "CColumWidget.h"

#include "client/browser/CFileView.h"
#include "client/browser/FolderBrowser.h"
#include "client/browser/FolderSource.h"
#include "client/records/CDirNode.h"
#include "common/Logger.h"

#include <QKeyEvent>
#include <QTimerEvent>

CColumWidget::CColumWidget(QWidget *parent, FolderSource *source, bool foldersOnly)
    : QWidget(parent)
    , m_source(source)
    , m_foldersOnly(foldersOnly)
{
    // Runs as long as the widget lives; timerEvent passes over its ticks while the container is
    // hidden.
    m_pollTimer = startTimer(kPollMs, Qt::CoarseTimer);
    CreateColumns();
    if (auto *browser = qobject_cast<FolderBrowser *>(parent))
        connect(this, &CColumWidget::empty, browser, &FolderBrowser::OnEmpty);
}

CColumWidget::~CColumWidget()
{
    StopRetry();
}

void CColumWidget::CreateColumns()
{
    // Every column is made up front and starts hidden, so m_columns keeps its size and
    // m_columns[0] can be used at any time. The container is their parent and deletes them.
    for (int i = 0; i < kColumns; ++i) {
        auto *column = new CFileView(this, 36, 36, m_source);
        column->SetFoldersOnly(m_foldersOnly);
        column->SetViewMode(2, 36, 36);
        column->SetExtensionFilter(m_extensions);
        column->SetRightMargin(10);
        column->hide();
        column->setStyleSheet(QStringLiteral("#fileview{border-right:1px solid #f5f5f5}"));
        column->setContextMenuPolicy(Qt::CustomContextMenu);
        m_columns.append(column);
        WireColumn(column);
    }
}

// The columns' moves go on to the browser that holds the container; a test
// may host the container alone.
void CColumWidget::WireColumn(CFileView *column)
{
    connect(column, &CFileView::open, this, &CColumWidget::OnOpen);
    connect(column, &CFileView::selectChange, this, &CColumWidget::OnItemSelected);
    connect(column, &CFileView::deleteFinished, this, &CColumWidget::OnDeleteFinished);
    connect(column, &CListView::shortcutActived, this, &CColumWidget::OnShortcutActived);
    auto *browser = qobject_cast<FolderBrowser *>(parentWidget());
    if (!browser)
        return;
    connect(column, &CFileView::selectChange, browser, &FolderBrowser::OnSelectChange);
    connect(column, &CFileView::updatePath, browser, &FolderBrowser::OnUpdatePath);
    connect(column,
            qOverload<QString, int>(&CFileView::notifyMessage),
            browser,
            &FolderBrowser::OnNotifyMessage);
    connect(column, &CFileView::opendir, browser, &FolderBrowser::OnOpenDir);
    connect(column, &CFileView::newFolderFinished, browser, &FolderBrowser::OnNewFolderFinished);
    connect(column, &CFileView::orderChanged, browser, &FolderBrowser::onOrderChanged);
}

void CColumWidget::Relayout(bool refresh)
{
    // Whole columns only: a width of two and a half columns gives 2. Less than one column gives 0,
    // and FillColumns then stops early.
    m_columnCount = qMin(width() / kColumnWidth, kColumns);
    for (int i = 0; i < kColumns; ++i) {
        CFileView *column = m_columns[i];
        if (i < m_columnCount) {
            column->setGeometry(i * kColumnWidth, 5, kColumnWidth, height() - 10);
            column->UpdateLayout();
            column->show();
        } else {
            // A column that no longer fits is emptied as well as hidden, so it keeps no folder or
            // opened child from a wider layout.
            column->SetNavPosition(QString(), 0, false, QString(), QString(), 0);
            column->SetOpenedId(QString());
            column->hide();
        }
    }
    FillColumns(refresh);
}

void CColumWidget::FillColumns(bool refresh)
{
    m_pathCount = m_path.size();
    if (m_columnCount < 1)
        return;
    // A path longer than the columns shows its end: 5 folders in 3 columns give an offset of 2, so
    // the columns hold the entries 2, 3 and 4.
    const int offset = m_pathCount > m_columnCount ? m_pathCount - m_columnCount : 0;
    for (int i = 0; i < m_columnCount; ++i) {
        CFileView *column = m_columns[i];
        column->SetOpenedId(QString());
        const int index = offset + i;
        if (index < m_pathCount) {
            column->SetNavPosition(m_path[index], 0, refresh, QString(), QString(), 0);
            // The next folder on the path is the child opened in this column, so it is marked and
            // scrolled into view. The last folder on the path has none.
            if (index + 1 < m_pathCount) {
                column->SetOpenedId(m_path[index + 1]);
                column->ScrollToId(m_path[index + 1]);
                column->UpdateLayout();
            }
        } else {
            // Relayout has just shown every column that fits, so those beyond the end of the path
            // are hidden again here.
            column->SetNavPosition(QString(), 0, false, QString(), QString(), 0);
            column->hide();
        }
    }
}

void CColumWidget::OnOpen(QString id, QString parentId)
{
    FileListRequest request;
    request.cid = id;
    m_source->SetPosition(request);
    // The user went on from where the columns show: a folder still awaited
    // for an earlier open must not take the columns back when it comes.
    StopRetry();
    m_movedId.clear();
    // Cuts off what was open to the right of the parent: with the path root, A, B, C, opening D in
    // A keeps root and A, and D is appended below. A parent that is not on the path cuts nothing.
    const int parentIndex = m_path.indexOf(parentId);
    if (parentIndex >= 0)
        m_path = m_path.mid(0, parentIndex + 1);
    // Appending a folder that is still on the shortened path would list it twice.
    if (m_path.contains(id)) {
        Logger::GetInstance()->Write(
            LOG_INFO, "paths size:%d, have this id:%s", int(m_path.size()), qPrintable(id));
        return;
    }
    m_path.append(id);
    if (!id.isEmpty()) {
        Relayout(true);
        // Sent in the first column's name, because WireColumn has connected the columns'
        // updatePath to the browser.
        emit m_columns[0]->updatePath();
    }
    // Has to follow Relayout, as the column is found by the folder it shows.
    SetCurrentColumnById(id);
}

void CColumWidget::OpenPath(QString id, bool refresh)
{
    // Searches and lists are no folders of the drive: the columns start at the root.
    if (m_source->IsSearchPage(id))
        id = m_source->Root();
    // TryOpenPendingPath appends to the path, so it has to be empty before the first try.
    m_path.clear();
    m_movedId.clear();
    m_pendingId = id;
    m_pendingRefresh = refresh;
    if (TryOpenPendingPath()) {
        StopRetry();
        SetCurrentColumnById(id);
        return;
    }
    // A timer of an earlier open may still be running; starting another over it would lose its id,
    // and it could no longer be stopped.
    StopRetry();
    m_retryTimer = startTimer(kRetryMs, Qt::CoarseTimer);
}

// Changes nothing while the page is not loaded, so it can be called again on every tick. Once it
// gives true the caller has to stop the retry, or the path would be appended a second time.
bool CColumWidget::TryOpenPendingPath()
{
    if (!m_source->IsPageLoaded(m_pendingId, 0))
        return false;
    for (const auto &entry : m_source->PathTo(m_pendingId))
        m_path.append(entry.first);
    if (!m_pendingId.isEmpty()) {
        Relayout(m_pendingRefresh);
        emit m_columns[0]->updatePath();
    }
    if (!m_movedId.isEmpty()) {
        // The page moved on while the folder loaded: laying the path out must
        // not undo that, so the move is made again where it would have been
        // made had the path been there at once.
        SetCurrentColumnById(m_pendingId);
        GetCurrentView()->SetNavPosition(m_movedId, 0, true, QString(), QString(), 0);
        m_movedId.clear();
    }
    return true;
}

void CColumWidget::ShowInCurrentColumn(const QString &id)
{
    // A running retry means the path is not laid out yet; the id is kept so that
    // TryOpenPendingPath can repeat the move afterwards.
    if (m_retryTimer != 0)
        m_movedId = id;
    GetCurrentView()->SetNavPosition(id, 0, true, QString(), QString(), 0);
}

void CColumWidget::StopRetry()
{
    if (m_retryTimer != 0)
        killTimer(m_retryTimer);
    // 0 stands for no retry running, which ShowInCurrentColumn and timerEvent rely on.
    m_retryTimer = 0;
}

void CColumWidget::SetCurrentColumnById(const QString &id)
{
    // Hidden columns are passed over, and when none shows the folder m_current stays as it was.
    for (CFileView *column : m_columns) {
        if (!column->isHidden() && column->GetDirId() == id) {
            column->activateWindow();
            m_current = column;
            return;
        }
    }
}

void CColumWidget::OnDeleteFinished(QStringList listIds)
{
    // When the folder opened from the current column is among the deleted ones, the columns after
    // it show something that is gone. Opening the current column's own folder again drops them
    // from the path.
    if (m_current && listIds.contains(m_current->GetOpenedId()))
        OpenPath(m_current->GetDirId(), false);
}

void CColumWidget::OnItemSelected(bool, int)
{
    auto *column = qobject_cast<CFileView *>(sender());
    // A selection change in a column without the focus does not take over m_current.
    if (column && column->HasFocus())
        m_current = column;
    for (CFileView *other : m_columns) {
        if (other != m_current)
            other->SelectAll(false, false);
    }
}

void CColumWidget::OnEmpty(int mode, bool isempty)
{
    emit empty(mode, isempty);
}

void CColumWidget::OnShortcutActived(QKeyEvent *keyEvt, int id)
{
    emit shortcutActived(keyEvt, id);
}

// Never gives null: the remembered column comes first, then the one with the focus, and failing
// both the first column is given the focus and remembered.
CFileView *CColumWidget::GetCurrentView()
{
    if (m_current)
        return m_current;
    for (CFileView *column : m_columns) {
        if (column->HasFocus())
            return column;
    }
    m_columns[0]->setFocus(Qt::OtherFocusReason);
    m_current = m_columns[0];
    return m_current;
}

bool CColumWidget::FocusPrevColumn()
{
    return FocusColumn(-1);
}

bool CColumWidget::FocusNextColumn()
{
    return FocusColumn(1);
}

bool CColumWidget::FocusColumn(int step)
{
    const int current = m_columns.indexOf(m_current);
    // Without a current column the first is taken. A step beyond either end also leads to column
    // 0, so going right from the last column starts over at the left.
    int target = current < 0 ? 0 : current + step;
    if (target < 0 || target >= kColumns)
        target = 0;
    CFileView *column = m_columns[target];
    // A hidden column shows no folder; m_current stays where it was and false tells the caller
    // that nothing moved.
    if (column->isHidden())
        return false;
    column->activateWindow();
    m_current = column;
    // Going back to a column lands on the folder that was opened from it; otherwise its selection
    // is kept, or the first item is chosen when there is none.
    const QString openChild = column->GetOpenedId();
    if (!openChild.isEmpty()) {
        column->SetItemSelected(openChild, true);
    } else {
        if (column->GetSelectedIds().isEmpty())
            column->SelectFirst();
    }
    return true;
}

bool CColumWidget::Reset()
{
    // Read before hide(), after which isVisible() would be false; the caller learns whether there
    // was anything to put away.
    const bool wasVisible = isVisible();
    if (wasVisible) {
        for (CFileView *column : m_columns) {
            column->SetNavPosition(QString(), 0, false, QString(), QString(), 0);
            column->hide();
        }
        hide();
    }
    return wasVisible;
}

void CColumWidget::SetSelectionMode(int mode)
{
    for (CFileView *column : m_columns)
        column->SetSelectionMode(mode);
}

void CColumWidget::SetExtensions(QStringList extensions)
{
    m_extensions = extensions;
    for (CFileView *column : m_columns)
        column->SetExtensionFilter(extensions);
}

void CColumWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_retryTimer && m_retryTimer != 0) {
        // Tries on every tick until the page is loaded, or until StopRetry is called because the
        // user moved on or opened another path.
        if (TryOpenPendingPath())
            StopRetry();
        return;
    }
    if (event->timerId() == m_pollTimer && isVisible()) {
        CFileView *current = GetCurrentView();
        // m_current is set in several places that do not tell the columns, so the change is picked
        // up here, and SetActive is called only when the current column differs from the last one
        // seen.
        if (current != m_lastActive) {
            m_lastActive = current;
            for (CFileView *column : m_columns)
                column->SetActive(column == current);
        }
    }
}
