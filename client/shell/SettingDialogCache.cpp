// The settings window's cache bar and cleaner: the transfer engine's block
// files ("{GUID}.tmp" while written, ".dat" when done) in the download folder.
#include "SettingDialog.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/CTipDialog.h"
#include "common/Logger.h"

#include <QDir>
#include <QRegularExpression>

namespace {
// Symbolic links are never listed: a link named x.tmp must not lead the
// cleaner into a folder elsewhere, nor a link into deleting its target.
QFileInfoList ListCacheEntries(const QString &folder)
{
    // The name filters apply to folders as well as files, so only folders named *.tmp or *.dat are
    // entered. They ignore case while IsTempFileName does not: a file ending in .TMP is listed
    // here but then neither counted nor removed.
    return QDir(folder).entryInfoList({QStringLiteral("*.tmp"), QStringLiteral("*.dat")},
                                      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                          | QDir::System | QDir::NoSymLinks,
                                      QDir::DirsFirst);
}

// A substring test, so an id matches whether or not it carries the braces and extension of the
// file name. Upper and lower case differ.
bool NameHolds(const QString &name, const QString &id)
{
    // An empty id is in every name and so names no file.
    return !id.isEmpty() && name.contains(id);
}
} // namespace

// Both the ending and the GUID form must fit, so a user's own report.dat in the download folder is
// neither counted nor removed.
bool SettingDialog::IsTempFileName(const QString &name)
{
    if (!name.endsWith(QLatin1String(".tmp")) && !name.endsWith(QLatin1String(".dat")))
        return false;
    return IsGuidName(name);
}

bool SettingDialog::IsGuidName(const QString &name)
{
    static const QRegularExpression guid(
        QStringLiteral("^\\{[a-zA-Z0-9]{8}-([a-zA-Z0-9]{4}-){3}[a-zA-Z0-9]{12}\\}$"));
    // Cuts at the last dot. Without a dot lastIndexOf gives -1 and left(-1) returns the whole
    // name, so a bare GUID in braces passes too.
    const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')));
    // The brace at the end is tested apart from the pattern because $ also matches before a final
    // line break. The pattern accepts any ASCII letter, not just hex digits.
    return !stem.isEmpty() && stem.startsWith(QLatin1Char('{')) && stem.endsWith(QLatin1Char('}'))
           && guid.match(stem).hasMatch();
}

// Fetches the task list on each call and stops at the first block whose blockid or pick occurs in
// name, so the answer reflects the tasks at that moment.
bool SettingDialog::IsFileInTransfer(const QString &name)
{
    DataCenter *center = DataCenter::GetInstance();
    QList<TransferFileInfo> tasks;
    center->GetAllTasks(false, &tasks);
    for (const TransferFileInfo &task : tasks) {
        // Failed elements are searched like pending ones, so their blocks stay on disk too.
        // Looping over pointers avoids copying either list.
        for (const QList<TransferElementInfo> *elements : {&task.pending, &task.failed}) {
            for (const TransferElementInfo &element : *elements) {
                QList<TransferBlockInfo> blocks;
                center->GetElementBlocks(false, task.taskid, element, &blocks);
                for (const TransferBlockInfo &block : blocks) {
                    if (NameHolds(name, block.blockid) || NameHolds(name, block.pick))
                        return true;
                }
            }
        }
    }
    return false;
}

qint64 SettingDialog::GetCacheSpace(const QString &folder)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "SettingDialog::GetCacheSpace");
    const QFileInfoList entries = ListCacheEntries(folder);
    // Counts this level's entries, folders and names without a GUID included; the cast gives %d
    // the int it expects.
    Logger::GetInstance()->Write(LOG_INFO, "found %d temp files", int(entries.size()));
    qint64 total = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            total += GetCacheSpace(entry.absoluteFilePath());
        else if (IsTempFileName(entry.fileName()))
            total += entry.size();
    }
    return total;
}

void SettingDialog::UpdateCacheSpace()
{
    qint64 total = 0;
    qint64 free = 0;
    qint64 used = 0;
    CUtility::GetDiskFreeSpace(&total, &free, &used, QString());
    const qint64 cache = GetCacheSpace(SettingManager::GetInstance()->GetDownloadPath(false));
    // The bar is scaled to cache plus free space, not to the whole disk: 1 GB of cache with 3 GB
    // free reads as 1 of 4 GB and sets 0.25.
    m_space->setText(QStringLiteral("%1/%2").arg(CUtility::FormatSize(cache),
                                                 CUtility::FormatSize(cache + free)));
    // When both are zero the guard avoids 0/0, which would hand the bar a NaN.
    m_space->SetValue(cache + free > 0 ? double(cache) / double(cache + free) : 0.0);
}

void SettingDialog::on_btnclean_clicked()
{
    CleanTempFiles(SettingManager::GetInstance()->GetDownloadPath(false));
}

int SettingDialog::CleanTempFiles(const QString &folder)
{
    if (!QDir(folder).exists())
        return 0;
    m_tip->ShowTip(QStringLiteral("正在清理，请稍后..."), 0, false);
    const QFileInfoList entries = ListCacheEntries(folder);
    int deleted = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // The nested call removes matching files inside; the folder itself stays.
            CleanTempFiles(entry.absoluteFilePath());
            continue;
        }
        if (!IsTempFileName(entry.fileName()))
            continue;
        // Asked last, just before the removal, because it walks the blocks of the downloads while
        // the name test is cheap.
        if (IsFileInTransfer(entry.fileName())) {
            Logger::GetInstance()->Write(
                LOG_INFO, "%s is tranfering", entry.fileName().toUtf8().constData());
            continue;
        }
        if (QFile::remove(entry.absoluteFilePath()))
            ++deleted;
    }
    // Measured after the loop, so the bar shows what is left.
    UpdateCacheSpace();
    if (deleted > 0)
        m_tip->ShowTip(QStringLiteral("清理成功"), 3, false);
    else if (!entries.isEmpty())
        m_tip->ShowTip(QStringLiteral("缓存文件正在被使用"), 1, false);
    m_tip->HideLater(true);
    return deleted;
}
