// FileTransferUI: operations on tasks, the context menu and its commands.
#include "CTransferListView.h"
#include "FileTransferUI.h"
#include "TransferDeleteQuestion.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/records/CDirNode.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/TransferOperations.h"
#include "client/widgets/CMenuWidget.h"
#include "client/widgets/DesktopLinks.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWidgetAction>

namespace {
constexpr int kMenuDelayMs = 100;
constexpr int kMenuWidth = 150;
constexpr int kEntryHeight = 30;
} // namespace

// The selection decides the scope: with nothing selected, one record carrying ALL_TASKS_ID stands
// for every task of this direction, otherwise the task id stays empty and the selected ids go
// along as a list. A caller that means only the selection must first check that there is one.
void FileTransferUI::PushForSelection(int operate)
{
    const QStringList ids = m_list->GetSelectedIds();
    if (ids.isEmpty())
        TransferOperations::Push(operate, m_direction, QString::fromLatin1(ALL_TASKS_ID));
    else
        TransferOperations::Push(operate, m_direction, QString(), ids);
}

void FileTransferUI::StartTasks()
{
    PushForSelection(OPERATE_READY);
}

void FileTransferUI::StopTasks()
{
    PushForSelection(OPERATE_STOP);
}

// Unlike PushForSelection, this spells out every task as an explicit id list, because the question
// and the removal both work on ids.
void FileTransferUI::DeleteTasks(bool all)
{
    QStringList ids;
    if (!all)
        ids = m_list->GetSelectedIds();
    // Reached for all and also for an empty selection, so passing false does not by itself limit
    // the deletion to selected tasks.
    if (ids.isEmpty()) {
        QList<TransferFileInfo> tasks;
        DataCenter::GetInstance()->GetAllTasks(IsUpload(), &tasks);
        for (const TransferFileInfo &task : qAsConst(tasks))
            ids.append(task.taskid);
    }
    RemoveAfterConfirm(ids, QStringLiteral("确定删除所选任务？"));
}

// Looks at every task of the direction and ignores the selection. With no finished task it ends
// here, without a question and without touching the selection.
void FileTransferUI::ClearFinished()
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(IsUpload(), &tasks);
    QStringList ids;
    for (const TransferFileInfo &task : qAsConst(tasks)) {
        if (TransferLifecycle::IsTaskFinished(task.status))
            ids.append(task.taskid);
    }
    if (!ids.isEmpty())
        RemoveAfterConfirm(ids, QStringLiteral("确定清空已完成任务？"));
}

// An empty list is not asked about; its empty records are dropped by the
// operation list.
void FileTransferUI::RemoveAfterConfirm(const QStringList &ids, const QString &question)
{
    // Filled in by the question. An empty list skips the question through the short circuit, so
    // the flag then stays false. Declining returns before anything changes, which keeps the
    // selection.
    bool deleteLocal = false;
    if (!ids.isEmpty() && !TransferDeleteQuestion::Ask(this, question, m_direction, &deleteLocal)) {
        return;
    }
    // The selection goes before the list is refreshed, so ids being removed do not stay selected;
    // the header check box and the tool texts are then set to match an empty selection.
    m_list->ClearSelectedIds();
    TransferOperations::Remove(ids, m_direction, deleteLocal);
    m_list->Refresh(false);
    GetCheckBox()->SetChecked(false);
    SetToolTexts(false);
}

// The requested point is not used: the menu opens 100 ms later at wherever the cursor is by then,
// and BuildMenu reads the selection of that later moment.
void FileTransferUI::OnCustomContextMenuRequested(QPoint point)
{
    Q_UNUSED(point)
    QTimer::singleShot(kMenuDelayMs, this, &FileTransferUI::OnCustomMenuShow);
}

void FileTransferUI::OnCustomMenuShow()
{
    QMenu *menu = BuildMenu();
    if (!menu)
        return;
    // popup returns at once while the menu is still open, so the menu has to delete itself on
    // closing; nothing here keeps the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

QMenu *FileTransferUI::BuildMenu()
{
    const QStringList ids = m_list->GetSelectedIds();
    if (ids.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    // Several tasks get only commands that work on the whole selection. The status of a task
    // matters only when it is the single one selected.
    if (ids.size() > 1) {
        AddMenuEntry(menu, QStringLiteral("停止"), kStopSelected, m_iconStop);
        AddMenuEntry(menu, QStringLiteral("开始"), kStartSelected, m_iconStart);
        AddMenuEntry(menu, QStringLiteral("删除"), kDeleteSelected, m_iconDelete);
    } else {
        TransferFileInfo task;
        DataCenter::GetInstance()->GetTaskInfo(IsUpload(), ids.first(), &task);
        const QString cloud = QStringLiteral("打开云目录");
        const QString local = QStringLiteral("打开本地目录");
        // A finished file can be opened itself, a finished folder cannot. For finished folders the
        // direction sets the order: downloads list the local folder first, uploads the cloud
        // folder.
        if (task.status == TASK_STATUS_FILE_FINISHED) {
            AddMenuEntry(menu, QStringLiteral("打开文件"), kOpenFile, m_iconOpen);
            AddMenuEntry(menu, cloud, kOpenCloudFolder, m_iconOpen);
            AddMenuEntry(menu, local, kOpenLocalFolder, m_iconOpen);
        } else if (task.status == TASK_STATUS_FOLDER_FINISHED && !IsUpload()) {
            AddMenuEntry(menu, local, kOpenLocalFolder, m_iconOpen);
            AddMenuEntry(menu, cloud, kOpenCloudFolder, m_iconOpen);
        } else if (task.status == TASK_STATUS_FOLDER_FINISHED) {
            AddMenuEntry(menu, cloud, kOpenCloudFolder, m_iconOpen);
            AddMenuEntry(menu, local, kOpenLocalFolder, m_iconOpen);
        } else {
            // Whatever is neither finished nor stopped is offered stop, not just a task that is
            // moving data.
            if (task.status == TASK_STATUS_STOPPED)
                AddMenuEntry(menu, QStringLiteral("开始"), kStart, m_iconStart);
            else
                AddMenuEntry(menu, QStringLiteral("停止"), kStop, m_iconStop);
            AddMenuEntry(menu, cloud, kOpenCloudFolder, m_iconOpen);
            AddMenuEntry(menu, local, kOpenLocalFolder, m_iconOpen);
        }
        AddMenuEntry(menu, QStringLiteral("删除"), kDeleteOne, m_iconDelete);
    }
    // The height follows from the number of entries, so this must come after the last
    // AddMenuEntry. Three entries give 3 * 30 + 2 = 92; the extra 2 leaves room for the 1px border
    // at top and bottom.
    menu->setFixedSize(kMenuWidth, kEntryHeight * menu->actions().size() + 2);
    connect(menu, &QMenu::triggered, this, &FileTransferUI::onMenuTrig);
    return menu;
}

// The command code travels in the action's data, where onMenuTrig reads it. The action takes over
// the entry widget and belongs to the menu, so both go when the menu is deleted.
void FileTransferUI::AddMenuEntry(QMenu *menu, const QString &text, int code, const QPixmap &icon)
{
    auto *entry = new CMenuWidget(menu);
    entry->setFixedSize(kMenuWidth - 2, kEntryHeight);
    entry->SetItem(text, &icon);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(entry);
    action->setText(text);
    action->setData(code);
    menu->addAction(action);
}

// The selection is read again here, not remembered from when the menu was built; if it has become
// empty, the command is dropped. The commands for a single task use the first selected id.
void FileTransferUI::onMenuTrig(QAction *action)
{
    const QStringList ids = m_list->GetSelectedIds();
    if (ids.isEmpty() || !action)
        return;
    TransferFileInfo task;
    DataCenter::GetInstance()->GetTaskInfo(IsUpload(), ids.first(), &task);
    // Data that is missing or not a number converts to 0, which matches no code since they start
    // at 1, and ends in the default branch.
    switch (action->data().toInt()) {
    case kStart:
        TransferOperations::Push(OPERATE_READY, m_direction, QString(), ids);
        break;
    case kStop:
        TransferOperations::Push(OPERATE_STOP, m_direction, QString(), ids);
        break;
    case kOpenLocalFolder:
        OpenLocalFolder(task);
        break;
    case kOpenFile:
        OpenLocalFile(task);
        break;
    case kDeleteOne:
        DeleteFirstSelected();
        break;
    case kStartSelected:
        StartTasks();
        break;
    case kStopSelected:
        StopTasks();
        break;
    case kDeleteSelected:
        // The check above found a selection, so false does not widen to every task here.
        DeleteTasks(false);
        break;
    case kOpenCloudFolder:
        OpenCloudFolder(task);
        break;
    default:
        break;
    }
}

// Removes just the first selected id, even if more are selected. The ids are copied before the
// question opens, so the answer applies to the task selected at that time.
void FileTransferUI::DeleteFirstSelected()
{
    const QStringList ids = m_list->GetSelectedIds();
    bool deleteLocal = false;
    if (ids.isEmpty()
        || !TransferDeleteQuestion::Ask(
            this, QStringLiteral("确定删除所选任务？"), m_direction, &deleteLocal)) {
        return;
    }
    TransferOperations::Remove({ids.first()}, m_direction, deleteLocal);
    Reset(true, false);
}

void FileTransferUI::OpenLocalFolder(const TransferFileInfo &task)
{
    const QString &path = task.path;
    // Type 0 is handled as a folder. When its local name equals the path, the path already is the
    // folder and nothing is appended.
    if (task.type == 0) {
        if (task.localname == path)
            OpenInExplorer(path);
        else if (!QDir(path + QLatin1Char('/') + task.localname).exists())
            Toast(QStringLiteral("目录不存在"), 1);
        else
            OpenInExplorer(path + task.localname);
        return;
    }
    if (!QDir(path).exists()) {
        Toast(QStringLiteral("目录不存在"), 1);
        return;
    }
    if (IsUpload() || task.status == TASK_STATUS_FILE_FINISHED) {
        OpenInExplorer(path + task.localname);
        return;
    }
    // An unfinished download: its first block file shows where it is.
    QList<TransferBlockInfo> blocks;
    // Uploads have returned above, so the direction is fixed to downloads.
    DataCenter::GetInstance()->GetTaskBlocks(false, task.taskid, &blocks);
    if (blocks.isEmpty()) {
        OpenInExplorer(path);
        return;
    }
    const QString block = path + blocks.first().blockid;
    // The first candidate that exists wins. With path "D:/dl/" and block id "b1" the order is
    // D:/dl/b1.tmp, D:/dl/b1.dat, then the file under its final name.
    for (const QString &candidate :
         {block + QStringLiteral(".tmp"), block + QStringLiteral(".dat"), path + task.localname}) {
        if (QFile::exists(candidate)) {
            OpenInExplorer(candidate);
            return;
        }
    }
    // None of them exists yet, so the folder itself is opened; it was found to exist above.
    OpenInExplorer(path);
}

void FileTransferUI::OpenLocalFile(const TransferFileInfo &task)
{
    // Joined without a separator, so the path has to end in one: "D:/dl/" and "a.txt" give
    // D:/dl/a.txt.
    const QString file = task.path + task.localname;
    if (!QFile::exists(file)) {
        Toast(QStringLiteral("文件不存在"), 1);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// An upload leads to its target folder. A download leads to the folder itself for type 0, and to
// the parent that holds the file otherwise.
QString FileTransferUI::CloudFolderId(const TransferFileInfo &task) const
{
    if (IsUpload())
        return task.targetid;
    return task.type == 0 ? task.fileid : task.parentid;
}

void FileTransferUI::OpenCloudFolder(const TransferFileInfo &task)
{
    const QString id = CloudFolderId(task);
    // Such an id is only logged; the user sees no toast and the page does not change.
    if (id.isEmpty() || id.contains(QLatin1Char('_'))) {
        Logger::GetInstance()->Write(LOG_INFO, "cloud dir id is wrong : %s", qPrintable(id));
        return;
    }
    QString token;
    int hidden = 0;
    DataCenter::GetInstance()->GetHiddenState(&token, &hidden);
    // The folder is looked up first only while the hidden state is 0; with any other value the
    // jump is made without asking the service.
    if (hidden == 0) {
        CDirNode folder;
        folder.SetId(id);
        QString error;
        // Any result but 1 counts as failure. The service's own error text is preferred, with a
        // general one when it gives none.
        if (Requester::GetInstance()->GetDetailInfor(&folder, &error) != 1) {
            Toast(error.isEmpty() ? QStringLiteral("获取详情失败") : error, 1);
            return;
        }
        // A private folder is reported with the words for one that does not exist.
        if (folder.GetPrivate() == 1) {
            Toast(QStringLiteral("云端目录不存在"), 1);
            return;
        }
    }
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(1, id);
}
