/*
 * Creates, renews, changes and describes a user's shares, and serves the agreement page. A client
 * first sends its picked ids with "ignore_warn" 0, which checks them and stores nothing, then with
 * 1, which stores a FakeShare in the owner's record under a new code. The renewal, settings and
 * details handlers find the share again by that code. Handlers that change shares check the whole
 * request before their first write, so a refusal leaves the state as it was. ShareData builds the
 * description for both creation and details, working out size and state anew on each call.
 */
#include "FakeShareCreateRoutes.h"

#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");
constexpr int kTorrentWarning = 4100025;
constexpr int kCodeLength = 11;
constexpr int kReceiveCodeLength = 4;
// In seconds, as ExpiryAfter adds multiples of it to state.Now().
constexpr qint64 kDay = 86400;
// Must stay one of the DurationOptions keys; otherwise DurationText gives an empty text for a new
// share.
const QString kDefaultDuration = QStringLiteral("7");

bool IsReceiveCode(const QString &code)
{
    // Built once, on the first call; C++ makes that initialization safe when several worker
    // threads arrive together.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]{4}$"));
    return pattern.match(code).hasMatch();
}

QString RandomText(int length)
{
    // Leaves out l, o, 0 and 1, which are easily confused. The 32 characters left all satisfy
    // IsReceiveCode, so a generated access code can be sent back as a chosen one.
    static const QString letters = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    return text;
}

QString RefusalText(int number)
{
    // The number comes from the entry's "share_errno" field. An unlisted number gets the general
    // text, and Refusal still passes the number itself on.
    switch (number) {
    case 4100014:
        return QStringLiteral("文件含违规内容，不能分享");
    case 4100016:
        return QStringLiteral("文件正在审核中，暂不能分享");
    case 4100005:
        return QStringLiteral("分享的文件个数超出限制");
    default:
        return QStringLiteral("暂不能分享该文件");
    }
}

QJsonObject Refusal(int number, const QString &text)
{
    QJsonObject reply = Failure(kError, text);
    reply.insert(QStringLiteral("errno"), number);
    return reply;
}

bool IsTorrent(const FakeEntry &entry)
{
    // A folder whose name ends in .torrent does not count.
    return !entry.folder && entry.name.endsWith(QLatin1String(".torrent"), Qt::CaseInsensitive);
}

// The torrent files among the items and below them.
QList<qint64> TorrentsIn(FakeState &state, qint64 userId, const QList<qint64> &ids)
{
    // Ids keep the order of the picks. A torrent that is picked itself and also lies in a picked
    // folder is listed once for each, just as ItemsSize counts such a file for each.
    QList<qint64> torrents;
    for (const qint64 id : ids) {
        const FakeEntry *entry = OwnEntry(state, userId, id);
        if (entry && IsTorrent(*entry))
            torrents.append(id);
        if (!entry || !entry->folder)
            continue;
        for (const FakeEntry *below : state.Descendants(userId, id)) {
            if (IsTorrent(*below))
                torrents.append(below->id);
        }
    }
    return torrents;
}

// A refusal of the items, or an empty object when they may be shared.
QJsonObject CheckItems(FakeState &state, const FakeRequest &request, const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // The first item that fails decides the reply. An entry without "share_errno" reads as 0 and
    // passes. Just the picked entries are looked at, not what lies inside a picked folder.
    for (const qint64 id : ids) {
        const FakeEntry *entry = OwnEntry(state, request.userId, id);
        if (!entry)
            return Failure(kError, QStringLiteral("文件不存在"));
        const int refusal = entry->fields.value(QStringLiteral("share_errno")).toInt();
        if (refusal != 0)
            return Refusal(refusal, RefusalText(refusal));
    }
    return QJsonObject();
}

qint64 ItemsSize(FakeState &state, qint64 ownerId, const QList<qint64> &ids)
{
    qint64 size = 0;
    for (const qint64 id : ids) {
        // Entries that are no longer the owner's add nothing, so a stored share's size follows
        // later changes to its files.
        if (const FakeEntry *entry = OwnEntry(state, ownerId, id))
            size += TreeSize(state, *entry);
    }
    return size;
}

QString DurationText(const QString &duration)
{
    return FakeShareCreateRoutes::DurationOptions().value(duration).toString();
}

qint64 ExpiryAfter(const FakeState &state, const QString &duration)
{
    // "-1" is kept as the mark for no end instead of being counted as days. For "7" the result is
    // Now() + 604800. Text that is no number would convert to 0 and expire at once, so CheckUpdate
    // admits just the DurationOptions keys.
    return duration == QLatin1String("-1") ? -1 : state.Now() + duration.toLongLong() * kDay;
}

QString NewShareCode(const FakeUserRecord &record)
{
    QString code;
    // Draws again while the code is taken in this record, as an insert under an existing code
    // would replace that share.
    do {
        code = RandomText(kCodeLength);
    } while (record.shares.contains(code));
    return code;
}

QJsonObject MakeShare(FakeState &state, const FakeRequest &request, const QList<qint64> &ids)
{
    FakeShare share;
    share.fileIds = ids;
    // Torrents stay in fileIds and are listed here as well; ShareData subtracts them from the
    // size.
    share.leftOutIds = TorrentsIn(state, request.userId, ids);
    share.createTime = state.Now();
    share.duration = kDefaultDuration;
    share.expireTime = ExpiryAfter(state, share.duration);
    share.systemCode = RandomText(kReceiveCodeLength);
    // A new share starts with the service's code in force; SetReceiveCode can later replace or
    // remove it without losing systemCode.
    share.receiveCode = share.systemCode;
    FakeUserRecord &record = state.Record(request.userId);
    const QString code = NewShareCode(record);
    record.shares.insert(code, share);
    QJsonObject data = FakeShareCreateRoutes::ShareData(state, request.userId, code, share);
    // The reply counts what was picked; the left-out files drop from the
    // share's own size only afterwards.
    data.insert(QStringLiteral("total_size"),
                QString::number(ItemsSize(state, request.userId, ids)));
    QJsonObject reply = Success(data);
    reply.insert(QStringLiteral("errno"), 0);
    return reply;
}

QJsonObject SendShare(FakeState &state, const FakeRequest &request)
{
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_ids")));
    const QString ignoreWarn = request.form.value(QStringLiteral("ignore_warn"));
    // A missing field reads as empty and is refused too, so a client has to say which of the two
    // steps it wants.
    if (ignoreWarn != QLatin1String("0") && ignoreWarn != QLatin1String("1"))
        return Failure(kError, QStringLiteral("参数错误"));
    // Runs for both steps, so a client that skips the pre-check still cannot share a refused item.
    const QJsonObject refusal = CheckItems(state, request, ids);
    if (!refusal.isEmpty())
        return refusal;
    if (ignoreWarn == QLatin1String("1"))
        return MakeShare(state, request, ids);
    // Reached in the pre-check alone. The warning does not block sharing: the same ids with
    // "ignore_warn" 1 make the share.
    if (!TorrentsIn(state, request.userId, ids).isEmpty())
        return Refusal(kTorrentWarning, FakeShareCreateRoutes::TorrentWarning());
    QJsonObject reply = Success();
    reply.insert(QStringLiteral("errno"), 0);
    return reply;
}

bool CanRenew(const FakeState &state, const FakeShare &share)
{
    // Judges by ShareStateNow, which gets the state as well as the share, and not by the stored
    // share.state.
    const int now = ShareStateNow(state, share);
    return now == 1 || now == 7;
}

QJsonObject Reshare(FakeState &state, const FakeRequest &request)
{
    QMap<QString, FakeShare> &shares = state.Record(request.userId).shares;
    const QStringList codes = ItemList(request.form.value(QStringLiteral("share_code")));
    if (codes.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // A full pass before any change: one unknown or unrenewable code refuses the whole list, and
    // no share in it is renewed.
    for (const QString &code : codes) {
        if (!shares.contains(code))
            return Failure(kError, QStringLiteral("分享不存在"));
        if (!CanRenew(state, shares.value(code)))
            return Failure(kError, QStringLiteral("该分享不能续期"));
    }
    for (const QString &code : codes) {
        FakeShare &share = shares[code];
        share.state = 1;
        // The new period runs from now, not from the old end: a 7-day share with 2 days left then
        // has 7, not 9.
        share.expireTime = ExpiryAfter(state, share.duration);
    }
    return Success(QJsonObject{{QStringLiteral("share_code"), codes.first()}});
}

QJsonObject ShareInfo(FakeState &state, const FakeRequest &request)
{
    const QString code = request.params.value(QStringLiteral("share_code"));
    const FakeUserRecord &record = state.Record(request.userId);
    // Needed because value() on an unknown code would return a default share and describe it as if
    // it existed.
    if (!record.shares.contains(code))
        return Failure(kError, QStringLiteral("分享不存在"));
    return Success(
        FakeShareCreateRoutes::ShareData(state, request.userId, code, record.shares.value(code)));
}

// Empty removes the code, "1" asks for a new code of the service's, and four
// letters or digits set the code: the service's own, or one of the owner's.
bool SetReceiveCode(FakeShare &share, const QString &code)
{
    // customReceiveCode is left alone here and in the next branch, so the owner's last own code is
    // still reported after it is removed or replaced.
    if (code.isEmpty()) {
        share.receiveCode.clear();
        share.customCode = false;
    } else if (code == QLatin1String("1")) {
        // "1" cannot clash with a chosen code, since those have four characters.
        share.systemCode = RandomText(kReceiveCodeLength);
        share.receiveCode = share.systemCode;
        share.customCode = false;
    } else if (!IsReceiveCode(code)) {
        // Leaves before any field is written, so a malformed code keeps the old one in force.
        return false;
    } else {
        share.receiveCode = code;
        // With systemCode "ab3k", sending "ab3k" goes back to the service's code and is not
        // custom, while "wxyz" is custom and is remembered.
        share.customCode = code != share.systemCode;
        if (share.customCode)
            share.customReceiveCode = code;
    }
    return true;
}

// Checks everything first, so that a refused request changes nothing.
QJsonObject CheckUpdate(const FakeRequest &request, const QMap<QString, FakeShare> &shares)
{
    const QStringList codes = ItemList(request.form.value(QStringLiteral("share_code")));
    if (codes.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    for (const QString &code : codes) {
        if (!shares.contains(code))
            return Failure(kError, QStringLiteral("分享不存在"));
    }
    if (request.form.contains(QStringLiteral("share_duration"))
        && !FakeShareCreateRoutes::DurationOptions().contains(
            request.form.value(QStringLiteral("share_duration")))) {
        return Failure(kError, QStringLiteral("参数错误"));
    }
    const QString receiveCode = request.form.value(QStringLiteral("receive_code"));
    // A throwaway share takes the change, so the format rule lives in SetReceiveCode alone.
    // "is_custom_code" must be "1" whenever "receive_code" is present, even when it is empty to
    // remove the code.
    FakeShare probe;
    if (request.form.contains(QStringLiteral("receive_code"))
        && (request.form.value(QStringLiteral("is_custom_code")) != QLatin1String("1")
            || !SetReceiveCode(probe, receiveCode))) {
        return Failure(kError, QStringLiteral("提取码格式错误"));
    }
    return QJsonObject();
}

QJsonObject UpdateShares(FakeState &state, const FakeRequest &request)
{
    QMap<QString, FakeShare> &shares = state.Record(request.userId).shares;
    const QJsonObject refusal = CheckUpdate(request, shares);
    if (!refusal.isEmpty())
        return refusal;
    const auto &form = request.form;
    QJsonObject data;
    for (const QString &code : ItemList(form.value(QStringLiteral("share_code")))) {
        // Cancelling ignores the other settings. Without the continue, shares[code] below would
        // insert a default share under the code just removed.
        if (form.value(QStringLiteral("action")) == QLatin1String("cancel")) {
            shares.remove(code);
            continue;
        }
        FakeShare &share = shares[code];
        // A setting whose field is absent stays as it is; one that is present with a value other
        // than "1" turns renewal off.
        if (form.contains(QStringLiteral("auto_renewal")))
            share.autoRenewal = form.value(QStringLiteral("auto_renewal")) == QLatin1String("1");
        // The result can be ignored because CheckUpdate already tried this value. With "1" and
        // several codes, each share draws its own new code.
        if (form.contains(QStringLiteral("receive_code")))
            SetReceiveCode(share, form.value(QStringLiteral("receive_code")));
        if (form.contains(QStringLiteral("share_duration"))) {
            share.duration = form.value(QStringLiteral("share_duration"));
            share.expireTime = ExpiryAfter(state, share.duration);
            // Keyed by share code, so one reply can carry the new end of several shares; without a
            // duration change the reply has no data.
            data.insert(code, QJsonObject{{QStringLiteral("share_ex_time"), share.expireTime}});
        }
    }
    return data.isEmpty() ? Success() : Success(data);
}

void ServeAgreement(FakeReply &reply)
{
    reply.contentType = "text/html; charset=utf-8";
    reply.body = FakeShareCreateRoutes::AgreementPage();
}
} // namespace

QString FakeShareCreateRoutes::TorrentWarning()
{
    return QStringLiteral("种子文件不支持分享，分享时将被过滤");
}

QJsonObject FakeShareCreateRoutes::DurationOptions()
{
    // The keys are the values that "share_duration" accepts and FakeShare::duration holds, so a
    // new choice must be "-1" or a number of days for ExpiryAfter to work.
    return {{QStringLiteral("1"), QStringLiteral("1天")},
            {QStringLiteral("7"), QStringLiteral("7天")},
            {QStringLiteral("15"), QStringLiteral("15天")},
            {QStringLiteral("-1"), QStringLiteral("长期")}};
}

QJsonObject FakeShareCreateRoutes::ShareData(FakeState &state,
                                             qint64 ownerId,
                                             const QString &code,
                                             const FakeShare &share)
{
    // Starts from everything picked, then takes off the left-out torrents that still exist. If the
    // items come to 120 bytes and a torrent among them has 20, this gives 100, while MakeShare
    // overwrites the field with 120 in its own reply.
    qint64 size = ItemsSize(state, ownerId, share.fileIds);
    for (const qint64 id : share.leftOutIds) {
        if (const FakeEntry *entry = OwnEntry(state, ownerId, id))
            size -= entry->content.size();
    }
    const bool vip = state.Record(ownerId).profile.mark != 0;
    // Size and state go out as text, the expiry as a number. "receive_code" is the code in force
    // and may be empty; the system and custom codes are reported beside it.
    return {{QStringLiteral("share_code"), code},
            {QStringLiteral("share_title"), ShareTitle(state, ownerId, share)},
            {QStringLiteral("total_size"), QString::number(size)},
            {QStringLiteral("share_ex_time"), share.expireTime},
            {QStringLiteral("share_ex_duration"), DurationText(share.duration)},
            {QStringLiteral("share_duration_options"), DurationOptions()},
            {QStringLiteral("share_state"), QString::number(ShareStateNow(state, share))},
            {QStringLiteral("receive_code"), share.receiveCode},
            {QStringLiteral("sys_receive_code"), share.systemCode},
            {QStringLiteral("custom_receive_code"), share.customReceiveCode},
            {QStringLiteral("bind_receive_code"), 0},
            {QStringLiteral("define_receive_code"), vip ? 1 : 0},
            {QStringLiteral("share_url"),
             ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/s/") + code)}};
}

QByteArray FakeShareCreateRoutes::AgreementTerms()
{
    return QByteArrayLiteral(
        "<div class=\"terms-contents\" id=\"js_terms_contents\">"
        "<h2>Vyn用户分享服务协议</h2>"
        "<p>"
        "一、用户通过分享服务公开或定向分享存储在网盘中的文件，应确保对所分享的内容拥有合法权利。</"
        "p>"
        "<p>二、分享的文件将经过机器检测；含有违法、色情、低俗或侵权内容的分享将被取消，"
        "情节严重的账号将被限制分享功能。</p>"
        "<p>三、用户可以为分享设置有效期和访问码，并可随时取消分享；分享过期或取消后，"
        "他人将无法再访问。</p>"
        "<p>四、因用户分享的内容引起的纠纷，由分享者自行承担责任。</p>"
        "</div>");
}

// Embeds AgreementTerms unchanged, directly before the js_terms_nav element, so the text cut out
// between the two markers equals what AgreementTerms returns.
QByteArray FakeShareCreateRoutes::AgreementPage()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<title>Vyn用户分享服务协议</title></head><body>"
                             "<div class=\"header\">Vyn</div>")
           + AgreementTerms()
           + QByteArrayLiteral("<div class=\"terms-nav\" id=\"js_terms_nav\">"
                               "<a href=\"#\">返回顶部</a></div></body></html>");
}

QByteArray FakeShareCreateRoutes::AgreementPath()
{
    return "/static/plug/public_share/protocol_share.html";
}

// The four share routes keep AddRoute's default of SignedIn, since their handlers look up the
// record by request.userId. The agreement page uses no account and is open.
void FakeShareCreateRoutes::Register(FakeService &service)
{
    const QString post = QStringLiteral("POST");
    service.AddRoute(post, ApiLabel(), "/pc/share/send", StateRoute(service, SendShare));
    service.AddRoute(post, ApiLabel(), "/pc/share/reshare", StateRoute(service, Reshare));
    service.AddRoute(post, ApiLabel(), "/pc/share/updateshare", StateRoute(service, UpdateShares));
    service.AddRoute(
        QStringLiteral("GET"), ApiLabel(), "/pc/share/shareinfo", StateRoute(service, ShareInfo));
    service.AddRoute(
        QStringLiteral("GET"),
        QString::fromLatin1(ServiceHosts::kWeb),
        AgreementPath(),
        [](const FakeRequest &, FakeReply &reply) { ServeAgreement(reply); },
        FakeService::Access::Open);
}
