/*
 * Builds the records from a common base that holds the command and the sender id, then fills in
 * the fields of that command. Page text is percent-decoded first, then goes to the task parser or
 * into textB. A web-engine download becomes a single task, with its two pairs of values joined by
 * kJoin.
 */
#include "BridgeRecords.h"

#include "Requester.h"
#include "common/AppIds.h"

#include <QCryptographicHash>

namespace docviewer {
namespace {
const QLatin1String kJoin("!@@@!");

SubAppInfo Record(qint32 command)
{
    SubAppInfo record;
    record.command = command;
    record.senderId = QLatin1String(AppIds::kDocViewer);
    return record;
}

// Gives bytes, as one character may span several escapes. "%20" becomes a space, while a plus sign
// stays as it is.
QByteArray PercentDecoded(const QString &pageText)
{
    return QByteArray::fromPercentEncoding(pageText.toLatin1());
}
} // namespace

SubAppInfo BridgeRecords::Download(const QString &pageText)
{
    SubAppInfo record = Record(CMD_DOWNLOAD);
    Requester::ParseDownloadTasks(PercentDecoded(pageText), &record);
    return record;
}

SubAppInfo BridgeRecords::Play(const QString &pickCode)
{
    SubAppInfo record = Record(CMD_PLAY);
    record.textB = pickCode;
    return record;
}

SubAppInfo BridgeRecords::Upload(const QString &pageText)
{
    SubAppInfo record = Record(CMD_UPLOAD_TO_FOLDER);
    const QByteArray decoded = PercentDecoded(pageText);
    // The text ends at the first zero byte: "ab%00cd" yields "ab".
    const int end = decoded.indexOf('\0');
    record.textB = QString::fromUtf8(end < 0 ? decoded : decoded.left(end));
    return record;
}

SubAppInfo BridgeRecords::DownloadUrl(const QString &address,
                                      const QString &name,
                                      qint64 size,
                                      const QString &cookieText)
{
    SubAppInfo record = Record(CMD_DOWNLOAD_URL);
    record.taskCount = 1;
    record.textB = address + kJoin + cookieText;
    SubAppTaskInfo task;
    task.text = name + kJoin + QString::number(size);
    // The cookies are not part of the id, so a repeated download keeps its id when they change.
    task.pickCode = MakeDownloadId(address, name, size);
    record.tasks << task;
    return record;
}

QString BridgeRecords::MakeDownloadId(const QString &address, const QString &name, qint64 size)
{
    const QString text = QStringLiteral("%1-%2-%3").arg(address, name).arg(size);
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace docviewer
