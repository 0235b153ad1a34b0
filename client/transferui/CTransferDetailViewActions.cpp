// CTransferDetailView: appealing blocked items and exporting the list.
#include "CTransferDetailView.h"
#include "TransferFailure.h"
#include "client/api/LocalNames.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/DesktopLinks.h"
#include "common/AppealLink.h"
#include "common/Logger.h"
#include "common/widgets/MyMessageBox.h"

#include <QFile>
#include <QUrl>

// An empty address means that there is nothing to appeal, and OnOperatorClick then opens no page.
QString CTransferDetailView::ItemAppealUrl(const QString &appealData) const
{
    return appealData.isEmpty() ? QString() : AppealUrl(m_direction, appealData);
}

// For uploads the separator is added here, while download data brings its own: "&x=1" gives
// "source=3&x=1".
QString CTransferDetailView::AppealUrl(int direction, const QString &appealData)
{
    if (direction != TRANSFER_DOWNLOAD)
        return AppealPageUrl(QStringLiteral("showType=uploadBatch&") + appealData);
    return AppealPageUrl(QStringLiteral("source=3") + appealData);
}

void CTransferDetailView::OnOperatorClick()
{
    const auto *label = qobject_cast<CTextLabel *>(sender());
    if (!label)
        return;
    const QString url = ItemAppealUrl(label->GetData().toString());
    if (!url.isEmpty())
        OpenUrl(url, QString());
}

void CTransferDetailView::AppealSelected()
{
    QStringList ids;
    GetSelectedItems(&ids);
    // An empty selection is only complained about if there are rows to choose from. With an empty
    // list the call goes on, collects nothing and ends at the message that no file can be
    // appealed.
    if (ids.isEmpty() && !GetEntries().isEmpty()) {
        ShowMessage(QStringLiteral("信息提示"), QStringLiteral("请选择需要申诉的文件"));
        return;
    }
    // Exactly 100 items still pass; 101 are refused as a whole and not cut down.
    if (ids.size() > kAppealBatchMax) {
        ShowMessage(QStringLiteral("信息提示"),
                    QStringLiteral("每次最多选择%1个申诉文件").arg(kAppealBatchMax));
        return;
    }
    const QString collected = CollectAppealIds(ids);
    if (collected.isEmpty()) {
        ShowMessage(QStringLiteral("信息提示"), QStringLiteral("没有可申诉的文件"));
        return;
    }
    // Downloads are appealed one by one from their rows.
    if (m_direction == TRANSFER_DOWNLOAD)
        return;
    // The commas between the ids are encoded too, so "12,34" is sent as "12%2C34" and stays one
    // parameter value.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(collected));
    OpenUrl(AppealUrl(TRANSFER_UPLOAD, QStringLiteral("want_appeal_ids=") + encoded), QString());
}

// Ids that no longer have an entry in the node, and entries whose failure has no appeal id, are
// left out. An empty result tells AppealSelected that nothing can be appealed.
QString CTransferDetailView::CollectAppealIds(const QStringList &ids) const
{
    QString collected;
    for (int i = 0; i < ids.size(); ++i) {
        CNode *entry = nullptr;
        m_node.GetChildById(ids.at(i), &entry);
        if (!entry)
            continue;
        const QString appealId = TransferFailure(entry->GetFailInfo()).AppealId();
        if (appealId.isEmpty())
            continue;
        collected += appealId;
        if (i != ids.size() - 1)
            collected += QLatin1Char(',');
    }
    return collected;
}

// The name is taken by value because it is cleaned in place. The folder must end with its
// separator, since the parts are simply joined: "D:/dl/" and "movie" give
// "D:/dl/movie_errorlist.txt". A path that falls outside the folder comes back empty, which the
// export treats as a failure.
QString CTransferDetailView::ErrorListPath(const QString &folder, QString taskName)
{
    CUtility::ValidFileName(TRANSFER_DOWNLOAD, &taskName);
    const QString path = folder + taskName + QStringLiteral("_errorlist.txt");
    return IsPathInside(folder, path) ? path : QString();
}

void CTransferDetailView::ExportErrorList()
{
    TransferFileInfo task;
    // The record is read only for the task's name; the exported lines come from the node, so they
    // match what was last loaded into the view.
    DataCenter::GetInstance()->GetTaskInfo(m_direction != TRANSFER_DOWNLOAD, m_taskId, &task);
    const QString folder = SettingManager::GetInstance()->GetDownloadPath(true);
    const QString path = ErrorListPath(folder, task.name);
    // The order matters: an empty path is caught before any file is opened.
    if (path.isEmpty() || !WriteErrorList(path)) {
        Logger::GetInstance()->Write(LOG_ERROR, "export error list failed: %s", qPrintable(path));
        ShowMessage(QStringLiteral("信息"), QStringLiteral("导出失败"));
        return;
    }
    ShowMessage(QStringLiteral("信息"), QStringLiteral("导出成功"));
    // Reached only after the message has been closed, as ShowMessage blocks.
    OpenInExplorer(path);
}

bool CTransferDetailView::WriteErrorList(const QString &path) const
{
    QFile file(path);
    // Truncated: a longer list exported before must not show through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString gap = QStringLiteral("     ");
    for (const CNode *child : m_node.GetChildren()) {
        // As in the rows, the parent id is the path, and the second size is the number of bytes
        // loaded.
        const QString line = child->GetName() + gap + child->GetParentId() + gap
                             + CUtility::FormatSize(child->GetSize()) + gap
                             + CUtility::FormatSize(child->GetTotalSize()) + gap
                             + TransferFailure(child->GetFailInfo()).StateText()
                             + QStringLiteral("\r\n");
        // The result is compared with the count of encoded bytes, not of characters: one Chinese
        // character usually takes three bytes in UTF-8. A short write counts as a failure.
        const QByteArray bytes = line.toUtf8();
        if (file.write(bytes) != bytes.size())
            return false;
    }
    // QFile buffers its writes, so a full disk may not show before the flush.
    if (!file.flush())
        return false;
    file.close();
    // Closing can fail as well, hence the error state is read after it.
    return file.error() == QFileDevice::NoError;
}

void CTransferDetailView::ShowMessage(const QString &title, const QString &text)
{
    MyMessageBox box(this, title, text);
    box.HideCancelButton();
    box.exec();
}
