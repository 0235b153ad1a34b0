#include "CNode.h"

#include "RecordUtility.h"
#include "common/Clock.h"

#include <QDateTime>

namespace {
struct TypeGroup
{
    QStringList words;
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

CNode::CNode() = default;

CNode::~CNode() = default;

void CNode::CopyFrom(const CNode &other)
{
    CNode::operator=(other);
}

void CNode::SetName(QString name)
{
    m_name = name;
    m_typeText = GetTypeTextByName();
}

void CNode::SetSize(qint64 size)
{
    m_size = size;
    m_sizeText = RecordUtility::FormatSize(size);
}

QString CNode::GetTypeText() const
{
    return m_type == 0 ? QStringLiteral("文件夹") : m_typeText;
}

void CNode::SetShareInfo(int expireTime,
                         QString autoRenewal,
                         QString duration,
                         int state,
                         QString receiveCount,
                         QString url,
                         bool haveVioFile,
                         bool canGlobalAppeal)
{
    m_shareExpireTime = expireTime;
    m_autoRenewal = autoRenewal;
    m_shareDuration = duration;
    m_shareState = state;
    m_receiveCount = receiveCount;
    m_shareUrl = url;
    m_haveVioFile = haveVioFile;
    m_canGlobalAppeal = canGlobalAppeal;
}

void CNode::GetShareInfo(int *expireTime,
                         QString *autoRenewal,
                         QString *duration,
                         int *state,
                         QString *receiveCount,
                         QString *url,
                         bool *haveVioFile,
                         bool *canGlobalAppeal) const
{
    *expireTime = m_shareExpireTime;
    *autoRenewal = m_autoRenewal;
    *duration = m_shareDuration;
    *state = m_shareState;
    *receiveCount = m_receiveCount;
    *url = m_shareUrl;
    *haveVioFile = m_haveVioFile;
    *canGlobalAppeal = m_canGlobalAppeal;
}

void CNode::SetPropertyInfo(
    QString detailSize, int folderCount, int count, int openTime, int createTime, int playLong)
{
    m_detailSize = detailSize;
    m_folderCount = folderCount;
    m_count = count;
    m_openTime = openTime;
    m_createTime = createTime;
    m_playLong = playLong;
}

void CNode::GetPropertyInfo(QString *detailSize,
                            int *folderCount,
                            int *count,
                            int *openTime,
                            int *createTime,
                            int *playLong) const
{
    *detailSize = m_detailSize;
    *folderCount = m_folderCount;
    *count = m_count;
    *openTime = m_openTime;
    *createTime = m_createTime;
    *playLong = m_playLong;
}

void CNode::SetLinkTaskInfo(
    QString url, int rateDownload, int percentDone, int move, int status, int err, bool canAppeal)
{
    m_linkUrl = url;
    m_rateDownload = rateDownload;
    m_percentDone = percentDone;
    m_move = move;
    m_status = status;
    m_err = err;
    m_canAppeal = canAppeal;
}

void CNode::GetLinkTaskInfo(QString *url,
                            int *rateDownload,
                            int *percentDone,
                            int *move,
                            int *status,
                            int *err,
                            bool *canAppeal) const
{
    *url = m_linkUrl;
    *rateDownload = m_rateDownload;
    *percentDone = m_percentDone;
    *move = m_move;
    *status = m_status;
    *err = m_err;
    *canAppeal = m_canAppeal;
}

QString CNode::GetTypeTextByName() const
{
    const int dot = m_name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("文件");
    const QString extension = m_name.mid(dot + 1).toLower();
    for (const TypeGroup &group : TypeGroups()) {
        if (ContainsAny(extension, group.words))
            return QString::fromUtf8(group.text);
    }
    return extension + QStringLiteral("文件");
}

bool CNode::IsArchive() const
{
    return ContainsAny(m_fileExt, {"rar", "zip", "gz", "7z", "tar"});
}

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
    return FormatTimeText(m_updateTime.toLongLong());
}

QString CNode::GetShareExpireText() const
{
    if (m_shareState == 2 || m_shareState == 3 || m_shareState == 6)
        return QStringLiteral("已失效");
    if (m_shareExpireTime < 0)
        return QStringLiteral("长期");
    if (m_autoRenewal == QLatin1String("1"))
        return QStringLiteral("自动续期");
    return FormatTimeText(m_shareExpireTime);
}
