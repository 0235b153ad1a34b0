// CFileView: the operations on the selection. Each changes the view's folder
// copy at once and drops the folders it touched from the model's cache.
#include "CFileView.h"
#include "client/api/Requester.h"
#include "client/api/ShareCheckRequests.h"
#include "client/browser/AddLimits.h"
#include "client/browser/CFileInforWidget.h"
#include "client/browser/CFileItem.h"
#include "client/browser/FileOperator.h"
#include "client/browser/LabelReplaceWnd.h"
#include "client/browser/LableEditWnd.h"
#include "client/core/DataCenter.h"
#include "client/core/PageRefresher.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LabelInfo.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/UserInfo.h"
#include "client/transfer/TaskDirector.h"
#include "client/transferui/ConfirmDownloadDialog.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CustomListWidget.h"
#include "common/ScopedFlag.h"
#include "common/widgets/MyMessageBox.h"

#include <QDialog>
#include <QScrollBar>

#include <memory>

namespace {
// Compared with QString::size(), so it counts UTF-16 units, not bytes: a name of 255 passes, one
// of 256 is refused before any request is sent.
const int kMaxNameLength = 255;
const QString kTitle = QStringLiteral("信息提示");
const QString kAdded = QStringLiteral("已添加该下载任务");

DataCenter *Center()
{
    return DataCenter::GetInstance();
}

FileOperator *Operator()
{
    return FileOperator::GetInstance();
}

// The text after the last dot, without the dot: "a.tar.gz" gives "gz". A name without a dot (-1)
// and one whose only dot comes first, such as ".profile" (0), both give an empty string.
QString Suffix(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString DownloadFolder()
{
    return SettingManager::GetInstance()->GetDownloadPath(true);
}

// Empty parts are dropped, so "1,,2," gives two ids and an empty string gives none.
QStringList SplitIds(const QString &ids)
{
    return ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
}
} // namespace

bool CFileView::Confirm(const QString &text, const QString &tip)
{
    MyMessageBox box(this, kTitle, text);
    if (!tip.isEmpty())
        box.SetTipText(tip);
    return box.exec() == QDialog::Accepted;
}

void CFileView::ReloadShortcutBar()
{
    // There may be no main window to tell; the operation itself is finished by then, so nothing
    // else depends on it.
    if (PageRefresher *window = PageRefresher::Instance())
        window->ReloadShortcuts(true);
}

// The request goes first and the view's copy changes only once it has succeeded, so a cancelled
// prompt or a failed delete leaves the list as it was. ids is a copy of the selection and stays
// complete for deleteFinished after the selection has been cleared.
void CFileView::DeleteSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    UserInfo user;
    Center()->GetUserInfo(&user);
    // The number of days only goes into the text of the prompt; it is not sent with the delete.
    const QString days = GetVipLevel(user.vipMark, user.vipExpire) != 0 ? QStringLiteral("30")
                                                                        : QStringLiteral("15");
    if (!Confirm(
            QStringLiteral("确认要删除选中的文件到回收站？"),
            QStringLiteral("删除的文件可在%1天内从回收站还原，回收站不占云空间哦。").arg(days))) {
        return;
    }
    ScopedFlag busy(&m_busy);
    QString error;
    if (!Operator()->DeleteFiles(ids, &error)) {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("删除失败") : error, 2);
        return;
    }
    m_folder.DeleteChilds(ids);
    ClearSelectedIds();
    Refill(false);
    // A deleted id may be a folder with a listing of its own in the model. These listings and that
    // of the folder shown have to go before Reload, which could otherwise bring the deleted
    // children back from the cache.
    for (const QString &id : ids)
        Center()->RemoveDirNode(id);
    Center()->RemoveDirNode(m_request.cid);
    // A folder that fits on one screen starts again from the top.
    Reload(m_request.cid, GetScrollBar()->isHidden());
    emit notifyMessage(QStringLiteral("删除成功"), 3);
    emit deleteFinished(ids);
    // The recycle bin has just gained entries, so a listing of it read earlier is out of date.
    Center()->RemoveDirNode(QString::fromLatin1(RecycleFolderId));
    ClearSelection();
    ReloadShortcutBar();
}

// Only opens the name editor, on the first selected child; the new name arrives later in
// OnRenameFinished.
void CFileView::RenameSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    const QString id = ids.first();
    CNode *node = Child(id);
    if (!node)
        return;
    // Rows are pooled and bound to visible children only, so a child outside the view has no row
    // until it has been scrolled to.
    ScrollToId(id);
    auto *row = qobject_cast<CFileItem *>(GetItemById(id));
    // A folder (type 0) passes no suffix, so a dot in its name is not taken for an extension; a
    // file "a.txt" passes "txt".
    if (row)
        row->GetName()->StartRename(node->GetType() == 0 ? QString() : Suffix(node->GetName()));
}

// Adds a placeholder to the view's copy only. The folder is created when its name has been entered
// and OnRenameFinished runs.
void CFileView::NewFolder()
{
    const QString id = m_folder.AddNewFolder(QStringLiteral("新建文件夹"));
    // The refill has to come before the scroll: the placeholder must be among the entries before a
    // row can be bound to it.
    Refill(true);
    ClearSelection();
    ScrollToId(id);
    if (auto *row = qobject_cast<CFileItem *>(GetItemById(id)))
        row->GetName()->StartRename(QString());
}

// The end of both RenameSelected and NewFolder. The helpers report through error alone: an empty
// text means success, and any other text undoes what the row shows and is passed on to the user.
void CFileView::OnRenameFinished(QString id, QString new_name, QString old_name)
{
    ScopedFlag busy(&m_busy);
    QString error;
    // The brace marks the temporary id of a placeholder, and is all that tells a new folder from a
    // rename here.
    const bool created = id.contains(QLatin1Char('{'));
    if (new_name.size() > kMaxNameLength)
        error = QStringLiteral("不能超过255个字符长度!");
    else if (created)
        FinishNewFolder(id, new_name, &error);
    else
        FinishRename(id, new_name, &error);
    if (!error.isEmpty()) {
        // After a failed rename the copy still holds the old name, so only the text in the row is
        // put back. A failed new folder has to lose its placeholder as well.
        if (!created) {
            if (auto *row = qobject_cast<CFileItem *>(GetItemById(id)))
                row->GetName()->SetFullText(old_name);
        } else {
            // The model's copy has no placeholder; without one, drop it here.
            if (Center()->GetDirNode(m_request.cid, &m_folder) < 0)
                m_folder.DeleteChilds({id});
            Refill(true);
        }
        emit notifyMessage(error, 2);
    }
    // Sent after a failure too, so a listener learns that the naming is over, not that a folder
    // exists.
    if (created)
        emit newFolderFinished();
}

void CFileView::FinishRename(const QString &id, const QString &name, QString *error)
{
    if (!Operator()->Rename(id, name, error)) {
        // The caller takes an empty text for success, so a failure that came without one must be
        // given one.
        if (error->isEmpty())
            *error = QStringLiteral("重命名失败!");
        GetList()->setFocus();
        return;
    }
    // The type is read while the child is surely still in the copy; node is not used again after
    // the refill and reload, which may replace it.
    const CNode *node = Child(id);
    const bool folder = node && node->GetType() == 0;
    m_folder.RenameChild(id, name);
    Refill(false);
    if (folder)
        DropCachedTree(id);
    Center()->RemoveDirNode(m_request.cid);
    Reload(m_request.cid, true);
    emit notifyMessage(QStringLiteral("重命名成功"), 3);
    ClearSelection();
    ReloadShortcutBar();
    GetList()->setFocus();
}

void CFileView::FinishNewFolder(const QString &id, const QString &name, QString *error)
{
    CDirNode folder;
    if (!Operator()->CreateFolder(m_request.cid, name, &folder, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("网络异常，新建失败");
        return;
    }
    // A reply without an id leaves the placeholder in place until the reload has read the folder
    // again.
    if (!folder.GetId().isEmpty()) {
        // The id is changed first because the rename looks the child up under its new id.
        m_folder.ChangeChildId(id, folder.GetId());
        m_folder.RenameChild(folder.GetId(), name);
        Refill(false);
    }
    Center()->RemoveDirNode(m_request.cid);
    Reload(m_request.cid, false);
    emit notifyMessage(QStringLiteral("创建成功"), 3);
}

// Drops the listings of a folder and of the cached folders below it, deepest first: with A holding
// B and B holding C, the order is C, B, A. A folder whose listing comes back empty ends the
// descent.
void CFileView::DropCachedTree(QString id)
{
    if (id.isEmpty())
        return;
    CDirNode cached;
    Center()->GetDirNode(id, &cached);
    QList<CNode *> folders;
    cached.GetChildFolders(&folders);
    for (const CNode *folder : qAsConst(folders)) {
        // A listing that contains its own folder would otherwise recurse without end.
        if (folder->GetId() != id)
            DropCachedTree(folder->GetId());
    }
    // Dropped last, since the listing was needed to find the folders below.
    Center()->RemoveDirNode(id);
}

void CFileView::DownloadSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    if (ids.size() > AddLimits::kMaxAddTasks) {
        emit notifyMessage(QStringLiteral("一次添加任务不能超过%1个").arg(AddLimits::kMaxAddTasks),
                           1);
        return;
    }
    // Tasks already in the list count too: with one place left, one id passes and two are refused.
    // The selection is then refused as a whole, not cut down to fit.
    if (Center()->GetTaskCount(false) + ids.size() > AddLimits::kMaxTaskList) {
        emit notifyMessage(QStringLiteral("任务列表总数不能超出%1个").arg(AddLimits::kMaxTaskList),
                           1);
        return;
    }
    QString folder = DownloadFolder();
    QString name;
    // With the setting off, the default folder and an empty name are used; with it on, cancelling
    // the dialog adds no task at all.
    if (SettingManager::GetInstance()->GetConfirmBeforeDownload()
        && !AskDownload(ids, &folder, &name)) {
        return;
    }
    bool added = true;
    for (const QString &id : ids) {
        CNode *node = Child(id);
        if (!node || node->GetIc() != 0)
            continue;
        added = AddDownload(node, folder, name);
    }
    if (added)
        emit notifyMessage(kAdded, 0);
}

// ids must not be empty. *folder is the path proposed on entry, and both outputs are written only
// when the dialog is accepted. The text is the name for one id, and for three "a.txt等3个任务".
bool CFileView::AskDownload(const QStringList &ids, QString *folder, QString *name)
{
    const CNode *first = Child(ids.first());
    const QString firstName = first ? first->GetName() : QString();
    const bool single = ids.size() == 1;
    const QString text
        = single ? firstName : QStringLiteral("%1等%2个任务").arg(firstName).arg(ids.size());
    ConfirmDownloadDialog dialog(this, text, *folder, single);
    if (dialog.exec() == 0)
        return false;
    *folder = dialog.GetDownloadPath();
    *name = dialog.GetFileName();
    return true;
}

bool CFileView::AddDownload(CNode *node, const QString &folder, const QString &name)
{
    QString parent = node->GetParentId();
    // A pseudo folder's items belong to the folders they were found in.
    if (parent.contains(QLatin1Char('_')))
        parent = node->GetRealParentId();
    return TaskDirector::GetInstance()->NewTransfer(
        TRANSFER_DOWNLOAD, folder, *node, parent, false, name);
}

// Works on the ids given, separated by commas, and not on the selection; the folder need not be
// the one shown. Any other operation number does nothing.
void CFileView::OperateFiles(int operation, QString folderId, QString ids)
{
    ScopedFlag busy(&m_busy);
    if (operation == 1)
        DownloadByIds(folderId, SplitIds(ids));
    else if (operation == 2)
        DeleteByIds(folderId, ids);
}

void CFileView::DownloadByIds(const QString &folderId, const QStringList &ids)
{
    CDirNode cached;
    Center()->GetDirNode(folderId, &cached);
    for (const QString &id : ids) {
        CNode *node = nullptr;
        cached.GetChildById(id, &node);
        CFileNode fetched;
        // An id the listing lacks is looked up from a node holding just its id, parent and type 1.
        // A failed lookup skips that id alone. fetched lives for one round of the loop, which
        // covers the use of node below.
        if (!node) {
            fetched.SetParentId(folderId);
            fetched.SetType(1);
            fetched.SetId(id);
            QString error;
            if (Requester::GetInstance()->GetDetailInfor(&fetched, &error) < 0)
                continue;
            node = &fetched;
        }
        if (TaskDirector::GetInstance()->NewTransfer(TRANSFER_DOWNLOAD,
                                                     DownloadFolder(),
                                                     *node,
                                                     node->GetParentId(),
                                                     false,
                                                     QString())) {
            emit notifyMessage(kAdded, 0);
        }
    }
}

void CFileView::DeleteByIds(const QString &folderId, const QString &ids)
{
    QString error;
    if (!Operator()->DeleteFiles(ids, &error))
        return;
    // The copy has to change only when the view shows that folder; for another one, dropping the
    // cached listing is enough.
    if (folderId == m_request.cid) {
        m_folder.DeleteChilds(SplitIds(ids));
        Refill(false);
        Reload(m_request.cid, false);
    }
    Center()->RemoveDirNode(folderId);
    Center()->RemoveDirNode(QString::fromLatin1(RecycleFolderId));
}

void CFileView::StarSelected(int star)
{
    ScopedFlag busy(&m_busy);
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    if (ids.size() > AddLimits::kMaxTaskList) {
        emit notifyMessage(
            QStringLiteral("一次性操作文件个数不超过%1个").arg(AddLimits::kMaxTaskList), 1);
        return;
    }
    if (Operator()->StarFiles(ids, m_request.cid, star) <= 0) {
        emit notifyMessage(QStringLiteral("文件星标操作失败"), 2);
        return;
    }
    // StarChilds fills this with ids whose own listings have to be dropped below, beside that of
    // the folder shown.
    QStringList changed;
    m_folder.StarChilds(ids, star, &changed);
    FileListRequest current;
    Center()->GetFileListRequest(&current);
    if (current.filterType == StarredFilterType && m_request.cid == QLatin1String(FilterFolderId)) {
        m_folder.DeleteChilds(ids);
    }
    Refill(false);
    Center()->RemoveDirNode(m_request.cid);
    for (const QString &id : qAsConst(changed))
        Center()->RemoveDirNode(id);
    Reload(m_request.cid, false);
    emit notifyMessage(
        star == 1 ? QStringLiteral("文件星标成功") : QStringLiteral("文件取消星标成功"), 3);
}

void CFileView::HideSelected(int hide)
{
    ScopedFlag busy(&m_busy);
    if (!Confirm(hide == 1 ? QStringLiteral("确认要加密隐藏吗？")
                           : QStringLiteral("确认要取消加密吗？"),
                 QString())) {
        return;
    }
    QString token;
    int state = 0;
    Center()->GetHiddenState(&token, &state);
    const QStringList ids = GetSelectedIds();
    QString error;
    // An empty selection gives 0 without a request, and so ends in the failure branch like a
    // refused one.
    const int result = ids.isEmpty() ? 0 : Operator()->HideFiles(ids, hide != 0, &error);
    if (result <= 0) {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("文件加密操作失败") : error, 2);
        return;
    }
    m_folder.HideChilds(ids, state, hide);
    Refill(false);
    Center()->RemoveDirNode(m_request.cid);
    Reload(m_request.cid, false);
    for (const QString &id : ids)
        Center()->RemoveDirNode(id);
    // Hiding clears the selection; after unhiding, the files stay selected.
    if (hide == 1) {
        emit notifyMessage(QStringLiteral("文件加密隐藏成功"), 3);
        ClearSelection();
    } else {
        emit notifyMessage(QStringLiteral("文件取消加密成功"), 3);
    }
    ReloadShortcutBar();
}

void CFileView::LabelSelected(int action)
{
    ScopedFlag busy(&m_busy);
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    if (action == 1
        && !Confirm(QStringLiteral("该操作会覆盖当前文件中原有标签，是否继续？"), QString()))
        return;
    QString error;
    // Cancelling ends quietly, while a refusal returns true with a text, which is shown next.
    if (!RunLabelDialog(action, ids, &error))
        return;
    if (!error.isEmpty()) {
        emit notifyMessage(error, 1);
        return;
    }
    if (PageRefresher *window = PageRefresher::Instance())
        window->ReloadLabelList();
    // The copy is not changed here, unlike after starring or hiding; the refresh timer is left to
    // bring the list up to date.
    RestartTimer(&m_refreshTimer);
    emit notifyMessage(QStringLiteral("设置标签成功"), 3);
    ClearSelection();
}

// False when the dialog was cancelled; a refusal leaves its text in *error.
bool CFileView::RunLabelDialog(int action, const QStringList &ids, QString *error)
{
    if (action == 2) {
        LabelReplaceWnd dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QString find;
        QString replace;
        dialog.GetLabelIds(&find, &replace);
        QStringList labels;
        for (const QString &label : {find, replace}) {
            if (!label.isEmpty())
                labels.append(label);
        }
        Operator()->BatchLabel(2, ids, labels, error);
        return true;
    } else {
        LableEditWnd editor(this, 0);
        // One known child opens the editor with its present labels, and the result goes to
        // AddFileLabels without the action. Several ids use the batch mode. After exec node is
        // only tested, never read, since the folder may change while the dialog runs.
        CNode *node = ids.size() == 1 ? Child(ids.first()) : nullptr;
        if (node) {
            QList<LabelInfo> labels;
            node->GetLabels(&labels);
            editor.SetFileLabels(labels);
        } else {
            editor.SetBatchMode(action, true);
        }
        if (editor.exec() != QDialog::Accepted)
            return false;
        if (node)
            Operator()->AddFileLabels(ids.first(), editor.GetSelectedIds(), error);
        else
            Operator()->BatchLabel(action, ids, editor.GetSelectedIds(), error);
    }
    return true;
}

// A refused check fills *error, but the return value still follows the warning alone, so a caller
// has to look at both. With -1, *error is left untouched.
int CFileView::SendShare(QString *error)
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return -1;
    LoginInfo login;
    Center()->GetLoginInfo(&login);
    const ShareCheckRequests::CheckResult result = ShareCheckRequests::Check(login.userId, ids);
    if (!result.accepted)
        *error = result.error;
    return result.warned ? 1 : 0;
}

void CFileView::ShowProperty()
{
    const QStringList ids = GetSelectedIds();
    const CNode *child = ids.isEmpty() ? nullptr : Child(ids.first());
    if (!child)
        return;
    // The dialog keeps the node; a copy outlives any change of the folder meanwhile.
    std::unique_ptr<CNode> node(child->Clone());
    // Declared after node, so the dialog is destroyed before the copy it shows.
    CFileInforWidget dialog(this);
    dialog.LoadNode(node.get());
    dialog.exec();
}

// Changes the view's copy only: no request is sent and no listing dropped, so reading the folder
// again may bring the children back.
void CFileView::RemoveSelected()
{
    const QStringList ids = GetSelectedIds();
    if (!ids.isEmpty()) {
        m_folder.DeleteChilds(ids);
        Refill(false);
    }
    ClearSelection();
}

// CNetPathWnd also uses the result to tell whether the selected file can be taken as a subtitle.
bool CFileView::GetSubtitleKey(QString id, QString *key) const
{
    return m_folder.GetSubtitleKey(id, key);
}
