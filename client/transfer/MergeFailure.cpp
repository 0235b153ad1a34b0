/*
 * Turns the outcome of a merge or its check into an error code for the element, a text for its row
 * and a line for the log. Of builds the value, and WriteKind gives the kind that fits the errno of
 * a failed write. ElementError, Message and Describe each read that value on their own, so a new
 * kind has to be considered in all three.
 */
#include "MergeFailure.h"

#include "client/records/TransferCodes.h"
#include "client/records/TransferLifecycle.h"
#include "common/Logger.h"

#include <cerrno>
#include <cstring>

namespace {
const char *KindName(MergeFailure::Kind kind)
{
    switch (kind) {
    case MergeFailure::None:
        return "none";
    case MergeFailure::Stopped:
        return "stopped";
    case MergeFailure::Missing:
        return "no block file nor merged file";
    case MergeFailure::BlockUnreadable:
        return "block file unreadable";
    case MergeFailure::BlockChanged:
        return "block file changed";
    case MergeFailure::NoSpace:
        return "no space";
    case MergeFailure::WriteFailed:
        return "write failed";
    case MergeFailure::NoFreeName:
        return "no free name";
    case MergeFailure::RenameRefused:
        return "rename refused";
    case MergeFailure::NotTheFile:
        return "file found is not the cloud file";
    case MergeFailure::NotRecorded:
        return "file found not recorded";
    case MergeFailure::NotCompleted:
        return "upload not completed";
    case MergeFailure::WrongSize:
        return "wrong size";
    case MergeFailure::WrongDigest:
        return "wrong SHA-1";
    case MergeFailure::Unhashed:
        return "hash did not finish";
    case MergeFailure::FolderRefused:
        return "folder no longer reached without a link";
    case MergeFailure::LinkRefused:
        return "a link at the name";
    }
    // Each kind returns above, so only a value outside the enum gets here. Having no default lets
    // a compiler warn about a kind left without a name.
    return "";
}
} // namespace

MergeFailure MergeFailure::Of(Kind kind, const QString &file, int code)
{
    MergeFailure failure;
    failure.kind = kind;
    failure.file = file;
    failure.code = code;
    return failure;
}

MergeFailure::Kind MergeFailure::WriteKind(int code)
{
    // A file-size cap refuses a write as a full disk does.
    return code == ENOSPC || code == EDQUOT || code == EFBIG ? NoSpace : WriteFailed;
}

bool MergeFailure::IsCheck() const
{
    return kind == WrongSize || kind == WrongDigest || kind == Unhashed;
}

int MergeFailure::ElementError(bool quit, int mergeError) const
{
    // The two refusals come first, so they keep their own error even when quit is set.
    if (kind == FolderRefused)
        return TRANSFER_ERROR_CREATE_FOLDER;
    if (kind == LinkRefused)
        return TRANSFER_ERROR_FILE_OPEN;
    // A failed check means the merge itself ended: WrongSize passes true and false to
    // MergeCheckError, NoSpace passes false twice, and None passes true twice.
    const bool merged = !Failed() || IsCheck();
    return TransferLifecycle::MergeCheckError(merged, !Failed(), quit, mergeError);
}

QString MergeFailure::Message() const
{
    QString what;
    switch (kind) {
    case NoSpace:
        return QStringLiteral("磁盘空间不足");
    case Missing:
        what = QStringLiteral("分块文件不存在");
        break;
    case BlockUnreadable:
        what = QStringLiteral("无法读取分块文件");
        break;
    case BlockChanged:
        what = QStringLiteral("分块文件已改变");
        break;
    case WriteFailed:
        what = QStringLiteral("无法写入文件");
        break;
    case NoFreeName:
        what = QStringLiteral("没有可用的文件名");
        break;
    case RenameRefused:
        what = QStringLiteral("无法命名文件");
        break;
    case NotTheFile:
        what = QStringLiteral("同名文件不是所下载的文件");
        break;
    case NotRecorded:
        what = QStringLiteral("无法记录已有的文件");
        break;
    // None, FolderRefused and LinkRefused also end here, so they give the row no text.
    default:
        return QString();
    }
    QString text = what + QStringLiteral("：") + file;
    // Zero means no system error was given; without this test strerror(0) would add a success text
    // to a failure.
    if (code != 0)
        text += QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(code));
    return text;
}

QString MergeFailure::Describe() const
{
    QString text = QString::fromLatin1(KindName(kind));
    if (!file.isEmpty())
        text += QLatin1Char(' ') + file;
    if (code != 0)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    return text;
}

void MergeFailure::Log(const char *stage) const
{
    // None writes nothing, so a caller can log without testing first.
    if (Failed())
        Logger::GetInstance()->Write(
            LOG_INFO, "%s failed, %s", stage, Describe().toUtf8().constData());
}
