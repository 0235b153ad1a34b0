/*
 * Supplies the transfer engine's small helpers: display texts for durations and error codes, the
 * search for a free local name, the cloud space query, and lookups in part lists, XML replies and
 * the upload filter. No helper keeps state of its own; what outlasts a call is read from or
 * written to the DataCenter, SettingManager and Requester singletons. The name helpers build on
 * one another: MakeUniqueName loops over IsNameInUse, which looks at the disk first and at the
 * download tasks after that.
 */
#include "CUtility.h"

#include "PickedNames.h"
#include "client/api/LocalNames.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/UserInfo.h"
#include "common/Logger.h"
#include "platform/FolderAccess.h"
#include "platform/NoFollowPath.h"

namespace {
const char *ErrorText(int code, int flag)
{
    switch (code) {
    case TRANSFER_ERROR_INIT:
        return "初始化错误";
    case TRANSFER_ERROR_DATA_CHECK:
        return "数据校验错误";
    case TRANSFER_ERROR_NETWORK:
        return "网络异常";
    case TRANSFER_ERROR_FILE_OPEN:
        return "文件打开错误";
    case TRANSFER_ERROR_FILE_WRITE:
        return "文件写入失败";
    case TRANSFER_ERROR_BLOCK_CHECK:
        return "分块校验错误";
    case TRANSFER_ERROR_MERGE:
        return "数据合并错误";
    case TRANSFER_ERROR_INTEGRITY:
        return "完整性校验错误";
    case TRANSFER_ERROR_CREATE_FOLDER:
        return "创建目录失败";
    case TRANSFER_ERROR_NO_RESPONSE:
        return "传输无响应";
    case TRANSFER_ERROR_SEGMENT_NUMBER:
        return "分片序号错误";
    case TRANSFER_ERROR_SEGMENT_TRANSFER:
        return "分片传输失败";
    case TRANSFER_ERROR_TRANSFER:
        return "传输异常";
    case TRANSFER_ERROR_PARAMETER_MISSING:
        return "参数获取错误";
    case TRANSFER_ERROR_NO_SPACE:
        return flag == 0 ? "磁盘空间不足" : "空间不足";
    case TRANSFER_ERROR_TOO_MANY_FILES:
        return "文件数量超过50000个";
    case TRANSFER_ERROR_NO_PARAMETERS:
        return "参数获取失败";
    case TRANSFER_ERROR_FILE_MISSING:
        return "文件不存在";
    case TRANSFER_ERROR_FOLDER_LISTING:
        return "目录获取失败，请检查网络";
    case TRANSFER_ERROR_VIOLATION:
        return "下载失败，含违规内容";
    case TRANSFER_ERROR_IN_REVIEW:
        return "审核中";
    default:
        return "";
    }
}

// Compares folder as plain text with the task's path, so the caller must spell it exactly as the
// tasks store it, trailing slash and letter case included.
bool IsInDownloadQueue(const QString &folder, const QString &name)
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(false, &tasks);
    bool found = false;
    for (const TransferFileInfo &task : qAsConst(tasks)) {
        // A task's file may carry another name than its cloud file.
        if (task.path == folder && (task.name == name || task.localname == name)) {
            Logger::GetInstance()->Write(LOG_INFO, "exist in downloading queue!");
            found = true;
        }
    }
    return found;
}
} // namespace

// Splits by remainders: 7384 seconds give 7384 / 3600 = 2 hours, 184 / 60 = 3 minutes and 7384 %
// 60 = 4 seconds, shown as "02:03:04" in clock style. Below one hour the hour field drops out, so
// 59 seconds show as "00:59".
QString CUtility::FormatTime(int seconds, bool clockStyle)
{
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    if (clockStyle) {
        return hours > 0 ? QString::asprintf("%02d:%02d:%02d", hours, minutes, rest)
                         : QString::asprintf("%02d:%02d", minutes, rest);
    }
    return hours > 0 ? QStringLiteral("%1小时%2分%3秒").arg(hours).arg(minutes).arg(rest)
                     : QStringLiteral("%1分%2秒").arg(minutes).arg(rest);
}

QString CUtility::GetErrorText(int code, int flag)
{
    return QString::fromUtf8(ErrorText(code, flag));
}

void CUtility::ValidFileName(int direction, QString *name)
{
    ::ValidFileName(direction, name);
}

void CUtility::MakeUniqueName(int direction, QString folder, QString *name)
{
    if (direction != TRANSFER_DOWNLOAD)
        return;
    // Each candidate is made from the name as first given, with a count that starts at 1, not from
    // the candidate before it. The bound on tries ends the loop even in a folder where every
    // candidate is taken.
    const QString original = *name;
    for (int tries = 0; tries < PickedNames::kNumberedTries && IsNameInUse(folder, *name); ++tries)
        *name = PickedNames::Numbered(original, tries + 1);
}

bool CUtility::IsNameInUse(QString folder, QString name)
{
    // A link, even one naming nothing, holds the name: the download never
    // writes through it.
    if (NoFollowPath::IsTaken(folder + name)) {
        Logger::GetInstance()->Write(LOG_INFO, "exist in local path!");
        return true;
    }
    return IsInDownloadQueue(folder, name);
}

QString CUtility::GetFileSuffix(QString name)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile", and a name
    // ending in a dot gives an empty text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

qint64 CUtility::GetCloudFreeSpace()
{
    UserInfo info;
    // Preset so that a reply without this field cannot be mistaken for an account with 0 bytes
    // left.
    info.spaceRemain = -1;
    Requester::GetInstance()->GetUserInfor(&info);
    DataCenter::GetInstance()->SetUserInfo(info, false, false);
    return info.spaceRemain;
}

int CUtility::FindUploadedPart(QList<UploadedPartInfo> parts, int partNumber)
{
    // With duplicate numbers the first entry wins.
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).partNumber == partNumber)
            return i;
    }
    return -1;
}

QByteArray CUtility::GetXmlValue(QByteArray xml, QByteArray tag)
{
    // A plain byte search, not a parser: a tag written with attributes is not found and entities
    // stay undecoded. For "<Code>NoSuchUpload</Code>" and "Code" the value starts at 6, the
    // closing tag is found at 18, and the 12 bytes between are returned.
    const QByteArray open = '<' + tag + '>';
    const int start = xml.indexOf(open);
    if (start < 0)
        return QByteArray();
    const int from = start + open.size();
    const int end = xml.indexOf("</" + tag + '>', from);
    return end < 0 ? QByteArray() : xml.mid(from, end - from);
}

bool CUtility::IsDirWritable(QString path)
{
    return FolderAccess::IsWritable(path);
}

bool CUtility::IsUploadFiltered(QString fileName)
{
    const QStringList filter = SettingManager::GetInstance()->GetUploadFilter();
    for (const QString &entry : filter) {
        // An entry ".tmp" leaves out "a.tmp" and also a file called just ".tmp"; "a.tmp" as an
        // entry leaves out that one name but not "ba.tmp".
        const bool suffix = entry.startsWith(QLatin1Char('.'));
        if (suffix ? fileName.endsWith(entry) : fileName == entry)
            return true;
    }
    return false;
}
