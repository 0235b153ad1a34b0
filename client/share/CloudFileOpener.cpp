#include "CloudFileOpener.h"

#include "CNetPackageExtractDialog.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/PageRefresher.h"
#include "client/core/SettingManager.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TaskDirector.h"
#include "client/transferui/ConfirmDownloadDialog.h"
#include "client/transferui/LinkTaskUI.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

void CloudFileOpener::Install()
{
    static CloudFileOpener opener;
    NodeOpener::SetInstance(&opener);
}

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
    Infor trace(LOG_DEBUG, "Requester::OpenNode");
    *refresh = false;
    *code = 0;
    if (!node)
        return false;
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
    const QString name = node->GetName().toLower();
    const QString id = FileIdOf(*node, folderId);
    const bool isFile = node->GetType() == 1;
    if (node->IsVideo()) {
        if (requester->ShowVideoVipTip(parent))
            requester->StartPlayer(id, folderId);
        return true;
    }
    if (node->IsAudio()) {
        requester->StartMusicPlayer(id, folderId);
        return true;
    }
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
    if (downloadOther)
        Download(parent, node, folderId, message);
    return true;
}

bool CloudFileOpener::OpenTorrent(CFileNode *node, QString *message)
{
    if (LinkTaskUI::OpenTorrent(nullptr, node, message, QString(), QString()) != 1)
        return false;
    if (PageRefresher *window = PageRefresher::Instance())
        window->RefreshLinkTaskPage();
    *message = QStringLiteral("成功添加种子");
    return true;
}

void CloudFileOpener::ShowPdf(CFileNode *node, const QString &folderId, const QString &name)
{
    const QString id = FileIdOf(*node, folderId);
    const QString folder = SettingManager::GetInstance()->GetDownloadPath(true);
    if (folderId == QLatin1String(ReceiveFolderId))
        node->SetId(node->GetRealFileId());
    // The download cleans the name the same way: a copy of this document
    // already there is shown as it is, and nothing is downloaded.
    QString localName = node->GetName();
    CUtility::ValidFileName(0, &localName);
    QString file = folder + localName;
    if (!IsCopyOf(file, *node)) {
        // Else the file the download writes, never a same-name file of the user's.
        file.clear();
        TaskDirector::GetInstance()->NewTransfer(
            TRANSFER_DOWNLOAD, folder, *node, node->GetParentId(), true, QString(), nullptr, &file);
    }
    if (!file.isEmpty())
        Requester::GetInstance()->StartDocViewer(id, name, node->GetPickCode(), file, QString());
}

bool CloudFileOpener::IsCopyOf(const QString &file, const CFileNode &node)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() != node.GetSize() || node.GetSha1().isEmpty())
        return false;
    QFile bytes(file);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    if (!bytes.open(QIODevice::ReadOnly) || !sha1.addData(&bytes))
        return false;
    return QString::fromLatin1(sha1.result().toHex()).compare(node.GetSha1(), Qt::CaseInsensitive)
           == 0;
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
    if (same)
        *message = QStringLiteral("已添加该下载任务");
}
