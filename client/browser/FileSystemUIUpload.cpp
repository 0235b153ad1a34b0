// FileSystemUI: every upload the user starts, handed to the transfer engine
// with its cloud target, the upload button's drop-down, and the subtitle
// picker the video player asks for.
#include "FileSystemUI.h"
#include "client/api/CompanionSender.h"
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathWnd.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/WindowNotices.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TaskDirector.h"
#include "client/widgets/MyMenu.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
struct UploadItem
{
    QString parent;
    QString name;
    bool folder = false;
};

// "/" separates; a trailing "/" marks a folder, whose name is the segment before it.
UploadItem SplitPath(const QString &path)
{
    UploadItem item;
    int slash = path.lastIndexOf(QLatin1Char('/'));
    item.parent = path.left(slash + 1);
    item.name = path.mid(slash + 1);
    if (!item.name.isEmpty())
        return item;
    item.folder = true;
    slash = path.lastIndexOf(QLatin1Char('/'), slash - 1);
    item.parent = path.left(slash + 1);
    item.name = path.mid(slash + 1).chopped(1);
    return item;
}

// Top entries of the local tree (the tree's root, the file system's root or
// a drive) have no folder to name in the cloud.
bool IsTopLevel(const UploadItem &item)
{
    return item.parent.isEmpty() || item.parent == QLatin1String("/")
           || item.parent == QLatin1String("root/");
}

void FillFile(CFileNode *node, const QString &path, const UploadItem &item)
{
    node->SetType(1);
    node->SetId(path);
    node->SetName(item.name.isEmpty() ? item.parent : item.name);
    // Through a link: the size of the file it leads to, when that opens.
    const QFileInfo info(path);
    node->SetSize(info.size());
    node->SetUpdateTime(QString::number(info.lastModified().toSecsSinceEpoch()));
    node->SetLocal(true);
}

void FillFolder(CDirNode *node, const UploadItem &item)
{
    node->SetType(0);
    node->SetId(item.parent + item.name + QLatin1Char('/'));
    node->SetName(item.name);
    node->SetLocal(true);
}
} // namespace

void FileSystemUI::BuildUploadMenu()
{
    m_uploadMenu = new MyMenu(this, m_uploadButton);
    m_uploadMenu->setObjectName(QStringLiteral("uploadMenu"));
    m_uploadMenu->AddItem(QStringLiteral("云下载"), 51, QStringLiteral("Cloudlink"));
    m_uploadMenu->hide();
    connect(m_uploadMenu, &MyMenu::triggered, this, &FileSystemUI::OnToolSelected);
}

void FileSystemUI::OnSelectedFiles(QStringList paths, QString id, bool fromShellBackup)
{
    Upload(paths, id, fromShellBackup);
}

void FileSystemUI::OnSelectedFiles(QStringList paths, QString id)
{
    Upload(paths, id, false);
}

QString FileSystemUI::UploadTarget()
{
    CFileView *view = GetCurrentView();
    if (!view)
        return QString();
    QString target = view->GetDirId();
    if (target.contains(QLatin1Char('_')))
        target = m_source.Position().scopeId;
    if (target.isEmpty()) {
        target = QStringLiteral("0");
        Logger::GetInstance()->Write(LOG_INFO, "parent is empty !!!");
    }
    return target;
}

bool FileSystemUI::UploadFitsLimits(int count)
{
    if (count > CFileView::kMaxAddTasks) {
        NotifyMainWindow(QStringLiteral("一次添加任务不能超过%1个").arg(CFileView::kMaxAddTasks),
                         1);
        return false;
    }
    if (DataCenter::GetInstance()->GetTaskCount(true) + count > CFileView::kMaxTaskList) {
        NotifyMainWindow(QStringLiteral("任务列表总数不能超出%1个").arg(CFileView::kMaxTaskList),
                         1);
        return false;
    }
    return true;
}

void FileSystemUI::Upload(QStringList paths, QString targetId, bool fromShellBackup)
{
    Infor trace(LOG_DEBUG, "FileSystemUI::Upload");
    if (paths.isEmpty()) {
        paths = PickFolder(true);
        if (paths.isEmpty())
            return;
    }
    if (!UploadFitsLimits(paths.size()))
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "selected : %d", int(paths.size()));
    if (!GetCurrentView())
        return;
    QString target = UploadTarget();
    if (!targetId.isEmpty()) {
        target = targetId;
        Logger::GetInstance()->Write(LOG_INFO, "specail upload");
    }
    Logger::GetInstance()->Write(LOG_INFO, "upload to parent:%s", qPrintable(target));
    const bool special = !fromShellBackup && !targetId.isEmpty();
    int handed = 0;
    bool filtered = false;
    for (const QString &path : qAsConst(paths)) {
        if (path.isEmpty())
            continue;
        const UploadItem item = SplitPath(path);
        if (!item.folder && CUtility::IsUploadFiltered(item.name)) {
            filtered = true;
            continue;
        }
        if (IsTopLevel(item) && targetId.isEmpty()) {
            OnNotifyMessage(QStringLiteral("请选择正确的路径"), 1);
            return;
        }
        CFileNode file;
        CDirNode folder;
        CNode *node = &file;
        if (item.folder) {
            FillFolder(&folder, item);
            node = &folder;
        } else {
            FillFile(&file, path, item);
        }
        node->SetParentId(target);
        ++handed;
        TaskDirector::GetInstance()->NewTransfer(
            TRANSFER_UPLOAD, item.parent, *node, item.parent, special, QString());
    }
    ReportUpload(handed, filtered, targetId, fromShellBackup);
}

void FileSystemUI::ReportUpload(int handed, bool filtered, const QString &targetId, bool fromShell)
{
    if (handed > 0 && DataCenter::GetInstance()->IsTransferLoaded(true)
        && (fromShell || targetId.isEmpty())) {
        NotifyMainWindow(QStringLiteral("已成功添加到上传列表"), 0);
        // The shell extension's upload shows the upload page.
        if (fromShell)
            if (PageNavigator *window = PageNavigator::Instance())
                window->ActivateShortcut(5);
    } else if (filtered) {
        NotifyMainWindow(QStringLiteral("文件被过滤，请检查上传过滤规则"), 0);
    }
}

void FileSystemUI::NotifyMainWindow(const QString &msg, int type)
{
    if (WindowNotices *window = WindowNotices::Instance())
        window->ShowNotifyMessage(msg, type);
}

void FileSystemUI::SelectSubtitles(QString videoId)
{
    m_subtitleVideoId = videoId;
    if (!m_subtitlePicker) {
        const QStringList extensions{
            QStringLiteral(".srt"), QStringLiteral(".ass"), QStringLiteral(".saa")};
        m_subtitlePicker = new CNetPathWnd(this, false, extensions);
        connect(m_subtitlePicker, &CNetPathWnd::selSubtitles, this, &FileSystemUI::OnSelSubtitles);
    }
    m_subtitlePicker->SetPid(videoId);
    m_subtitlePicker->show();
    m_subtitlePicker->activateWindow();
    m_subtitlePicker->raise();
}

void FileSystemUI::OnSelSubtitles(QString id, QString srcdir, QString pid, QString sid)
{
    if (CopyFiles(srcdir, {id}, {pid}))
        if (CompanionSender *window = CompanionSender::Instance())
            window->SendUploadSuccess(sid);
}
