/*
 * Answers requests that change a user's drive. Each handler reads the form or the query, looks up
 * what it names in the shared FakeState, and either edits the state in place or returns a refusal.
 * DriveEntry and DriveEntries resolve ids for the operations on the drive itself and pass over
 * entries in the recycle bin; DeleteForever and Restore go by the account's recycleBin list
 * instead. Names and parents are members of an entry, while labels, stars and hidden marks go into
 * its field map. AddFileOperationRoutes binds the handlers to their paths.
 */
#include "FakeFileOperationRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");
const QString kMissing = QStringLiteral("文件不存在");
constexpr int kMaxDeleteCount = 1000;

// A missing field reads as an empty text, and toLongLong turns that, like any text that is no
// number, into 0. A request without "pid" therefore means the root folder.
QString Field(const FakeRequest &request, const char *name)
{
    return request.form.value(QLatin1String(name));
}

bool SameUser(const FakeRequest &request)
{
    return Field(request, "user_id").toLongLong() == request.userId;
}

QJsonObject Mismatch()
{
    return Failure(kError, QStringLiteral("用户不匹配"));
}

// The user's entry that is in the drive, not in the recycle bin.
FakeEntry *DriveEntry(FakeState &state, qint64 userId, qint64 id)
{
    FakeEntry *entry = OwnEntry(state, userId, id);
    // The parent id doubles as the marker for the bin, so a deleted entry still exists in the
    // state but is treated here as not found.
    return entry && entry->parentId != FakeRecycled::kBinParent ? entry : nullptr;
}

// Id 0 stands for the root, which has no entry of its own and so must be accepted before the
// lookup.
bool IsFolder(FakeState &state, qint64 userId, qint64 id)
{
    if (id == 0)
        return true;
    const FakeEntry *entry = DriveEntry(state, userId, id);
    return entry && entry->folder;
}

// The entries of the list, or an empty list when one of them is not in the drive.
QList<FakeEntry *> DriveEntries(FakeState &state, qint64 userId, const QString &ids)
{
    QList<FakeEntry *> entries;
    // One bad id empties the whole result. Callers test isEmpty() once and so refuse both a
    // request that names nothing and one that names a missing entry, before they have changed
    // anything.
    for (qint64 id : IdList(ids)) {
        FakeEntry *entry = DriveEntry(state, userId, id);
        if (!entry)
            return {};
        entries.append(entry);
    }
    return entries;
}

// Tells whether a folder is the ancestor itself or lies anywhere under it. With folder 7 inside
// folder 5, a search from 5 finds 7, and 5 against 5 is caught by the last comparison.
bool IsBelow(FakeState &state, qint64 userId, qint64 folderId, qint64 ancestorId)
{
    for (const FakeEntry *entry : state.Descendants(userId, ancestorId)) {
        if (entry->id == folderId)
            return true;
    }
    return folderId == ancestorId;
}

QJsonObject Copy(FakeState &state, const FakeRequest &request)
{
    const qint64 target = Field(request, "pid").toLongLong();
    const QList<FakeEntry *> entries = DriveEntries(state, request.userId, Field(request, "fid"));
    if (entries.isEmpty() || !IsFolder(state, request.userId, target))
        return Failure(kError, kMissing);
    // The sources are held by value, so the loop below does not depend on pointers into the state
    // while CopyTree changes it.
    QList<FakeEntry> sources;
    for (const FakeEntry *entry : entries)
        sources.append(*entry);
    for (const FakeEntry &source : sources)
        CopyTree(state, source, request.userId, target);
    return Success();
}

QJsonObject Move(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    const qint64 target = Field(request, "to_cid").toLongLong();
    const QList<FakeEntry *> entries = DriveEntries(state, request.userId, Field(request, "ids"));
    if (entries.isEmpty() || !IsFolder(state, request.userId, target))
        return Failure(kError, kMissing);
    // A folder moved into its own subtree would form a loop of parents cut off from the root. All
    // entries are tested before the first parent changes, so a refused move leaves every entry
    // where it was.
    for (const FakeEntry *entry : entries) {
        if (entry->folder && IsBelow(state, request.userId, target, entry->id))
            return Failure(kError, QStringLiteral("不能移动到自身或其子目录"));
    }
    // Changing the parent id is the whole move: what lies inside a folder refers to that folder's
    // id and follows along.
    for (FakeEntry *entry : entries)
        entry->parentId = target;
    return Success();
}

QVariantList LabelList(const QList<qint64> &ids)
{
    QVariantList list;
    for (qint64 id : ids)
        list.append(id);
    return list;
}

// Reads back the list that LabelList stored under "labels"; an entry that never had labels gives
// an empty list.
QList<qint64> LabelsOf(const FakeEntry &entry)
{
    QList<qint64> ids;
    for (const QVariant &id : entry.fields.value(QStringLiteral("labels")).toList())
        ids.append(id.toLongLong());
    return ids;
}

// A rename, or a file's whole list of labels.
QJsonObject Update(FakeState &state, const FakeRequest &request)
{
    FakeEntry *entry = DriveEntry(state, request.userId, Field(request, "file_id").toLongLong());
    if (!entry)
        return Failure(kError, kMissing);
    // The presence of the key decides, not its value, and it wins over "file_name": a request that
    // carries both changes the labels and leaves the name alone.
    if (request.form.contains(QStringLiteral("file_label"))) {
        entry->fields.insert(QStringLiteral("labels"),
                             LabelList(IdList(Field(request, "file_label"))));
        return Success();
    }
    const QString name = Field(request, "file_name");
    if (name.trimmed().isEmpty())
        return Failure(kError, QStringLiteral("文件名不能为空"));
    // Trimming serves only the test for a blank name; the name is stored with its outer spaces.
    entry->name = name;
    return Success();
}

QJsonObject NewFolder(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    const qint64 parent = Field(request, "pid").toLongLong();
    const QString name = Field(request, "name");
    if (!IsFolder(state, request.userId, parent))
        return Failure(kError, kMissing);
    if (name.trimmed().isEmpty())
        return Failure(kError, QStringLiteral("目录名称不能为空"));
    // Only folders directly in the same parent clash, and the comparison is case-sensitive. A file
    // called "a" or a folder called "A" does not stop a new folder "a".
    for (const FakeEntry *child : state.ChildEntries(request.userId, parent)) {
        if (child->folder && child->name == name)
            return Failure(kError, QStringLiteral("该目录名称已存在"));
    }
    const qint64 id = AddFolder(state, request.userId, parent, name);
    const FakeEntry *folder = state.Entry(id);
    return {{QStringLiteral("state"), true},
            {QStringLiteral("error"), QString()},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("parent_id"), QString::number(parent)},
                         {QStringLiteral("category_id"), QString::number(id)},
                         {QStringLiteral("category_name"), name},
                         {QStringLiteral("pick_code"), PickCodeOf(*folder)},
                         {QStringLiteral("utime"), FakeDriveItems::UpdateTime(*folder)}}}};
}

// "file_label" for add, reset and remove; "file_label[old]=new" for replace.
QJsonObject BatchLabel(FakeState &state, const FakeRequest &request)
{
    const QList<FakeEntry *> entries
        = DriveEntries(state, request.userId, Field(request, "file_ids"));
    if (entries.isEmpty())
        return Failure(kError, kMissing);
    const QString action = Field(request, "action");
    const QList<qint64> given = IdList(Field(request, "file_label"));
    static const QRegularExpression replaceKey(QStringLiteral("^file_label\\[(\\d+)\\]$"));
    // Each entry starts from its own labels, so one request can leave different lists on different
    // files. The result replaces the stored list as a whole at the end of the loop body.
    for (FakeEntry *entry : entries) {
        QList<qint64> labels = LabelsOf(*entry);
        if (action == QLatin1String("reset")) {
            labels = given;
        } else if (action == QLatin1String("remove")) {
            for (qint64 id : given)
                labels.removeAll(id);
        } else if (action == QLatin1String("replace")) {
            // The old label id is part of the key, so the whole form has to be searched. With
            // labels 3, 5 and the pair "file_label[3]=8" the list becomes 8, 5: the new id takes
            // the old one's position. Pairs whose old id the entry lacks are passed over.
            for (auto it = request.form.cbegin(); it != request.form.cend(); ++it) {
                const QRegularExpressionMatch match = replaceKey.match(it.key());
                const int at
                    = match.hasMatch() ? labels.indexOf(match.captured(1).toLongLong()) : -1;
                if (at >= 0)
                    labels[at] = it.value().toLongLong();
            }
        } else {
            // Any action other than the three above counts as an addition. Labels 1, 2 with 2, 3
            // given become 1, 2, 3.
            for (qint64 id : given) {
                if (!labels.contains(id))
                    labels.append(id);
            }
        }
        entry->fields.insert(QStringLiteral("labels"), LabelList(labels));
    }
    return Success();
}

QJsonObject Star(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    const QList<FakeEntry *> entries = DriveEntries(state, request.userId, Field(request, "ids"));
    if (entries.isEmpty())
        return Failure(kError, kMissing);
    // Any value other than "1", a missing one included, takes the star away. The mark is stored as
    // text, whereas Hide stores its "isp" as a number.
    const bool star = Field(request, "star") == QLatin1String("1");
    for (FakeEntry *entry : entries)
        entry->fields.insert(QStringLiteral("ism"), star ? "1" : "0");
    return Success();
}

// Reply form of the hidden-item requests, which carry a numeric "errNo" beside the text, on
// success as well.
QJsonObject PlainResult(bool state, int errNo, const QString &error)
{
    return {{QStringLiteral("state"), state},
            {QStringLiteral("errNo"), errNo},
            {QStringLiteral("error"), error}};
}

QJsonObject Hide(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return PlainResult(false, 990002, QStringLiteral("用户不匹配"));
    const QList<FakeEntry *> entries = DriveEntries(state, request.userId, Field(request, "fid"));
    if (entries.isEmpty())
        return PlainResult(false, 990009, kMissing);
    const int hidden = Field(request, "hidden") == QLatin1String("1") ? 1 : 0;
    for (FakeEntry *entry : entries)
        entry->fields.insert(QStringLiteral("isp"), hidden);
    return PlainResult(true, 0, QString());
}

// Showing hidden items takes the account's security key; hiding them again does not.
QJsonObject HiddenSwitch(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("user_id")).toLongLong() != request.userId)
        return PlainResult(false, 990002, QStringLiteral("用户不匹配"));
    FakeUserRecord &record = state.Record(request.userId);
    const bool show = request.params.value(QStringLiteral("show")) == QLatin1String("1");
    // An account without a key is refused outright, since its empty key would otherwise equal a
    // missing "safe_pwd".
    if (show
        && (record.securityKey.isEmpty()
            || request.params.value(QStringLiteral("safe_pwd")) != record.securityKey)) {
        return PlainResult(false, 990001, QStringLiteral("安全密钥错误"));
    }
    record.profile.show = show ? QStringLiteral("1") : QStringLiteral("0");
    return PlainResult(true, 0, QString());
}

QJsonObject CheckSecurityKey(FakeState &state, const FakeRequest &request)
{
    const QString key = state.Record(request.userId).securityKey;
    if (key.isEmpty())
        return {{QStringLiteral("code"), 40101001}, {QStringLiteral("message"), "未设置安全密钥"}};
    // The client sends the MD5 of the key as hex digits, not the key. toHex() writes lower-case
    // letters and the comparison is exact, so the same digest in upper case is refused.
    const QByteArray digest = QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Md5);
    if (Field(request, "passwd").toLatin1() != digest.toHex())
        return {{QStringLiteral("code"), 40101002}, {QStringLiteral("message"), "安全密钥错误"}};
    // A fresh random number in hex for each successful check; this handler keeps no copy of it.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    return {{QStringLiteral("code"), 0},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("token"), token}}}};
}

// Checks every id first, so that a refused request deletes nothing.
QJsonObject DeleteIntoBin(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    const QList<qint64> ids = IdList(Field(request, "file_ids"));
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // Exactly 1000 ids still pass; 1001 are refused.
    if (ids.size() > kMaxDeleteCount)
        return Failure(kError, QStringLiteral("删除文件(夹)个数不能超过%1!").arg(kMaxDeleteCount));
    // An id that is already in the bin also fails here, and with it the whole request.
    if (DriveEntries(state, request.userId, Field(request, "file_ids")).isEmpty())
        return Failure(kError, kMissing);
    for (qint64 id : ids)
        MoveToBin(state, id, QDateTime::currentSecsSinceEpoch());
    return Success();
}

int BinIndex(const QList<FakeRecycled> &bin, qint64 id)
{
    for (int i = 0; i < bin.size(); ++i) {
        if (bin[i].entryId == id)
            return i;
    }
    return -1;
}

QJsonObject DeleteForever(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    QList<FakeRecycled> &bin = state.Record(request.userId).recycleBin;
    QList<qint64> ids = IdList(Field(request, "tid"));
    // Naming no id empties the bin. The ids are gathered into a list of their own because the bin
    // shrinks while the last loop runs.
    if (ids.isEmpty()) {
        for (const FakeRecycled &item : bin)
            ids.append(item.entryId);
    }
    // All ids are looked up before the first removal, so one unknown id leaves the bin untouched.
    for (qint64 id : ids) {
        if (BinIndex(bin, id) < 0)
            return Failure(kError, kMissing);
    }
    for (qint64 id : ids) {
        // The position is searched anew for each id, because every removal shifts the items behind
        // it.
        bin.removeAt(BinIndex(bin, id));
        state.RemoveEntry(id);
    }
    return Success();
}

QJsonObject Restore(FakeState &state, qint64 userId, qint64 id)
{
    QList<FakeRecycled> &bin = state.Record(userId).recycleBin;
    const int at = BinIndex(bin, id);
    FakeEntry *entry = state.Entry(id);
    if (at < 0 || !entry)
        return Failure(kError, kMissing);
    // The refusal is tested before takeAt, so a refused entry stays in the bin and can be tried
    // again.
    const QString refusal = entry->fields.value(QStringLiteral("revert_error")).toString();
    if (!refusal.isEmpty())
        return Failure(kError, refusal);
    const qint64 former = bin.takeAt(at).formerParentId;
    // IsFolder also fails for a former folder that lies in the bin itself, in which case the entry
    // goes to the root, id 0.
    entry->parentId = IsFolder(state, userId, former) ? former : 0;
    return {{QStringLiteral("state"), true}, {QStringLiteral("error"), QString()}};
}

QJsonObject Revert(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Mismatch();
    const QList<qint64> ids = IdList(Field(request, "tid"));
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // Space is checked once for the whole request, before any entry leaves the bin.
    if (SpaceUsedUp(state, request.userId))
        return Failure(kError, QStringLiteral("还原失败，网盘空间不足"));
    // Each id gets its own result under its number, so one entry may fail while the others are
    // restored. With ids 5 and 9, where 9 is not in the bin, 5 is restored and "9" holds a
    // failure; the reply as a whole still reports success.
    QJsonObject results;
    for (qint64 id : ids)
        results.insert(QString::number(id), Restore(state, request.userId, id));
    return Success(results);
}
} // namespace

void AddFileOperationRoutes(FakeService &service)
{
    const QList<QPair<QByteArray, Answer>> posts{
        {"/pc/ufile/copy", Copy},
        {"/pc/ufile/move", Move},
        {"/pc/ufile/update", Update},
        {"/pc/folder/update", NewFolder},
        {"/pc/ufile/batch_label", BatchLabel},
        {"/pc/ufile/star", Star},
        {"/pc/ufile/hiddenfiles", Hide},
        {"/pc/rb/delete", DeleteIntoBin},
        {"/pc/rb/secret_del", DeleteForever},
        {"/pc/rb/revert", Revert},
    };
    for (const auto &route : posts)
        service.AddRoute("POST", ApiLabel(), route.first, StateRoute(service, route.second));
    // Registered apart from the table because it is a GET, and its handler reads the query
    // parameters instead of the form.
    service.AddRoute(
        "GET", ApiLabel(), "/pc/ufile/hiddenswitch", StateRoute(service, HiddenSwitch));
    // This one is served under the passport host, and its path must match the client's in full,
    // version number included.
    service.AddRoute("POST",
                     QString::fromLatin1(ServiceHosts::kPassport),
                     "/app/1.0/windows/21.6.0/user/security_key_check",
                     StateRoute(service, CheckSecurityKey));
}
