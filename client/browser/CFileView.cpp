// CFileView: construction, navigation, filling from the folder model, rows,
// the selection text, the find bar and opening items.
#include "CFileView.h"

#include "client/api/Requester.h"
#include "client/browser/CFileItem.h"
#include "client/browser/FolderSource.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CustomListWidget.h"
#include "common/Logger.h"
#include "common/ScopedFlag.h"

#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>

namespace {
const int kCompactFindWidth = 245;
// Above this many selected items the count of folders and files is not worth its time.
const int kMaxCountedSelection = 1000;
// The opener's code for an item refused for its content.
const int kRefusedContent = 2003;

DataCenter *Center()
{
    return DataCenter::GetInstance();
}
} // namespace

CFileView::CFileView(QWidget *parent, int itemWidth, int itemHeight, FolderSource *source)
    : CListView(parent, itemWidth, itemHeight)
    , m_findWnd(new CFindWnd(this))
    , m_source(source)
{
    m_request.cid.clear();
    // Page -1 matches no real page, so the first SetNavPosition, even one to an empty id, is not
    // taken for the current position.
    m_request.page = -1;
    connect(m_findWnd, &CFindWnd::find, this, &CFileView::OnFind);
    connect(m_findWnd, &CFindWnd::shownChanged, this, &CFileView::OnFindBarShown);
    setObjectName(QStringLiteral("fileview"));
    m_findWnd->SetCompact(GetViewMode() == 2);
}

CFileView::~CFileView() = default;

void CFileView::SetSelectionMode(int mode)
{
    GetList()->setSelectionMode(mode == 1 ? QAbstractItemView::SingleSelection
                                          : QAbstractItemView::ExtendedSelection);
}

// An inactive view holds no selection. The marks on the rows and the list of selected ids are
// separate, so both are cleared before the text is rebuilt.
void CFileView::SetActive(bool active)
{
    m_active = active;
    if (!active) {
        for (CListItem *item : GetItems())
            item->SetSelected(false);
        ClearSelectedIds();
        UpdateSelectionText();
    }
    update();
}

// Moves the view to a list and page, filling it at once if the page is there and otherwise polling
// with the load timer. True therefore does not mean that the rows are already shown. For an
// unchanged position without reload, nothing is done and the result tells whether there are
// entries.
bool CFileView::SetNavPosition(
    QString id, int page, bool reload, QString scopeId, QString key, int filterType)
{
    if (!reload && id == m_request.cid && page == m_request.page && scopeId == m_request.scopeId
        && key == m_request.key && filterType == m_request.filterType) {
        return !GetEntries().isEmpty();
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "SetNavPosition : %s %d", qPrintable(id), page);
    // Another list (a folder, a search's results or back): the bar's text and
    // count were the old one's.
    if (id != m_request.cid || scopeId != m_request.scopeId || key != m_request.key
        || filterType != m_request.filterType) {
        // The page is left out of this comparison, so scrolling on to the next page of the same
        // list keeps the find bar open.
        HideFindWnd();
    }
    // The stored position may change only after the comparisons above, which need the old one.
    m_request.cid = id;
    m_request.page = page;
    m_request.scopeId = scopeId;
    m_request.key = key;
    m_request.filterType = filterType;
    m_reloadFlag = reload;
    // Such a source adds to what the copy holds, so a reload has to start from an empty copy or
    // the old pages would stay in it.
    if (reload && m_source->AddsPagesToCopy())
        m_folder.Clear();
    if (!FillData())
        RestartTimer(&m_loadTimer);
    return true;
}

// Starts again at page 0, keeping scope, key and filter. The source is asked first, so that the
// page is on its way when SetNavPosition begins to poll for it.
void CFileView::Reload(QString id, bool reload)
{
    FileListRequest request = m_request;
    request.cid = id;
    request.page = 0;
    request.viewMode = 0;
    m_source->AskPage(request);
    SetNavPosition(id, 0, reload, m_request.scopeId, m_request.key, m_request.filterType);
}

// Brings the page in m_request from the source into m_folder and the rows. True means there is
// nothing left to wait for; on false the caller keeps or starts the load timer, which tries again.
bool CFileView::FillData()
{
    // OpenFile sets this flag while an item is being opened. Returning false only delays the fill
    // to a later tick of the timer.
    if (m_busy)
        return false;
    // A changed folder or a reload resets the list, while a further page of the same folder does
    // not. If the copy holds page 0 of "5" and page 1 of "5" is wanted, changed is false and the
    // page is read and shown without a reset.
    const bool changed = m_folder.GetId() != m_request.cid || m_reloadFlag;
    if (m_request.cid.isEmpty()) {
        m_folder.Clear();
        m_folder.SetId(QString());
        SetData({}, changed, false);
        return true;
    }
    if (!m_source->IsPageLoaded(m_request.cid, m_request.page))
        return false;
    if (!changed && m_folder.IsPageLoaded(m_request.page)) {
        m_reloadFlag = false;
        return true;
    }
    Logger::GetInstance()->Write(LOG_INFO,
                                 "fill data : %s %d %d",
                                 qPrintable(m_request.cid),
                                 m_request.page,
                                 int(m_reloadFlag));
    // The copy has to be read first, since Refill takes both the entries and the sort order from
    // it.
    m_source->ReadPage(m_request.cid, m_request.page, &m_folder);
    Refill(changed);
    emit updatePath();
    m_reloadFlag = false;
    return true;
}

// The extension filter has an effect only in folders-only mode; otherwise all children are shown
// even if a filter is set.
QList<CNode *> CFileView::ShownEntries() const
{
    QList<CNode *> entries;
    if (!m_foldersOnly) {
        entries = m_folder.GetChildren();
    } else if (m_extensionFilter.isEmpty()) {
        m_folder.GetChildFolders(&entries);
    } else {
        m_folder.GetFilteredChilds(&entries, m_extensionFilter);
    }
    return entries;
}

void CFileView::Refill(bool reset)
{
    SetData(ShownEntries(), reset, true);
    QString order;
    const bool asc = m_folder.GetOrder(&order);
    emit orderChanged(order, asc);
    GetList()->setFocus();
}

// Stops the timer in this slot before starting another, so a slot never has two running and no id
// is lost.
void CFileView::RestartTimer(int *timer)
{
    StopTimer(timer);
    *timer = startTimer(kLoadPollMs, Qt::CoarseTimer);
}

void CFileView::StopTimer(int *timer)
{
    if (*timer != 0)
        killTimer(*timer);
    *timer = 0;
}

void CFileView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_loadTimer && m_loadTimer != 0) {
        // The timer keeps running while the page is missing or the view is busy, and stops at the
        // first successful fill.
        if (FillData()) {
            Logger::GetInstance()->Write(LOG_DEBUG, "data have ready!");
            StopTimer(&m_loadTimer);
        }
    } else if (event->timerId() == m_refreshTimer && m_refreshTimer != 0) {
        OnRefreshTimer();
    }
    CListView::timerEvent(event);
}

// Works as a single shot: the timer is stopped before anything else. The stored listing is removed
// before the reload, so that the reload does not find the old one.
void CFileView::OnRefreshTimer()
{
    StopTimer(&m_refreshTimer);
    const QString id = m_request.cid;
    Center()->RemoveDirNode(id);
    // A search page lists items of many folders, whose listings all changed.
    if (m_source->IsSearchPage(id))
        Center()->ClearDirNodes();
    Reload(id, true);
}

// Asks for the next page once the bar is past the middle. With a maximum of 1000, a value of 500
// does nothing and 501 loads. A maximum of 0 returns early, which also keeps the division valid.
void CFileView::OnScrollTo(int value)
{
    const int next = m_source->NextPage(m_request.cid, m_folder);
    const int maximum = GetScrollBar()->maximum();
    if (next < 0 || maximum <= 0)
        return;
    if (float(double(value) / double(maximum)) <= 0.5f)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 m_source->CanSearch() ? "net will load : %s %d"
                                                       : "local will load : %s %d",
                                 qPrintable(m_request.cid),
                                 next);
    FileListRequest request = m_request;
    request.page = next;
    request.viewMode = 0;
    m_source->AskPage(request);
    // Without reload the rows already shown stay, and the new page is added when FillData finds it
    // loaded.
    SetNavPosition(
        m_request.cid, next, false, m_request.scopeId, m_request.key, m_request.filterType);
}

void CFileView::CreateItem()
{
    AppendItem(new CFileItem(GetList(), GetItemWidth(), GetItemHeight(), GetViewMode()));
}

void CFileView::FillItems()
{
    BindRows([](CListItem *item, CNode *entry) {
        if (auto *row = qobject_cast<CFileItem *>(item))
            row->UpdateData(entry);
    });
}

void CFileView::UpdateLayout()
{
    if (m_findWnd) {
        const int width = GetViewMode() == 2 ? kCompactFindWidth : m_findWnd->width();
        // The bar sits against the right edge: in a view 1000 wide in mode 2 it starts at 755. The
        // inset is set before the base class lays out, so that the layout can use it.
        m_findWnd->setGeometry(this->width() - width, 0, width, m_findWnd->height());
        m_findWnd->UpdateLayout();
        SetTopInset(FindBarInset());
    }
    CListView::UpdateLayout();
}

void CFileView::OnViewModeChanged()
{
    if (m_findWnd)
        m_findWnd->SetCompact(GetViewMode() == 2);
}

// Counts folders and files by matching the selected ids against the entries, so a selected id
// without an entry is in neither number. Exactly 1000 items are still counted; above that the base
// class makes the text.
void CFileView::UpdateSelectionText()
{
    const QStringList selected = GetSelectedIds();
    if (selected.size() > kMaxCountedSelection) {
        CListView::UpdateSelectionText();
        return;
    }
    if (selected.isEmpty()) {
        SetCountText(QString());
        return;
    }
    const QSet<QString> ids(selected.begin(), selected.end());
    int folders = 0;
    int files = 0;
    for (const CNode *entry : GetEntries()) {
        if (!ids.contains(entry->GetId()))
            continue;
        if (entry->GetType() == 0)
            ++folders;
        else
            ++files;
    }
    SetCountText(QStringLiteral("  选中文件夹：%1个 文件：%2个").arg(folders).arg(files));
}

void CFileView::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent has to draw this itself, or a style sheet's
    // background and border would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(m_active ? QColor(153, 153, 153) : QColor(255, 255, 255));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the -1 the right and bottom edges would fall outside the view.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Looks in the whole copy of the folder, not just in the entries shown. Null when the id is empty
// or unknown there, so callers test the result.
CNode *CFileView::Child(const QString &id) const
{
    CNode *child = nullptr;
    m_folder.GetChildById(id, &child);
    return child;
}

// Ids without a node in the copy are left out, so the result can be shorter than the selection.
QList<CNode *> CFileView::SelectedChildren() const
{
    QList<CNode *> children;
    for (const QString &id : GetSelectedIds()) {
        if (CNode *child = Child(id))
            children.append(child);
    }
    return children;
}

// With nothing selected the loop finds no exception and the answer is true, as in
// IsSelectedAllMarked. A caller that needs a selection must check for one.
bool CFileView::IsSelectedAllPrivate() const
{
    for (const CNode *child : SelectedChildren()) {
        if (child->GetPrivate() == 0)
            return false;
    }
    return true;
}

bool CFileView::IsSelectedAllMarked() const
{
    for (const CNode *child : SelectedChildren()) {
        if (child->GetIsMark() == 0)
            return false;
    }
    return true;
}

// Unlike the two checks above, an empty selection gives false here.
bool CFileView::IsSelectedAllBlocked() const
{
    const QList<CNode *> children = SelectedChildren();
    for (const CNode *child : children) {
        if (child->GetIc() < 1)
            return false;
    }
    return !children.isEmpty();
}

// Appends to the caller's list without clearing it; selected files are skipped.
void CFileView::GetSelectedFolderIds(QStringList *ids) const
{
    for (const CNode *child : SelectedChildren()) {
        if (child->GetType() == 0)
            ids->append(child->GetId());
    }
}

void CFileView::ShowFindWnd()
{
    if (m_findWnd->isVisible()) {
        // Only hides the bar; ending the find is left to OnFindBarShown, which is connected to
        // shownChanged.
        m_findWnd->hide();
        return;
    }
    m_findWnd->show();
    m_findWnd->raise();
    m_findWnd->FocusEdit();
}

void CFileView::HideFindWnd()
{
    // isHidden tells whether the bar itself was hidden. With isVisible, a bar left open in a view
    // that is out of sight would be passed over and its find would go on.
    if (!m_findWnd || m_findWnd->isHidden())
        return;
    m_findWnd->hide();
    EndFind();
}

void CFileView::OnFindBarShown()
{
    // Closed by its own button or Escape: the find is over as well.
    if (m_findWnd->isHidden())
        EndFind();
    // Shown or hidden with the view itself, it keeps its room.
    if (FindBarInset() != GetTopInset())
        UpdateLayout();
}

int CFileView::FindBarInset() const
{
    // A column is too narrow for the bar beside its names: the rows make
    // room below it.
    return GetViewMode() == 2 && !m_findWnd->isHidden() ? m_findWnd->height() : 0;
}

void CFileView::EndFind()
{
    ClearFindKey();
    m_findWnd->SetPosition(QString());
    // The match's mark goes with the find.
    SyncSelection();
}

void CFileView::OnFind(QString key, int direction)
{
    QString position;
    SerialFind(key, direction, &position);
    m_findWnd->SetPosition(position);
}

void CFileView::OpenSelected()
{
    const QStringList selected = GetSelectedIds();
    // A find marks its match without selecting it; Return then opens it.
    const QString id = selected.isEmpty() ? MarkedMatchId() : selected.first();
    if (!id.isEmpty())
        OpenItem(id);
}

// A folder is entered and a file is opened, the latter only if the source opens files. An id that
// is not in the copy is ignored.
void CFileView::OpenItem(QString id)
{
    CNode *child = Child(id);
    if (!child)
        return;
    if (child->GetType() == 0) {
        // The selected ids belong to the folder being left, so they go before the move.
        ClearSelection();
        OpenFolder(id);
        return;
    }
    CListView::OpenItem(id);
    if (m_source->OpensFiles())
        OpenFile(child);
}

// The opener works on a local copy, and child is not used after it has run. Only file, message and
// the other outputs are read from then on.
void CFileView::OpenFile(CNode *child)
{
    // The opener may run dialogs, whose event loops must not refill the list.
    ScopedFlag busy(&m_busy);
    CFileNode file;
    // A node that is no CFileNode can supply only what every CNode has; the remaining fields keep
    // their initial values.
    if (const auto *cloudFile = dynamic_cast<const CFileNode *>(child))
        file.CopyFrom(cloudFile);
    else
        file.CopyFrom(*child);
    QString message;
    int code = 0;
    QString text1;
    QString text2;
    bool reload = false;
    const bool opened = Requester::GetInstance()->OpenNode(
        this, &file, m_request.cid, &message, &code, &text1, &text2, &reload, true);
    if (code == kRefusedContent) {
        const QString separator = QStringLiteral("@@@");
        // The details travel inside the message, in the order text, code, id, SHA-1, text1, text2,
        // as in "text@@@2003@@@id@@@...". The receiver has to split it in that order. This also
        // makes the message non-empty, so the signal below is sent.
        message += separator + QString::number(code) + separator + file.GetId() + separator
                   + file.GetSha1() + separator + text1 + separator + text2;
    }
    if (!message.isEmpty())
        emit notifyMessage(message, opened ? 3 : 2);
    // The busy flag is still set here, so the FillData inside Reload returns false and starts the
    // load timer. The list is refilled on a later tick, after this method has ended.
    if (reload) {
        Center()->RemoveDirNode(m_request.cid);
        Reload(m_request.cid, true);
    }
}

// In view mode 2 the view keeps its own list and only announces the folder through open; in the
// other modes it moves there itself. An empty id is ignored.
void CFileView::OpenFolder(QString id)
{
    if (id.isEmpty())
        return;
    if (GetViewMode() == 2) {
        m_openedId = id;
        emit open(id, m_request.cid);
    } else {
        // A fresh request carries no scope, key or filter, so opening a folder from search results
        // leaves the search.
        FileListRequest request;
        request.cid = id;
        m_source->SetPosition(request);
        SetNavPosition(id, 0, false, QString(), QString(), 0);
    }
    emit opendir(id);
}

// Goes to the folder that really holds the first selected item, since on a search page the plain
// parent id is the page itself. Further selected items are ignored.
void CFileView::OpenParentOfSelected()
{
    const QStringList selected = GetSelectedIds();
    if (selected.isEmpty())
        return;
    if (CNode *child = Child(selected.first()))
        OpenFolder(child->GetRealParentId());
    ClearSelection();
}

// The id comes from the label that sent the signal. Called directly, sender() is null, the id
// stays empty and nothing opens.
void CFileView::OnThumbIconClick()
{
    const auto *thumb = qobject_cast<CLabelThumb *>(sender());
    const QString id = thumb ? thumb->GetData().toString() : QString();
    if (!id.isEmpty())
        OpenItem(id);
}

void CFileView::OnDetailNamePressed()
{
    const auto *name = qobject_cast<CTextLabel *>(sender());
    const QString id = name ? name->GetData().toString() : QString();
    if (CListItem *item = GetItemById(id))
        item->SetSelected(true);
}

// Unlike OpenFolder, a folder here is only announced, with both signals and in every view mode,
// and this view does not move. A file goes through OpenItem.
void CFileView::OnSimpleNameClick()
{
    const auto *name = qobject_cast<CTextLabel *>(sender());
    const QString id = name ? name->GetData().toString() : QString();
    if (CNode *child = Child(id)) {
        if (child->GetType() != 0) {
            OpenItem(id);
        } else {
            m_openedId = id;
            emit open(id, m_request.cid);
            emit opendir(id);
        }
    }
    OnItemSelectionChanged();
}
