/*
 * Answers the two requests a receiver makes on a share: looking into it and saving from it. Both
 * find the share by its code, learn the owner's id on the way and pass CodeRefusal, which lets the
 * owner in without a code. Snap then reads one folder of the owner's drive and returns a page of
 * it, while Receive copies the chosen entries into the caller's drive and records each copy.
 * ShareTree bounds both, so an id outside the share is refused even when it belongs to the sharer.
 * Each handler runs inside one state edit, so its checks and writes see the same state.
 */
#include "FakeReceiveRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"

#include <QJsonArray>

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");
constexpr int kMissingCode = 4100012;
constexpr int kWrongCode = 4100008;
// Snap also gives this number for a cid that names no folder of the share.
constexpr int kNoShare = 4100009;

// Adds a numeric errno to the usual failure object, so a caller can tell refusals apart without
// reading the text.
QJsonObject Refusal(int number, const QString &text)
{
    QJsonObject reply = Failure(kError, text);
    reply.insert(QStringLiteral("errno"), number);
    return reply;
}

// The share's items and everything below them, the ids a receiver may name.
QList<qint64> ShareTree(FakeState &state, qint64 ownerId, const FakeShare &share)
{
    // A shared item comes before what lies below it. Callers only ask whether an id is contained,
    // so order and repeats do not matter to them.
    QList<qint64> ids;
    for (const qint64 id : share.fileIds) {
        const FakeEntry *entry = OwnEntry(state, ownerId, id);
        // A share may still list an id that is gone or belongs to another account; such an id is
        // passed over rather than failing the whole share.
        if (!entry)
            continue;
        ids.append(id);
        if (entry->folder) {
            for (const FakeEntry *below : state.Descendants(ownerId, id))
                ids.append(below->id);
        }
    }
    return ids;
}

// What a request may see of the share: the owner sees it all, anybody else
// only with the right access code.
int CodeRefusal(const FakeShare &share, bool owner, const QString &code)
{
    // 0 means no refusal. A share without a code ignores whatever code the request sent.
    if (owner || share.receiveCode.isEmpty())
        return 0;
    if (code.isEmpty())
        return kMissingCode;
    // The comparison is exact, case included.
    return code == share.receiveCode ? 0 : kWrongCode;
}

QJsonObject ShareInfo(FakeState &state, qint64 ownerId, const FakeShare &share, bool owner)
{
    // The code itself goes to the owner alone; others get an empty string and learn only its
    // length from recvcode_len.
    return {{QStringLiteral("share_title"), ShareTitle(state, ownerId, share)},
            {QStringLiteral("share_state"), QString::number(ShareStateNow(state, share))},
            {QStringLiteral("expire_time"), QString::number(share.expireTime)},
            {QStringLiteral("forbid_reason"), share.forbidReason},
            {QStringLiteral("have_vio_file"), share.haveVioFile ? 1 : 0},
            {QStringLiteral("recvcode_len"), share.receiveCode.size()},
            {QStringLiteral("receive_code"), owner ? share.receiveCode : QString()},
            {QStringLiteral("snap_id"), QStringLiteral("snap_") + QString::number(ownerId)}};
}

QJsonObject SnapItem(const FakeEntry &entry)
{
    using namespace FakeDriveItems;
    // Folders get an empty sha1 on purpose: Sha1Of would otherwise hash their content and return a
    // digest for them too.
    return Overlay({{QStringLiteral("fc"), entry.folder ? "0" : "1"},
                    {QStringLiteral("fid"), QString::number(entry.id)},
                    {QStringLiteral("fn"), entry.name},
                    {QStringLiteral("uppt"), UpdateTime(entry)},
                    {QStringLiteral("fs"), QString::number(Size(entry))},
                    {QStringLiteral("ico"), entry.folder ? QString() : Extension(entry.name)},
                    {QStringLiteral("sha1"), entry.folder ? QString() : Sha1Of(entry)},
                    {QStringLiteral("def2"), Definition(entry)},
                    {QStringLiteral("play_long"), PlayLength(entry)},
                    {QStringLiteral("thumb"), ThumbUrl(entry)}},
                   entry);
}

// The entries of the share's top level (cid empty) or of one of its folders;
// false when the folder is not part of the share.
bool FolderEntries(FakeState &state,
                   qint64 ownerId,
                   const FakeShare &share,
                   const QString &cid,
                   QList<const FakeEntry *> *entries)
{
    // An empty cid and "0" both mean the top level, which keeps the order of the share's own id
    // list.
    if (cid.isEmpty() || cid == QStringLiteral("0")) {
        for (const qint64 id : share.fileIds) {
            if (const FakeEntry *entry = OwnEntry(state, ownerId, id))
                entries->append(entry);
        }
        return true;
    }
    const qint64 folder = cid.toLongLong();
    const FakeEntry *entry = OwnEntry(state, ownerId, folder);
    // Owning the folder is not enough: it must also lie in the share's tree, or a receiver could
    // page through the rest of the sharer's drive by guessing ids.
    if (!entry || !entry->folder || !ShareTree(state, ownerId, share).contains(folder))
        return false;
    *entries = state.ChildEntries(ownerId, folder);
    return true;
}

QJsonObject Snap(FakeState &state, const FakeRequest &request)
{
    qint64 ownerId = 0;
    const FakeShare *share
        = state.FindShare(request.params.value(QStringLiteral("share_code")), &ownerId);
    if (!share)
        return Refusal(kNoShare, QStringLiteral("分享链接不存在"));
    const bool owner = ownerId == request.userId;
    const FakeAccount *account = state.Account(ownerId);
    QJsonObject data{
        {QStringLiteral("userinfo"),
         QJsonObject{{QStringLiteral("user_id"), QString::number(ownerId)},
                     {QStringLiteral("user_name"), account ? account->name : QString()},
                     {QStringLiteral("face"), state.Record(ownerId).profile.faceUrl}}},
        {QStringLiteral("shareinfo"), ShareInfo(state, ownerId, *share, owner)},
        {QStringLiteral("user_appeal"),
         QJsonObject{{QStringLiteral("can_global_appeal"), share->canGlobalAppeal ? 1 : 0}}}};
    // Checked after data is built, because a refusal still carries the sharer and the share
    // details. Only the list and its count are held back.
    const int refusal
        = CodeRefusal(*share, owner, request.params.value(QStringLiteral("receive_code")));
    if (refusal != 0) {
        QJsonObject reply = Refusal(refusal,
                                    refusal == kMissingCode ? QStringLiteral("请输入访问码")
                                                            : QStringLiteral("访问码错误"));
        reply.insert(QStringLiteral("data"), data);
        return reply;
    }
    QList<const FakeEntry *> entries;
    if (!FolderEntries(
            state, ownerId, *share, request.params.value(QStringLiteral("cid")), &entries))
        return Refusal(kNoShare, QStringLiteral("目录不存在"));
    const int offset = request.params.value(QStringLiteral("offset")).toInt();
    const int limit = request.params.value(QStringLiteral("limit")).toInt();
    QJsonArray list;
    for (const FakeEntry *entry : FakeDriveItems::Page(entries, offset, limit))
        list.append(SnapItem(*entry));
    // The count covers the whole folder, not the page: 45 entries asked for with a limit of 20
    // still report 45.
    data.insert(QStringLiteral("count"), entries.size());
    data.insert(QStringLiteral("list"), list);
    return Success(data);
}

qint64 NextHistoryId(const FakeUserRecord &record)
{
    // One above the highest id in use: records 3 and 7 give 8, and an empty history gives 1.
    qint64 id = 0;
    for (const FakeHistoryEntry &entry : record.receiveHistory)
        id = std::max(id, entry.id);
    return id + 1;
}

bool CanReceive(int state)
{
    // A share under review (0, 8) may be saved in advance.
    return state == 0 || state == 1 || state == 8;
}

// Checks everything first, so that a refused save changes nothing.
QJsonObject Receive(FakeState &state, const FakeRequest &request)
{
    // The form must name the same account as the session. A missing or unreadable user_id becomes
    // 0 and so matches no signed-in user.
    if (request.form.value(QStringLiteral("user_id")).toLongLong() != request.userId)
        return Failure(kError, QStringLiteral("用户不匹配"));
    qint64 ownerId = 0;
    FakeShare *share = state.FindShare(request.form.value(QStringLiteral("share_code")), &ownerId);
    if (!share)
        return Refusal(kNoShare, QStringLiteral("分享链接不存在"));
    // A missing and a wrong code share one text here; only the errno differs.
    const int refusal = CodeRefusal(
        *share, ownerId == request.userId, request.form.value(QStringLiteral("receive_code")));
    if (refusal != 0)
        return Refusal(refusal, QStringLiteral("访问码错误"));
    const int shareState = ShareStateNow(state, *share);
    // Expiry is tested by itself to get its own message, since CanReceive would refuse 7 as well.
    if (shareState == 7)
        return Failure(kError, QStringLiteral("分享已过期"));
    if (!CanReceive(shareState))
        return Failure(kError, QStringLiteral("分享已失效"));
    // 0, which is also what a missing cid becomes, is the drive's root and needs no lookup. Any
    // other target must be a folder of the receiver.
    const qint64 target = request.form.value(QStringLiteral("cid")).toLongLong();
    const FakeEntry *folder = target == 0 ? nullptr : OwnEntry(state, request.userId, target);
    if (target != 0 && (!folder || !folder->folder))
        return Failure(kError, QStringLiteral("目标目录不存在"));
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_id")));
    const QList<qint64> tree = ShareTree(state, ownerId, *share);
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("请选择文件"));
    // A single id outside the share refuses the whole request; up to here nothing has been
    // written.
    for (const qint64 id : ids) {
        if (!tree.contains(id))
            return Failure(kError, QStringLiteral("文件不存在"));
    }
    // Goes up once for each accepted request, however many items it names.
    share->receiveCount += 1;
    FakeUserRecord &record = state.Record(request.userId);
    // The saved copy is the receiver's own: the sharer's star and labels
    // stay behind, and it is created now.
    const qint64 now = state.Now();
    const auto asReceived = [now](FakeEntry *copy) {
        copy->fields.remove(QStringLiteral("ism"));
        copy->fields.remove(QStringLiteral("labels"));
        copy->fields.insert(QStringLiteral("ptime"), QString::number(now));
    };
    for (const qint64 id : ids) {
        // The id came out of ShareTree, so the entry exists. It is taken by value because CopyTree
        // adds entries to the same state while it still reads the source.
        const FakeEntry source = *state.Entry(id);
        const qint64 copy = CopyTree(state, source, request.userId, target, asReceived);
        FakeHistoryEntry entry;
        // Worked out anew after each append, so the records of one request get consecutive ids.
        entry.id = NextHistoryId(record);
        entry.type = 1;
        entry.shareCode = request.form.value(QStringLiteral("share_code"));
        // The record points at the receiver's new copy, not at the sharer's entry.
        entry.fileId = copy;
        entry.createTime = now;
        entry.shareState = shareState;
        record.receiveHistory.append(entry);
    }
    return Success();
}
} // namespace

void AddReceiveRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/share/snap", StateRoute(service, Snap));
    service.AddRoute("POST", ApiLabel(), "/pc/share/receive", StateRoute(service, Receive));
}
