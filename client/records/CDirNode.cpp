/*
 * Holds the children of one folder listing together with the record of which pages have arrived. A
 * loaded page enters through MergePage, which checks its number, clones its children and marks it
 * loaded; GetFirstUnloadedPage then names the next gap. The page count is derived from the total
 * count and the page size, so it changes only where the total is set, copied or cleared. The
 * editing methods find children by id and pass over ids that match nothing.
 */
#include "CDirNode.h"

#include "CFileNode.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QSet>
#include <QUuid>

namespace {
// With a set, each child costs one hash lookup instead of a scan of the id list, which matters
// when many ids meet a large folder.
QSet<QString> IdSet(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}
} // namespace

CDirNode::CDirNode()
{
    SetType(0);
}

CDirNode::CDirNode(const CDirNode &other)
    : CNode(other)
{
    CopyListingFrom(other);
    AppendCopies(other.m_children);
}

CDirNode &CDirNode::operator=(const CDirNode &other)
{
    CopyFrom(&other);
    return *this;
}

CDirNode::~CDirNode()
{
    Clear();
}

// Clear runs before anything is read from other, so copying a folder onto itself must stop first.
// For the same reason other must not be a node inside this folder.
void CDirNode::CopyFrom(const CDirNode *other)
{
    if (other == this)
        return;
    Clear();
    CopyListingFrom(*other);
    AppendCopies(other->m_children);
    CNode::CopyFrom(*other);
}

// The one field list behind both the copy constructor and CopyFrom: a new listing field must be
// added here or copies lose it. Children and the CNode fields are copied separately by the
// callers.
void CDirNode::CopyListingFrom(const CDirNode &other)
{
    m_totalCount = other.m_totalCount;
    m_requestPage = other.m_requestPage;
    m_pageCount = other.m_pageCount;
    m_searchKey = other.m_searchKey;
    m_rbPass = other.m_rbPass;
    m_filterType = other.m_filterType;
    m_defineReceiveCode = other.m_defineReceiveCode;
    m_quotaTotal = other.m_quotaTotal;
    m_quota = other.m_quota;
    m_pageSize = other.m_pageSize;
    m_order = other.m_order;
    m_asc = other.m_asc;
    m_loadedPages = other.m_loadedPages;
    m_loadedPrefix = other.m_loadedPrefix;
    m_path = other.m_path;
}

// Clone is virtual, so a file stays a CFileNode and a subfolder brings its own subtree. Copying
// the pointers instead would make two folders delete the same nodes.
void CDirNode::AppendCopies(const QList<CNode *> &nodes)
{
    m_children.reserve(m_children.size() + nodes.size());
    for (const CNode *node : nodes)
        m_children.append(node->Clone());
}

void CDirNode::Clear()
{
    qDeleteAll(m_children);
    m_children.clear();
    m_loadedPages.clear();
    // Must be reset along with the page list; a prefix left at 3 would make IsPageLoaded report
    // pages 0 to 2 as present, and MergePage would drop them.
    m_loadedPrefix = 0;
    m_path.clear();
    m_totalCount = 0;
    m_pageCount = 0;
    m_requestPage = 0;
    m_searchKey.clear();
    m_defineReceiveCode = true;
}

void CDirNode::AddChild(CNode *node)
{
    if (node)
        m_children.append(node->Clone());
}

void CDirNode::MergePage(CDirNode *page, bool takeInfo)
{
    const int index = page->GetPage();
    // The prefix is the next page expected. With pages 0 and 1 merged it is 2: page 2 passes, page
    // 3 is logged and dropped, and page 1 passes here but is dropped by the next test as already
    // loaded.
    if (m_loadedPrefix < index) {
        Logger::GetInstance()->Write(LOG_INFO, "pre page have not loaded!!!");
        return;
    }
    // A node whose page was never set has -1, which the test above lets through.
    if (index < 0 || IsPageLoaded(index))
        return;
    AppendCopies(page->m_children);
    if (takeInfo) {
        // Appended without AddPath's duplicate check, so takeInfo suits one page of a listing; a
        // second would repeat the path.
        m_path.append(page->m_path);
        SetId(page->GetId());
        SetParentId(page->GetParentId());
        // Must precede SetTotalCount, which divides by the page size to get the page count.
        m_pageSize = page->m_pageSize;
        SetTotalCount(page->m_totalCount);
        m_requestPage = page->m_requestPage;
        m_searchKey = page->m_searchKey;
        m_filterType = page->m_filterType;
        m_defineReceiveCode = page->m_defineReceiveCode;
        m_order = page->m_order;
        m_asc = page->m_asc;
    }
    AddLoadedPage(index);
}

void CDirNode::GetChildById(QString id, CNode **out) const
{
    *out = nullptr;
    for (CNode *child : m_children) {
        if (child->GetId() == id) {
            *out = child;
            return;
        }
    }
}

void CDirNode::GetChildCopy(QString id, int *kind, CFileNode *file, CDirNode *folder) const
{
    *kind = 0;
    CNode *child = nullptr;
    GetChildById(id, &child);
    if (!child)
        return;
    *kind = child->GetType();
    if (auto *childFile = dynamic_cast<CFileNode *>(child))
        file->CopyFrom(childFile);
    else if (auto *childFolder = dynamic_cast<CDirNode *>(child))
        folder->CopyFrom(childFolder);
}

void CDirNode::GetChildFolders(QList<CNode *> *out) const
{
    for (CNode *child : m_children) {
        if (child->GetType() == 0)
            out->append(child);
    }
}

// Stops at the first suffix that fits, so a file matching two suffixes is listed once. An empty
// suffix list leaves just the folders.
void CDirNode::GetFilteredChilds(QList<CNode *> *out, QStringList suffixes) const
{
    for (CNode *child : m_children) {
        if (child->GetType() == 0) {
            out->append(child);
            continue;
        }
        for (const QString &suffix : qAsConst(suffixes)) {
            if (child->GetName().endsWith(suffix, Qt::CaseInsensitive)) {
                out->append(child);
                break;
            }
        }
    }
}

// Selects by the page each child arrived on. The total set on out counts this call's folders
// alone, so out should come in without children.
void CDirNode::GetPageFolders(int page, CDirNode *out) const
{
    int added = 0;
    for (CNode *child : m_children) {
        if (child->GetType() == 0 && child->GetPage() == page) {
            out->AddChild(child);
            ++added;
        }
    }
    out->SetPage(page);
    out->SetTotalCount(added);
}

// Follows the order of the children, not of ids, and repeats a parent id for each matching child
// that has it.
void CDirNode::GetChildsParentIds(QStringList ids, QStringList *out) const
{
    const QSet<QString> wanted = IdSet(ids);
    for (const CNode *child : m_children) {
        if (wanted.contains(child->GetId()) && !child->GetParentId().isEmpty())
            out->append(child->GetParentId());
    }
}

// A file "Film.SRT" with sha1 "AB12" gives "AB12___srt": the suffix is matched in any case but
// written in lower case. Without a known suffix the key is the bare sha1. *out is left alone when
// the result is false.
bool CDirNode::GetSubtitleKey(QString id, QString *out) const
{
    for (const CNode *child : m_children) {
        if (child->GetId() != id || child->GetType() != 1)
            continue;
        const auto *file = dynamic_cast<const CFileNode *>(child);
        *out = file ? file->GetSha1() : QString();
        for (const char *kind : {"srt", "ass", "saa"}) {
            if (child->GetName().endsWith(QLatin1Char('.') + QLatin1String(kind),
                                          Qt::CaseInsensitive)) {
                *out += QStringLiteral("___") + QLatin1String(kind);
                break;
            }
        }
        return true;
    }
    return false;
}

QString CDirNode::AddNewFolder(QString name)
{
    auto *folder = new CDirNode;
    folder->SetParentId(GetId());
    folder->SetName(name);
    folder->SetUpdateTime(QString::number(Clock::NowSecs()));
    const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
    folder->SetId(id);
    // The list takes ownership of this node directly, without a clone. ChangeChildId can later
    // replace the returned id.
    m_children.prepend(folder);
    return id;
}

void CDirNode::ChangeChildId(QString oldId, QString newId)
{
    CNode *child = nullptr;
    GetChildById(oldId, &child);
    if (child)
        child->SetId(newId);
}

// SetName also renews the stored type text, so changing a file's extension changes the type shown.
void CDirNode::RenameChild(QString id, QString newName)
{
    if (newName.isEmpty())
        return;
    for (CNode *child : m_children) {
        if (child->GetId() == id)
            child->SetName(newName);
    }
}

void CDirNode::SetChildsPickCode(QStringList ids, QString code)
{
    const QSet<QString> wanted = IdSet(ids);
    for (CNode *child : m_children) {
        if (wanted.contains(child->GetId()))
            child->SetPickCode(code);
    }
}

void CDirNode::SetChildAutoRenewal(QString id, bool on)
{
    CNode *child = nullptr;
    GetChildById(id, &child);
    if (child)
        child->SetAutoRenewal(on);
}

void CDirNode::DeleteChilds(QStringList ids)
{
    Infor trace(LOG_DEBUG, "CDirNode::DeleteChilds");
    const QSet<QString> wanted = IdSet(ids);
    int removed = 0;
    for (int i = 0; i < m_children.size();) {
        if (wanted.contains(m_children.at(i)->GetId())) {
            delete m_children.takeAt(i);
            // As many children are gone as ids were given, so the rest need no look. Repeated ids
            // only keep this early exit from being reached. After a removal the index stays put,
            // because the next child has moved into its place.
            ++removed;
        } else if (removed >= ids.size()) {
            break;
        } else {
            ++i;
        }
    }
    if (removed > 0)
        SetTotalCount(m_totalCount - removed);
}

void CDirNode::HideChilds(QStringList ids, int keep, int value)
{
    Infor trace(LOG_DEBUG, "CDirNode::HideChilds");
    const QSet<QString> wanted = IdSet(ids);
    for (int i = 0; i < m_children.size();) {
        CNode *child = m_children.at(i);
        if (!wanted.contains(child->GetId())) {
            ++i;
            continue;
        }
        // Written before keep is examined, but it lasts only on children that stay in the list.
        child->SetPrivate(value);
        if (keep == 0)
            delete m_children.takeAt(i);
        else
            ++i;
    }
}

void CDirNode::StarChilds(QStringList ids, int star, QStringList *realParentIds)
{
    Infor trace(LOG_DEBUG, "CDirNode::StarChilds");
    realParentIds->clear();
    const QSet<QString> wanted = IdSet(ids);
    for (CNode *child : m_children) {
        if (!wanted.contains(child->GetId()))
            continue;
        child->SetIsMark(star);
        if (!realParentIds->contains(child->GetRealParentId()))
            realParentIds->append(child->GetRealParentId());
    }
}

// Rounds up: 250 items at 100 a page give 2 full pages and 1 more, so 3, while 200 give 2. A count
// of zero or less gives no pages.
void CDirNode::SetTotalCount(int count)
{
    m_totalCount = count;
    m_pageCount = count > 0 ? count / m_pageSize + (count % m_pageSize ? 1 : 0) : 0;
}

void CDirNode::SetPageSize(int size)
{
    // Keeps the divisor in SetTotalCount above zero.
    if (size > 0)
        m_pageSize = size;
}

// Pages may be recorded out of order here. With the prefix at 1, adding page 2 leaves it there;
// adding page 1 then moves it past both, to 3.
void CDirNode::AddLoadedPage(int page)
{
    m_loadedPages.append(page);
    if (page == m_loadedPrefix)
        UpdateLoadedPrefix();
}

void CDirNode::UpdateLoadedPrefix()
{
    while (m_loadedPages.contains(m_loadedPrefix))
        ++m_loadedPrefix;
}

bool CDirNode::IsPageLoaded(int page) const
{
    return (page >= 0 && page < m_loadedPrefix) || m_loadedPages.contains(page);
}

// Also -1 while the page count is 0, as before any total has been set.
int CDirNode::GetFirstUnloadedPage() const
{
    for (int page = m_loadedPrefix; page < m_pageCount; ++page) {
        if (!m_loadedPages.contains(page))
            return page;
    }
    return -1;
}

// A named entry without an id gets id "0". An id already in the path is skipped, so the first name
// recorded for it stays.
void CDirNode::AddPath(QString cid, QString name)
{
    if (!name.isEmpty() && cid.isEmpty())
        cid = QStringLiteral("0");
    for (const auto &entry : qAsConst(m_path)) {
        if (entry.first == cid)
            return;
    }
    m_path.append({cid, name});
}

void CDirNode::SetOrder(QString order, bool asc)
{
    m_order = order;
    m_asc = asc;
}

bool CDirNode::GetOrder(QString *order) const
{
    *order = m_order;
    return m_asc;
}

void CDirNode::SetQuota(int total, int quota)
{
    m_quotaTotal = total;
    m_quota = quota;
}

void CDirNode::GetQuota(int *total, int *quota) const
{
    *total = m_quotaTotal;
    *quota = m_quota;
}
