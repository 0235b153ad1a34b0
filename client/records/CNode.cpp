/*
 * Stores the fields of one cloud item and turns them into the texts shown for size, type, time and
 * share expiry. The type and size texts are built when the name or size is set and then kept,
 * while the time texts are worked out on request. Fields are reached through the shared pointer d:
 * const methods read the common block, and a write through d first detaches a block that other
 * nodes share. Related values are set and read in groups, which overwrite or return the whole
 * group.
 */
#include "CNode.h"

#include "RecordUtility.h"
#include "common/Clock.h"

#include <QDateTime>

namespace {
struct TypeGroup
{
    QStringList words;
    // UTF-8 bytes, hence the fromUtf8 where it is returned.
    const char *text;
};

// Tested in this order; a word anywhere in the extension matches ("docx" by
// "doc", and "ts" by any extension holding those letters).
const QList<TypeGroup> &TypeGroups()
{
    static const QList<TypeGroup> groups = {
        {{"bmp", "jpg", "png", "jpeg"}, "图片"},
        {{"mp4", "flv", "avi", "mkv", "mov", "ts"}, "视频"},
        {{"mp3", "flac"}, "音频"},
        {{"doc", "docx", "pdf", "txt"}, "文档"},
        {{"xls", "xlsx"}, "表格"},
        {{"apk", "exe"}, "应用"},
        {{"rar", "zip", "gz", "7z", "tar"}, "压缩包"},
    };
    return groups;
}

bool ContainsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}
} // namespace

CNode::CNode()
    : d(new Fields)
{}

CNode::~CNode() = default;

// Copies the CNode part only; fields added by a derived class are left as they were.
void CNode::CopyFrom(const CNode &other)
{
    CNode::operator=(other);
}

void CNode::SetName(QString name)
{
    d->m_name = name;
    // Must follow the assignment above, since the type text is worked out from the stored name.
    d->m_typeText = GetTypeTextByName();
}

void CNode::SetSize(qint64 size)
{
    d->m_size = size;
    d->m_sizeText = RecordUtility::FormatSize(size);
}

// Type 0 wins over the stored text, so a folder named "a.zip" is still shown as a folder,
// whichever of SetName and SetType ran first.
QString CNode::GetTypeText() const
{
    return d->m_type == 0 ? QStringLiteral("文件夹") : d->m_typeText;
}

// Replaces the whole group; to change one value use SetShareState or SetAutoRenewal. Auto-renewal
// counts as on only when the text is exactly "1".
void CNode::SetShareInfo(int expireTime,
                         QString autoRenewal,
                         QString duration,
                         int state,
                         QString receiveCount,
                         QString url,
                         bool haveVioFile,
                         bool canGlobalAppeal)
{
    d->m_shareExpireTime = expireTime;
    d->m_autoRenewal = autoRenewal;
    d->m_shareDuration = duration;
    d->m_shareState = state;
    d->m_receiveCount = receiveCount;
    d->m_shareUrl = url;
    d->m_haveVioFile = haveVioFile;
    d->m_canGlobalAppeal = canGlobalAppeal;
}

// Writes through every pointer unchecked, so none may be null.
void CNode::GetShareInfo(int *expireTime,
                         QString *autoRenewal,
                         QString *duration,
                         int *state,
                         QString *receiveCount,
                         QString *url,
                         bool *haveVioFile,
                         bool *canGlobalAppeal) const
{
    *expireTime = d->m_shareExpireTime;
    *autoRenewal = d->m_autoRenewal;
    *duration = d->m_shareDuration;
    *state = d->m_shareState;
    *receiveCount = d->m_receiveCount;
    *url = d->m_shareUrl;
    *haveVioFile = d->m_haveVioFile;
    *canGlobalAppeal = d->m_canGlobalAppeal;
}

// The open time is the same field SetOpenTime writes. The play length is CNode's own and separate
// from the one CFileNode::GetPlayLong returns.
void CNode::SetPropertyInfo(
    QString detailSize, int folderCount, int count, int openTime, int createTime, int playLong)
{
    d->m_detailSize = detailSize;
    d->m_folderCount = folderCount;
    d->m_count = count;
    d->m_openTime = openTime;
    d->m_createTime = createTime;
    d->m_playLong = playLong;
}

void CNode::GetPropertyInfo(QString *detailSize,
                            int *folderCount,
                            int *count,
                            int *openTime,
                            int *createTime,
                            int *playLong) const
{
    *detailSize = d->m_detailSize;
    *folderCount = d->m_folderCount;
    *count = d->m_count;
    *openTime = d->m_openTime;
    *createTime = d->m_createTime;
    *playLong = d->m_playLong;
}

void CNode::SetLinkTaskInfo(
    QString url, int rateDownload, int percentDone, int move, int status, int err, bool canAppeal)
{
    d->m_linkUrl = url;
    d->m_rateDownload = rateDownload;
    d->m_percentDone = percentDone;
    d->m_move = move;
    d->m_status = status;
    d->m_err = err;
    d->m_canAppeal = canAppeal;
}

void CNode::GetLinkTaskInfo(QString *url,
                            int *rateDownload,
                            int *percentDone,
                            int *move,
                            int *status,
                            int *err,
                            bool *canAppeal) const
{
    *url = d->m_linkUrl;
    *rateDownload = d->m_rateDownload;
    *percentDone = d->m_percentDone;
    *move = d->m_move;
    *status = d->m_status;
    *err = d->m_err;
    *canAppeal = d->m_canAppeal;
}

// Takes what follows the last dot, in lower case: "report.final.DOCX" is tested as "docx" and
// falls in the document group. An extension in no group becomes part of the text itself, and a
// name ending in a dot gets the same plain text as one with no dot.
QString CNode::GetTypeTextByName() const
{
    const int dot = d->m_name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("文件");
    const QString extension = d->m_name.mid(dot + 1).toLower();
    for (const TypeGroup &group : TypeGroups()) {
        if (ContainsAny(extension, group.words))
            return QString::fromUtf8(group.text);
    }
    return extension + QStringLiteral("文件");
}

// Tests the stored extension, not the name, and is case-sensitive, so the extension must be stored
// in lower case to match.
bool CNode::IsArchive() const
{
    return ContainsAny(d->m_fileExt, {"rar", "zip", "gz", "7z", "tar"});
}

// Zero means no time and gives an empty text. The relative forms cover the last hour and come
// first, so at 00:30 an item from 23:50 reads as 40 minutes ago, not as yesterday. A time in the
// future skips them and gets a clock time or date.
QString CNode::FormatTimeText(qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch == 0)
        return QString();
    const qint64 now = Clock::NowSecs();
    const qint64 ago = now - secondsSinceEpoch;
    if (ago >= 0 && ago < 3600) {
        if (ago == 0)
            return QStringLiteral("刚刚");
        if (ago < 60)
            return QStringLiteral("%1秒前").arg(ago);
        return QStringLiteral("%1分钟前").arg(ago / 60);
    }
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    // Days are compared by local calendar date, not by 24-hour spans. Yesterday is tested before
    // the year, so on 1 January an item from 31 December still reads as yesterday.
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    if (time.date() == today.addDays(-1))
        return QStringLiteral("昨天") + time.toString(QStringLiteral("hh:mm"));
    if (time.date() == today)
        return time.toString(QStringLiteral("hh:mm"));
    if (time.date().year() == today.year())
        return time.toString(QStringLiteral("MM-dd hh:mm"));
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString CNode::GetUpdateTimeText() const
{
    // Text that is empty or not a number converts to 0 and so shows nothing.
    return FormatTimeText(d->m_updateTime.toLongLong());
}

// The order sets the priority: an ended state hides everything else, and a negative expiry, which
// has no date to format, comes before auto-renewal. What remains is shown as a time, empty when it
// is 0.
QString CNode::GetShareExpireText() const
{
    if (d->m_shareState == 2 || d->m_shareState == 3 || d->m_shareState == 6)
        return QStringLiteral("已失效");
    if (d->m_shareExpireTime < 0)
        return QStringLiteral("长期");
    if (d->m_autoRenewal == QLatin1String("1"))
        return QStringLiteral("自动续期");
    return FormatTimeText(d->m_shareExpireTime);
}
