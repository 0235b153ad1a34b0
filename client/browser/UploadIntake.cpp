/*
 * Turns local paths into transfer nodes grouped in a plan, and picks the messages around them.
 * CheckLimits works on counts alone, Target settles the cloud folder id, and Take splits the paths
 * and stamps that id on the nodes as their parent. The finished plan then goes to Closing and
 * ShowsUploadPage, which read it without changing it. The object holds just the two limits and the
 * name filter, so calls leave nothing behind for the next one.
 */
#include "UploadIntake.h"

#include "FolderSource.h"
#include "client/browser/AddLimits.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/Logger.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
struct PathParts
{
    QString parent;
    QString name;
    bool folder = false;
};

// "/" separates; a trailing "/" marks a folder, whose name is the segment before it.
PathParts SplitPath(const QString &path)
{
    // "/home/a/b.txt" gives parent "/home/a/" and name "b.txt". "/home/a/dir/" has nothing after
    // its last slash, so the search is repeated from before it and gives parent "/home/a/", name
    // "dir" and folder set. The parent keeps its trailing slash in both cases, so parent plus name
    // is the path again.
    PathParts parts;
    int slash = path.lastIndexOf(QLatin1Char('/'));
    parts.parent = path.left(slash + 1);
    parts.name = path.mid(slash + 1);
    if (!parts.name.isEmpty())
        return parts;
    parts.folder = true;
    slash = path.lastIndexOf(QLatin1Char('/'), slash - 1);
    parts.parent = path.left(slash + 1);
    parts.name = path.mid(slash + 1).chopped(1);
    return parts;
}

// Top entries of the local tree (the tree's root, the file system's root or
// a drive) have no folder to name in the cloud.
bool IsTopLevel(const PathParts &parts)
{
    // "dir/" has an empty parent and "/etc" has "/", so both count as top level; "/etc/hosts" has
    // "/etc/" and does not.
    return parts.parent.isEmpty() || parts.parent == QLatin1String("/")
           || parts.parent == QLatin1String("root/");
}

std::shared_ptr<CNode> FileNode(const QString &path, const PathParts &parts)
{
    auto node = std::make_shared<CFileNode>();
    node->SetType(1);
    node->SetId(path);
    node->SetName(parts.name.isEmpty() ? parts.parent : parts.name);
    // Through a link: the size of the file it leads to, when that opens.
    const QFileInfo info(path);
    node->SetSize(info.size());
    // The time is stored as text, in whole seconds since the epoch.
    node->SetUpdateTime(QString::number(info.lastModified().toSecsSinceEpoch()));
    node->SetLocal(true);
    return node;
}

std::shared_ptr<CNode> FolderNode(const PathParts &parts)
{
    auto node = std::make_shared<CDirNode>();
    node->SetType(0);
    // The slash that SplitPath cut off the name is put back, so a folder's id equals the path it
    // came from.
    node->SetId(parts.parent + parts.name + QLatin1Char('/'));
    node->SetName(parts.name);
    node->SetLocal(true);
    return node;
}
} // namespace

UploadIntake::UploadIntake(NameFilter filtered)
    : UploadIntake(AddLimits::kMaxAddTasks, AddLimits::kMaxTaskList, std::move(filtered))
{}

UploadIntake::UploadIntake(int maxAddTasks, int maxTaskList, NameFilter filtered)
    : m_maxAddTasks(maxAddTasks)
    , m_maxTaskList(maxTaskList)
    , m_filtered(std::move(filtered))
{}

UploadIntake::Notice UploadIntake::CheckLimits(int count, int listedTasks) const
{
    // Both limits are inclusive: with a list limit of 100 and 90 tasks listed, 10 more pass and 11
    // are refused. The per-add limit is tested first, so its message wins when both are exceeded.
    if (count > m_maxAddTasks)
        return {QStringLiteral("一次添加任务不能超过%1个").arg(m_maxAddTasks), 1, false};
    if (listedTasks + count > m_maxTaskList)
        return {QStringLiteral("任务列表总数不能超出%1个").arg(m_maxTaskList), 1, false};
    return {};
}

QString UploadIntake::Target(const FolderSource &source,
                             const QString &shownFolder,
                             const QString &scopeId,
                             const QString &targetId)
{
    QString target = shownFolder;
    if (source.IsSearchPage(target))
        target = scopeId;
    // An empty scope ends up here too, so a search page without one uploads to the root "0".
    if (target.isEmpty()) {
        target = QStringLiteral("0");
        Logger::GetInstance()->Write(LOG_INFO, "parent is empty !!!");
    }
    if (!targetId.isEmpty()) {
        target = targetId;
        Logger::GetInstance()->Write(LOG_INFO, "specail upload");
    }
    Logger::GetInstance()->Write(LOG_INFO, "upload to parent:%s", qPrintable(target));
    return target;
}

UploadIntake::Plan UploadIntake::Take(const QStringList &paths,
                                      const QString &target,
                                      const QString &targetId,
                                      bool fromShell) const
{
    Plan plan;
    // An upload from the shell is not marked special, even with a target id.
    plan.special = !fromShell && !targetId.isEmpty();
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const PathParts parts = SplitPath(path);
        // The filter sees file names, not folders. It runs before the top-level test, so a
        // filtered file at the top is skipped and does not stop the upload.
        if (!parts.folder && m_filtered(parts.name)) {
            plan.filtered = true;
            continue;
        }
        // An explicit target id lifts the top-level ban. Otherwise the plan returns at once, still
        // holding the records made from earlier paths; the caller has to look at stop as well as
        // records.
        if (IsTopLevel(parts) && targetId.isEmpty()) {
            plan.stop = {QStringLiteral("请选择正确的路径"), 1, true};
            return plan;
        }
        std::shared_ptr<CNode> node = parts.folder ? FolderNode(parts) : FileNode(path, parts);
        node->SetParentId(target);
        plan.records.append({parts.parent, node});
    }
    return plan;
}

UploadIntake::Notice UploadIntake::Closing(const Plan &plan,
                                           bool transferLoaded,
                                           bool fromShell,
                                           const QString &targetId)
{
    // Success outranks the filter message, so a mix of accepted and filtered files reports
    // success. An upload from the page with a target id gets no success message, but can still
    // report filtering.
    if (!plan.records.isEmpty() && transferLoaded && (fromShell || targetId.isEmpty()))
        return {QStringLiteral("已成功添加到上传列表"), 0, false};
    if (plan.filtered)
        return {QStringLiteral("文件被过滤，请检查上传过滤规则"), 0, false};
    return {};
}

bool UploadIntake::ShowsUploadPage(const Plan &plan, bool transferLoaded, bool fromShell)
{
    return !plan.records.isEmpty() && transferLoaded && fromShell;
}
