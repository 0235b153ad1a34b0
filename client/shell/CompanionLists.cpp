/*
 * Turns the children of a folder into encoded list records for the media viewers, one bounded
 * chunk per call, and packs one document's details into a single record. A list call checks its
 * ids and position, fills the shared header fields, lets a common scan pick the matching children,
 * and then either encodes the record or ends the list. Nothing is kept between calls: the caller
 * holds the position and passes the same variable again for the next chunk. The login fields come
 * in as a snapshot, so these builders read no global state except the logger.
 */
#include "CompanionLists.h"

#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "common/Logger.h"

#include <functional>

// The log lines keep the names readers know from Requester, where the chunks
// were cut before they moved here.
namespace {
// The two ids are not interchangeable: the folder being listed decides which one goes out, so both
// list builders get their entry ids from here.
QString ListedId(const CNode *child, const QString &folderId)
{
    return folderId == QLatin1String(CompanionLists::kReceivedShares) ? child->GetRealFileId()
                                                                      : child->GetId();
}

// A child that is not a CFileNode makes the cast null and gets an empty hash instead of being
// dropped from the list.
QString Sha1Of(const CNode *child)
{
    const auto *file = dynamic_cast<const CFileNode *>(child);
    return file ? file->GetSha1() : QString();
}

// Visits the children from *nextIndex on that count, up to MAX_COM_NUM of
// them, and moves *nextIndex past the last one examined (-1 at the end).
int ScanChildren(const CDirNode &folder,
                 int *nextIndex,
                 const std::function<bool(const CNode *)> &counts,
                 const std::function<void(const CNode *)> &take)
{
    const QList<CNode *> &children = folder.GetChildren();
    int taken = 0;
    int index = qMax(0, *nextIndex);
    // With a limit of 2 and the children video, text, video, video, a scan for videos from 0 takes
    // children 0 and 2 and stops at 3. The next call takes child 3, reaches the size 4 and leaves
    // -1. Skipped children do not count towards the limit, so a chunk may examine far more
    // children than it takes.
    for (; index < children.size() && taken < MAX_COM_NUM; ++index) {
        if (!counts(children[index]))
            continue;
        take(children[index]);
        ++taken;
    }
    *nextIndex = index < children.size() ? index : -1;
    return taken;
}
// A chunk that took nothing ends the list: no record goes out.
template<class Record>
QByteArray
EndChunk(const char *list, int found, const CDirNode &folder, int *nextIndex, const Record &record)
{
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "Requester::%s filecnt is %d, child total is %d childno:%d",
                                 list,
                                 found,
                                 int(folder.GetChildren().size()),
                                 *nextIndex);
    // This happens when the children left after a full chunk are all of another kind. The position
    // was still valid then, and only this further scan shows that the list is over.
    if (found == 0) {
        *nextIndex = -1;
        return QByteArray();
    }
    return record.Encode();
}

// The fields every list chunk starts with, player's and photo viewer's alike.
template<typename Record>
void StartChunk(Record *record, const CompanionLogin &login, const QString &folderId, int nextIndex)
{
    record->userId = login.userId;
    record->cookie = login.cookie;
    record->folderId = folderId;
    record->settingsFlags = login.settingsFlags;
    record->clientVersion = login.clientVersion;
    // The position must be the one from before the scan, so this runs before ScanChildren moves
    // it. Only a chunk that begins at child 0 is marked as first.
    record->firstChunk = nextIndex == 0 ? 1 : 0;
}
} // namespace

// Reads the stores anew on each call, so a later chunk of the same list carries the login and
// flags of its own moment.
CompanionLogin CompanionLogin::Current()
{
    DataCenter *data = DataCenter::GetInstance();
    LoginInfo login;
    data->GetLoginInfo(&login);
    UserInfo user;
    data->GetUserInfo(&user);
    CompanionLogin out;
    out.userId = login.userId;
    out.cookie = login.cookies.value(QStringLiteral("cookie"));
    out.settingsFlags = SettingManager::GetInstance()->GetFlags();
    out.clientVersion = GetAppVersion();
    // The level is worked out from the VIP mark together with its expiry, then narrowed to the one
    // byte the record holds.
    out.vipLevel = quint8(GetVipLevel(user.vipMark, user.vipExpire));
    return out;
}

QByteArray CompanionLists::PlayerChunk(bool isPlayer,
                                       const CDirNode &folder,
                                       const QString &folderId,
                                       const QString &firstFileId,
                                       int *nextIndex,
                                       const CompanionLogin &login)
{
    // A position of -1 means the list has ended, so asking again after the last chunk yields
    // nothing and leaves the position alone.
    if (folderId.isEmpty() || firstFileId.isEmpty() || *nextIndex < 0)
        return QByteArray();
    PlayerListInfo record;
    StartChunk(&record, login, folderId, *nextIndex);
    record.fileId = firstFileId;
    const int found = ScanChildren(
        folder,
        nextIndex,
        [isPlayer](const CNode *child) {
            // A child of type 0 is left out whatever its other checks say. The flag then picks
            // videos or audio files, never both in one list.
            return child->GetType() != 0 && (isPlayer ? child->IsVideo() : child->IsAudio());
        },
        [&](const CNode *child) {
            // The values are matched to the entry's fields by position. Here the name comes before
            // the id, while the photo entries below start with the id, so the two lists cannot
            // share this code.
            record.entries.append({child->GetName(),
                                   ListedId(child, folderId),
                                   child->GetPickCode(),
                                   Sha1Of(child),
                                   child->GetParentId()});
        });
    return EndChunk("GetPlayerList", found, folder, nextIndex, record);
}

QByteArray CompanionLists::PhotoChunk(const CDirNode &folder,
                                      const QString &folderId,
                                      const PhotoFileInfo &first,
                                      int *nextIndex,
                                      const CompanionLogin &login)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "Requester::GetPhotoList childno is %d", *nextIndex);
    if (folderId.isEmpty() || first.id.isEmpty() || *nextIndex < 0)
        return QByteArray();
    PhotoListInfo record;
    StartChunk(&record, login, folderId, *nextIndex);
    // Among the records built here, only the photo list carries the VIP level.
    record.vipLevel = login.vipLevel;
    // The first picture's details are copied as given and not looked up among the children, so
    // later chunks may leave all but its id empty.
    record.first = first;
    const int found = ScanChildren(
        folder,
        nextIndex,
        [](const CNode *child) { return child->IsPicture(); },
        [&](const CNode *child) {
            record.entries.append({ListedId(child, folderId),
                                   child->GetName(),
                                   Sha1Of(child),
                                   child->GetPickCode(),
                                   child->GetSize()});
        });
    if (found == MAX_COM_NUM)
        Logger::GetInstance()->Write(LOG_DEBUG, "Requester::GetPhotoList filecnt is MAX_COM_NUM");
    return EndChunk("GetPhotoList", found, folder, nextIndex, record);
}

// Fills the login fields itself instead of using StartChunk, as this record has no folder and no
// chunk position.
QByteArray CompanionLists::DocRecord(const QString &fileId,
                                     const QString &name,
                                     const QString &pickCode,
                                     const QString &url,
                                     const QString &extra,
                                     const CompanionLogin &login)
{
    DocViewerInfo record;
    record.userId = login.userId;
    record.cookie = login.cookie;
    // The separator is added only together with extra data, so a plain cookie stays unchanged.
    // Cookie A with extra B becomes A, the separator, then B.
    if (!extra.isEmpty())
        record.cookie += QLatin1String(DocViewerInfo::kPageDataSeparator) + extra;
    record.fileId = fileId;
    record.pickCode = pickCode;
    record.fileName = name;
    record.url = url;
    record.settingsFlags = login.settingsFlags;
    record.clientVersion = login.clientVersion;
    return record.Encode();
}
