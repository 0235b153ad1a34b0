/*
 * Fills folder nodes with the entries of local folders, one page at a time, and splits a local
 * path into crumbs for a path bar. The text "root/" stands for the top level, whose children are
 * the drives. Folder paths end in "/" throughout, because entry names are appended to them
 * directly. Only the listing of the current root folder is kept between calls; a node's id tells
 * whether a call continues that node or starts it anew.
 */
#include "LocalDiskTree.h"

#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "platform/LocalDrives.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kLocalRoot = QStringLiteral("root/");
constexpr int kPageSize = 100;
} // namespace

QString LocalDiskTree::GetLocalRootPath()
{
    return m_localRootPath;
}

void LocalDiskTree::SetLocalRootPath(QString path)
{
    m_localRootPath = path;
    // A listing that is not empty is taken as the root's own, so entries of the old root would be
    // paged as the new one's.
    m_localEntries.clear();
}

void LocalDiskTree::ClearLocalDirCache()
{
    m_localEntries.clear();
}

int LocalDiskTree::GetLocalDirPage(QString path, int page, CDirNode *node)
{
    if (path == m_localRootPath)
        return FillLocalDirPage(path, page, node, &m_localEntries);
    // Any other folder is listed again for each page, since this list starts empty on every call.
    QStringList fresh;
    return FillLocalDirPage(path, page, node, &fresh);
}

int LocalDiskTree::FillLocalDirPage(QString path, int page, CDirNode *node, QStringList *entries)
{
    // A node that showed another folder is emptied first. With the same id its children stay, and
    // the new page is added to them.
    if (node->GetId() != path) {
        entries->clear();
        node->Clear();
        node->SetId(path);
    }
    // Drives are not paged: the page number is ignored, and neither a total nor a loaded page is
    // recorded.
    if (path == kLocalRoot) {
        for (const QString &drive : LocalDrives::List()) {
            CDirNode driveNode;
            FillLocalNode(&driveNode, drive, drive, kLocalRoot);
            node->AddChild(&driveNode);
        }
        return 1;
    }
    if (entries->isEmpty()) {
        *entries = ListLocalEntries(path);
        node->SetTotalCount(entries->size());
    }
    // With 250 entries, page 2 covers 200 to 249. A page past the end adds nothing but is still
    // recorded as loaded.
    const int end = qMin(page * kPageSize + kPageSize, entries->size());
    for (int i = qMax(0, page * kPageSize); i < end; ++i) {
        const QString &name = entries->at(i);
        // An entry deleted since the listing is neither file nor folder and is skipped, so a page
        // can hold fewer than 100 nodes while the total still counts it.
        const QFileInfo info(path + name);
        if (info.isFile()) {
            CFileNode file;
            FillLocalNode(&file, path + name, name, path);
            node->AddChild(&file);
        } else if (info.isDir()) {
            // The closing "/" lets the folder's id serve as the path of a later call.
            CDirNode folder;
            FillLocalNode(&folder, path + name + QLatin1Char('/'), name, path);
            node->AddChild(&folder);
        }
    }
    node->AddLoadedPage(page);
    return 1;
}

QStringList LocalDiskTree::ListLocalEntries(const QString &path)
{
    // Without QDir::Hidden and QDir::System, hidden entries and broken links stay out.
    return QDir(path).entryList(QDir::AllEntries | QDir::Drives | QDir::Readable
                                    | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::DirsFirst | QDir::IgnoreCase);
}

// The id must be the entry's real path, because size and time are read from disk through it.
void LocalDiskTree::FillLocalNode(CNode *node,
                                  const QString &id,
                                  const QString &name,
                                  const QString &parent)
{
    const QFileInfo info(id);
    node->SetId(id);
    node->SetName(name);
    if (node->GetType() == 1)
        node->SetSize(info.size());
    node->SetUpdateTime(QString::number(info.lastModified().toSecsSinceEpoch()));
    node->SetPage(0);
    node->SetParentId(parent);
    node->SetLocal(true);
}

void LocalDiskTree::LoadLocalDir(QList<QPair<QString, QString>> *crumbs)
{
    ListLocalDir(m_localRootPath, crumbs);
}

void LocalDiskTree::ListLocalDir(QString path, QList<QPair<QString, QString>> *crumbs)
{
    // The path "root/" gets this same crumb from the split below, so adding it here as well would
    // show it twice.
    if (!path.contains(kLocalRoot))
        crumbs->append({kLocalRoot, QStringLiteral("root")});
    QString prefix;
    if (path.startsWith(QLatin1Char('/'))) {
        // "/" is a place of the picker's top level, as a drive is: it gets a
        // crumb of its own, or the path bar would say 根目录 inside it.
        prefix = QStringLiteral("/");
        crumbs->append({prefix, prefix});
        path.remove(0, 1);
    }
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty())
            continue;
        // Each crumb holds the whole path up to its part: "C:/Users/" gives "root/", then "C:/",
        // then "C:/Users/".
        prefix += part + QLatin1Char('/');
        crumbs->append({prefix, part});
    }
}
