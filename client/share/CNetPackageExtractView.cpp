/*
 * Walks through the folders of an unpacked archive and loads each one batch by batch. Opening an
 * archive or a folder, clicking the path and scrolling all end in SetNavPositon, which calls
 * FillData and then emits either updatePath or notifyMessage. FillData compares the wanted
 * position with the id of m_node to tell a new folder from a further batch of the current one.
 * m_nextMarker and m_hasFile carry the listing's state from one batch to the next.
 */
#include "CNetPackageExtractView.h"

#include "CNetPackageExtractItem.h"
#include "client/api/ExtractRequests.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CustomListWidget.h"
#include "common/Logger.h"

#include <QScrollBar>

namespace {
// How the top level of an archive is addressed.
const QString kTopLevel = QStringLiteral("文件");
} // namespace

CNetPackageExtractView::CNetPackageExtractView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{}

void CNetPackageExtractView::OpenArchive(QString pickCode)
{
    m_pickCode = pickCode;
    SetNavPositon(QString(), kTopLevel);
}

void CNetPackageExtractView::SetNavPositon(QString name, QString paths)
{
    // Nothing to do when this folder is already loaded and has no further batch. With m_hasFile
    // set, the same position passes this check on purpose: that is how OnScrollTo gets the next
    // batch.
    if (name == m_name && paths == m_paths && !m_hasFile && m_node.GetId() == paths + "/" + name)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "%s:SetNavPosition : %s %s",
                                 "CNetPackageExtractView::SetNavPositon",
                                 qPrintable(name),
                                 qPrintable(paths));
    m_name = name;
    m_paths = paths;
    QString error;
    if (FillData(&error)) {
        emit updatePath();
        return;
    }
    emit notifyMessage(error.isEmpty() ? QStringLiteral("加载解压列表失败，请再次尝试！") : error,
                       2);
}

bool CNetPackageExtractView::FillData(QString *error)
{
    // The key joins both parts, so the top level is "文件/" and a folder docs in it is "文件/docs". It
    // contains at least the slash and thus never equals an empty id.
    const QString key = m_paths + QLatin1Char('/') + m_name;
    const bool changed = key != m_node.GetId();
    if (changed) {
        m_node.Clear();
        // The id stays empty until the fetch has succeeded. If it fails, the next call for the
        // same folder still sees a change and starts again from the first batch.
        m_node.SetId(QString());
        m_nextMarker.clear();
        m_hasFile = false;
    }
    if (!changed && !m_hasFile)
        return true;
    m_hasFile = false;
    if (!GetExtractInfo(error))
        return false;
    Logger::GetInstance()->Write(
        LOG_INFO, "fill data : %s %s", qPrintable(m_paths), qPrintable(m_name));
    m_node.SetId(key);
    // m_node holds the earlier batches too, so the whole list is handed over; changed is true only
    // when another folder replaces the old one.
    SetData(m_node.GetChildren(), changed, true);
    return true;
}

QString CNetPackageExtractView::ExtractInfoQuery(QString pickCode,
                                                 QString marker,
                                                 QString name,
                                                 QString paths)
{
    return ExtractRequests::ListingQuery(pickCode, marker, name, paths, kBatchSize);
}

bool CNetPackageExtractView::GetExtractInfo(QString *error)
{
    // The query is built from the old marker before TakeListing overwrites it with the one for the
    // next batch. FetchListing puts the entries straight into m_node.
    return TakeListing(ExtractRequests::FetchListing(
                           ExtractInfoQuery(m_pickCode, m_nextMarker, m_name, m_paths), &m_node),
                       &m_nextMarker,
                       &m_hasFile,
                       error);
}

bool CNetPackageExtractView::ParseGetExtractInfoResp(
    const QByteArray &reply, CDirNode *node, QString *marker, bool *hasFile, QString *error)
{
    return TakeListing(ExtractRequests::ParseListing(reply, node), marker, hasFile, error);
}

// Shared by the fetching and the parsing path. On failure marker and hasFile keep their values and
// only error is written.
bool CNetPackageExtractView::TakeListing(const ExtractRequests::ListingReply &listing,
                                         QString *marker,
                                         bool *hasFile,
                                         QString *error)
{
    if (!listing.ok) {
        *error = listing.error;
        return false;
    }
    *marker = listing.marker;
    *hasFile = listing.hasFile;
    return true;
}

// Sorts the ticked entries by type, 0 being a folder, and appends to lists that the caller
// supplies. At m_paths "文件" and m_name "docs" the folder path is "文件/docs"; at the top level it is
// "文件" without a trailing slash. Ids no longer found in the node are skipped.
void CNetPackageExtractView::GetSelection(QString *folderPath,
                                          QStringList *files,
                                          QStringList *folders) const
{
    *folderPath = m_name.isEmpty() ? m_paths : m_paths + QLatin1Char('/') + m_name;
    for (const QString &id : GetSelectedIds()) {
        CNode *entry = nullptr;
        m_node.GetChildById(id, &entry);
        if (!entry)
            continue;
        (entry->GetType() == 0 ? folders : files)->append(entry->GetName());
    }
}

void CNetPackageExtractView::OpenItem(QString id)
{
    CNode *entry = nullptr;
    m_node.GetChildById(id, &entry);
    if (!entry)
        return;
    if (entry->GetType() != 0) {
        CListView::OpenItem(id);
        return;
    }
    // The names are copied before navigating, since FillData clears m_node. With the path 文件, docs
    // and the id img, the new position is name "img" and paths "文件/docs".
    QStringList levels;
    for (const auto &level : m_node.GetPath())
        levels.append(level.second);
    ClearSelection();
    SetNavPositon(id, levels.join(QLatin1Char('/')));
}

// The id is an index into the current path. For 文件, docs, img the id "2" gives name "img" under
// "文件/docs", and "1" gives "docs" under "文件". Index 0, text that is no number and an index out of
// range lead to the top level.
void CNetPackageExtractView::OnPathClicked(QString id)
{
    const CDirNode::Path &path = m_node.GetPath();
    bool isNumber = false;
    const int level = id.toInt(&isNumber);
    if (id == QLatin1String("0") || !isNumber || level < 0 || level >= path.size()) {
        SetNavPositon(QString(), kTopLevel);
        return;
    }
    QStringList above;
    for (int i = 0; i < level; ++i)
        above.append(path.at(i).second);
    SetNavPositon(path.at(level).second, above.join(QLatin1Char('/')));
}

void CNetPackageExtractView::OnScrollTo(int value)
{
    const int maximum = GetScrollBar()->maximum();
    const int page = m_node.GetFirstUnloadedPage();
    // Loads more only past the middle of the scroll range: at a maximum of 500 the value 250 gives
    // 0.5 and does nothing, while 300 gives 0.6 and goes on. The test on maximum comes before the
    // division, which needs a positive divisor.
    if ((page < 0 && !m_hasFile) || maximum <= 0 || double(value) / maximum <= 0.5)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "will load extra: %s %d", qPrintable(m_name), page);
    SetNavPositon(m_name, m_paths);
}

void CNetPackageExtractView::CreateItem()
{
    auto *item = new CNetPackageExtractItem(GetList(), GetItemWidth(), GetItemHeight());
    item->InitUi();
    AppendItem(item);
}

void CNetPackageExtractView::FillItems()
{
    // The cast relies on CreateItem, which appends rows of this type only.
    BindRows([](CListItem *row, CNode *entry) {
        static_cast<CNetPackageExtractItem *>(row)->SetData(entry);
    });
}

void CNetPackageExtractView::OpenSelected() {}

void CNetPackageExtractView::OnViewModeChanged() {}
