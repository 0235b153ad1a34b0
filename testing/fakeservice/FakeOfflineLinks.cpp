/*
 * Reads download links into offline tasks and adds them to a user's record. TaskOf has Read pick a
 * parser by prefix, unwrapping nested links by recursion, then stamps the task with the link and
 * its hash. AddLinks checks account and quota for the whole request, then judges the links one by
 * one against the live record, so links accepted earlier in a request count for later ones.
 */
#include "FakeOfflineLinks.h"

#include "FakeOfflineTasks.h"
#include "FakeState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {
constexpr qint64 kLinkSize = 1 << 20;
// Two wrappers are opened; a third reaches AddressTask at depth 2 and is refused there for its
// scheme.
constexpr int kMaxThunderDepth = 2;

bool AddressTask(const QString &link, FakeOfflineTask *task)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("ftp"))) {
        return false;
    }
    task->name = url.fileName().isEmpty() ? url.host() : url.fileName();
    task->size = kLinkSize;
    return true;
}

bool MagnetTask(const QString &link, FakeOfflineTask *task)
{
    // Both spellings hold 160 bits: 40 hex digits of 4 bits, or 32 base32 characters of 5.
    static const QRegularExpression hash(
        QStringLiteral("^urn:btih:([0-9a-fA-F]{40}|[A-Za-z2-7]{32})$"));
    const QUrlQuery query(link.mid(link.indexOf(QLatin1Char('?')) + 1));
    const QRegularExpressionMatch match
        = hash.match(query.queryItemValue(QStringLiteral("xt"), QUrl::FullyDecoded));
    if (!link.startsWith(QLatin1String("magnet:?")) || !match.hasMatch())
        return false;
    const QString name = query.queryItemValue(QStringLiteral("dn"), QUrl::FullyDecoded);
    task->name = name.isEmpty() ? match.captured(1) : name;
    task->size = kLinkSize;
    return true;
}

// "ed2k://|file|<name>|<size>|<32 hex>|/"
bool Ed2kTask(const QString &link, FakeOfflineTask *task)
{
    // A whole link splits into six fields, the last being the "/" after the closing bar.
    const QStringList fields = link.split(QLatin1Char('|'));
    static const QRegularExpression hash(QStringLiteral("^[0-9a-fA-F]{32}$"));
    bool sized = false;
    if (fields.size() < 6 || fields.at(0) != QLatin1String("ed2k://")
        || fields.at(1) != QLatin1String("file") || fields.at(2).isEmpty()
        || !hash.match(fields.at(4)).hasMatch()) {
        return false;
    }
    task->size = fields.at(3).toLongLong(&sized);
    task->name = QUrl::fromPercentEncoding(fields.at(2).toUtf8());
    return sized && task->size > 0;
}

bool Read(const QString &link, FakeOfflineTask *task, int depth)
{
    if (link.startsWith(QLatin1String("thunder://")) && depth < kMaxThunderDepth) {
        const QByteArray inner = QByteArray::fromBase64(link.mid(10).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!inner.startsWith("AA") || !inner.endsWith("ZZ"))
            return false;
        return Read(QString::fromUtf8(inner.mid(2, inner.size() - 4)), task, depth + 1);
    }
    if (link.startsWith(QLatin1String("magnet:")))
        return MagnetTask(link, task);
    if (link.startsWith(QLatin1String("ed2k:")))
        return Ed2kTask(link, task);
    return AddressTask(link, task);
}

QJsonObject Refused(const QString &url, const QString &text)
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("url"), url},
            {QStringLiteral("error_msg"), text}};
}
} // namespace

bool FakeOfflineLinks::TaskOf(const QString &link, FakeOfflineTask *task)
{
    if (!Read(link, task, 0))
        return false;
    task->url = link;
    // Hashes the link text as given, so a wrapped link and its inner link get different ids.
    task->infoHash = QString::fromLatin1(
        QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha1).toHex());
    return true;
}

QJsonObject FakeOfflineLinks::AddLinks(FakeState &state,
                                       qint64 userId,
                                       const QJsonObject &request,
                                       int *errorCode)
{
    // A uid sent as a JSON number reads as an empty string and is refused.
    if (request.value(QStringLiteral("uid")).toString() != QString::number(userId)) {
        *errorCode = 10002;
        return {};
    }
    if (state.Record(userId).offlineQuota <= 0) {
        *errorCode = 10010;
        return {};
    }
    const qint64 folder = FakeOfflineTasks::ReceivingFolder(
        state, userId, request.value(QStringLiteral("wp_path_id")).toString().toLongLong());
    QJsonArray results;
    // Stops at the first missing index: with "url[0]" and "url[2]", just the first is read.
    for (int i = 0; request.contains(QStringLiteral("url[%1]").arg(i)); ++i) {
        const QString url = request.value(QStringLiteral("url[%1]").arg(i)).toString();
        FakeUserRecord &record = state.Record(userId);
        FakeOfflineTask task;
        if (!TaskOf(url, &task)) {
            results.append(Refused(url, QStringLiteral("链接无法识别")));
            continue;
        }
        // Tested before the quota, so a repeated link is reported as such even when no quota is
        // left.
        const bool known = std::any_of(
            record.offlineTasks.cbegin(),
            record.offlineTasks.cend(),
            [&task](const FakeOfflineTask &other) { return other.infoHash == task.infoHash; });
        if (known) {
            results.append(Refused(url, QStringLiteral("任务已存在")));
            continue;
        }
        // With a quota of 1 and three new links, the first is added and the other two are refused
        // here.
        if (record.offlineQuota <= 0) {
            results.append(Refused(url, QStringLiteral("本月云下载配额已用完")));
            continue;
        }
        task.addTime = QDateTime::currentSecsSinceEpoch();
        task.savePathId = folder;
        record.offlineTasks.append(task);
        --record.offlineQuota;
        results.append(QJsonObject{{QStringLiteral("state"), true},
                                   {QStringLiteral("url"), url},
                                   {QStringLiteral("info_hash"), task.infoHash}});
    }
    // *errorCode stays untouched here, so the caller treats this as an ordinary answer, not a
    // refusal of the request.
    if (results.isEmpty())
        return {{QStringLiteral("state"), false},
                {QStringLiteral("errcode"), 10001},
                {QStringLiteral("error_msg"), QStringLiteral("请输入链接")}};
    return {{QStringLiteral("state"), true}, {QStringLiteral("result"), results}};
}
