/*
 * Opens a drive file after the service's preview check, choosing the viewer, player, offline task,
 * extraction or download by the file's kind. OpenNode resets its results and runs the check, and
 * OpenByKind tries the kinds in a fixed order, the first match winning. PDFs take a longer path:
 * files in the download folder that may be the same document are checked first, and a download
 * starts only if none is found. The set of running checks, shared by all calls, keeps one document
 * from being checked twice at a time.
 */
#include "CloudFileOpener.h"

#include "CNetPackageExtractDialog.h"
#include "KeptCopyCheck.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/PageRefresher.h"
#include "client/core/SettingManager.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/PickedNames.h"
#include "client/transfer/TaskDirector.h"
#include "client/transferui/ConfirmDownloadDialog.h"
#include "client/transferui/LinkTaskUI.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QDialog>
#include <QWidget>

QSet<QString> CloudFileOpener::s_checking;

void CloudFileOpener::Install()
{
    // A function-local static lives until the program ends, so the pointer given to NodeOpener
    // stays valid, and a second call installs the same object again.
    static CloudFileOpener opener;
    NodeOpener::SetInstance(&opener);
}

// Entries in the receive folder carry the id of the record, so the file's own id is taken there;
// elsewhere GetId is already the file's.
QString CloudFileOpener::FileIdOf(const CFileNode &node, const QString &folderId)
{
    return folderId == QLatin1String(ReceiveFolderId) ? node.GetRealFileId() : node.GetId();
}

bool CloudFileOpener::OpenNode(QWidget *parent,
                               CFileNode *node,
                               QString folderId,
                               QString *message,
                               int *code,
                               QString *appealA,
                               QString *appealB,
                               bool *refresh,
                               bool downloadOther)
{
    // The line keeps the name log readers know; opening a node moved from
    // Requester to this opener.
    Infor trace(LOG_DEBUG, "Requester::OpenNode");
    *refresh = false;
    *code = 0;
    // The outputs are reset before this test, so a null node also leaves *code at 0 and *refresh
    // false.
    if (!node)
        return false;
    // Either a true result or a non-zero code stops the opening; *message and the appeal texts are
    // then whatever the check filled in.
    if (Requester::GetInstance()->CheckSupervision(
            node->GetPickCode(), code, message, appealA, appealB)
        || *code != 0)
        return false;
    return OpenByKind(parent, node, folderId, message, downloadOther);
}

bool CloudFileOpener::OpenByKind(
    QWidget *parent, CFileNode *node, const QString &folderId, QString *message, bool downloadOther)
{
    Requester *requester = Requester::GetInstance();
    // Lower case lets "Report.PDF" match the ".pdf" test; the viewers and the extraction dialog
    // get this lower-case name as well.
    const QString name = node->GetName().toLower();
    const QString id = FileIdOf(*node, folderId);
    const bool isFile = node->GetType() == 1;
    if (node->IsVideo()) {
        // Declining here still counts as handled, so the caller sees true and no message.
        if (requester->ShowVideoVipTip(parent))
            requester->StartPlayer(id, folderId);
        return true;
    }
    if (node->IsAudio()) {
        requester->StartMusicPlayer(id, folderId);
        return true;
    }
    // Tested before ".pdf": an extension that counts as a document gets the smaller limit, 20 *
    // 1024 * 1024 bytes, instead of the PDF one of 200 * 1024 * 1024.
    if (DataCenter::GetInstance()->IsDocumentFile(node->GetFileExt())) {
        if (node->GetSize() > kDocumentLimit) {
            *message = QStringLiteral("预览文件不能超过20M");
            return false;
        }
        requester->StartDocViewer(id, name, node->GetPickCode(), QString(), QString());
        return true;
    }
    if (name.endsWith(QLatin1String(".pdf"))) {
        if (node->GetSize() > kPdfLimit) {
            *message = QStringLiteral("预览文件不能超过200M");
            return false;
        }
        ShowPdf(node, folderId, name);
        return true;
    }
    if (node->IsPicture()) {
        requester->StartPhotoViewer(
            id, name, node->GetSha1(), node->GetPickCode(), node->GetSize(), folderId);
        return true;
    }
    if (isFile && name.endsWith(QLatin1String(".torrent")))
        return OpenTorrent(node, message);
    if (isFile && node->IsArchive())
        return CNetPackageExtractDialog::Run(parent, name, node->GetPickCode(), message);
    // Reached by files that no viewer, player or other handler took. The result is true whether or
    // not a download starts.
    if (downloadOther)
        Download(parent, node, folderId, message);
    return true;
}

// Success sets *message too, so a filled message doesn't mean the opening failed; the return value
// tells that.
bool CloudFileOpener::OpenTorrent(CFileNode *node, QString *message)
{
    if (LinkTaskUI::OpenTorrent(nullptr, node, message, QString(), QString()) != 1)
        return false;
    // There may be no window to refresh; the task has been added all the same.
    if (PageRefresher *window = PageRefresher::Instance())
        window->RefreshLinkTaskPage();
    *message = QStringLiteral("成功添加种子");
    return true;
}

void CloudFileOpener::ShowPdf(CFileNode *node, const QString &folderId, const QString &name)
{
    const QString id = FileIdOf(*node, folderId);
    // A check of this document still runs: its end shows the document.
    if (s_checking.contains(id))
        return;
    const QString folder = SettingManager::GetInstance()->GetDownloadPath(true);
    // The download works from the node itself, so the record's id is replaced by the file's. This
    // changes the caller's node.
    if (folderId == QLatin1String(ReceiveFolderId))
        node->SetId(node->GetRealFileId());
    const QStringList kept = KeptCandidates(*node, folder);
    // The check ends after this function has returned, so it works on copies and not on the
    // caller's pointer.
    const CFileNode document = *node;
    // Without candidates there is nothing to compare, and without a SHA-1 nothing to compare with;
    // the empty copy makes ShowFile download the document.
    if (kept.isEmpty() || node->GetSha1().isEmpty()) {
        ShowFile(document, id, name, folder, QString());
        return;
    }
    s_checking.insert(id);
    KeptCopyCheck::Document bytes;
    bytes.size = node->GetSize();
    bytes.sha1 = node->GetSha1();
    KeptCopyCheck::Run(bytes, kept, [document, id, name, folder](const QString &copy) {
        // Removed before the document is shown, so that it can be opened again from then on.
        s_checking.remove(id);
        ShowFile(document, id, name, folder, copy);
    });
}

// The download cleans the name the same way: a copy of this document
// already there, under its name or one a download takes beside another file,
// is shown as it is, and nothing is downloaded.
QStringList CloudFileOpener::KeptCandidates(const CFileNode &node, const QString &folder)
{
    QString localName = node.GetName();
    // The names on disk were cleaned when they were saved, so a name with characters that aren't
    // allowed there would not be found uncleaned.
    CUtility::ValidFileName(0, &localName);
    QStringList files;
    // Folder and name are joined as they are, so the folder has to end with a separator.
    for (const QString &file : PickedNames::Kept(folder, localName, node.GetPickCode()))
        files.append(folder + file);
    // Comparing sizes first leaves fewer files to hash.
    return KeptCopyCheck::OfSize(files, node.GetSize());
}

void CloudFileOpener::ShowFile(const CFileNode &node,
                               const QString &id,
                               const QString &name,
                               const QString &folder,
                               const QString &copy)
{
    QString file = copy;
    // Else the file the download writes, never a same-name file of the user's.
    if (file.isEmpty())
        TaskDirector::GetInstance()->NewTransfer(
            TRANSFER_DOWNLOAD, folder, node, node.GetParentId(), true, QString(), nullptr, &file);
    // The file name stays empty when NewTransfer supplies none, and then no viewer starts.
    if (!file.isEmpty())
        Requester::GetInstance()->StartDocViewer(id, name, node.GetPickCode(), file, QString());
}

void CloudFileOpener::Download(QWidget *parent,
                               CFileNode *node,
                               const QString &folderId,
                               QString *message)
{
    SettingManager *settings = SettingManager::GetInstance();
    QString folder = settings->GetDownloadPath(true);
    QString saveName;
    if (settings->GetConfirmBeforeDownload()) {
        ConfirmDownloadDialog dialog(parent, node->GetName(), folder, true);
        // Cancelling leaves before the node's id is changed and adds no task; OpenByKind still
        // reports true.
        if (dialog.exec() == QDialog::Rejected)
            return;
        folder = dialog.GetDownloadPath();
        saveName = dialog.GetFileName();
    }
    if (folderId == QLatin1String(ReceiveFolderId))
        node->SetId(node->GetRealFileId());
    bool same = false;
    TaskDirector::GetInstance()->NewTransfer(
        TRANSFER_DOWNLOAD, folder, *node, node->GetParentId(), false, saveName, &same);
    // NewTransfer reports through this flag that the task was already there, and the user is told
    // so.
    if (same)
        *message = QStringLiteral("已添加该下载任务");
}
