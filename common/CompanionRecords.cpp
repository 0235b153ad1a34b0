/*
 * Turns each companion record into a block of fixed size and back. Encode and Decode of a record
 * use the same offset constants, so a changed offset or width alters both directions and must
 * reach both programs together. Encode fills a FixedRecord field by field and returns its bytes,
 * or an empty array when a text that must stay whole does not fit; Decode accepts only a block of
 * the exact size. The entry helpers apply one entry layout at a moving base.
 */
#include "CompanionRecords.h"

#include "FixedRecord.h"
#include "Logger.h"

#include <algorithm>

namespace {
// A field: its offset in the record (or entry) and its width in bytes.
struct Field
{
    int offset;
    int width;
};

namespace Player {
// Each offset is the previous offset plus its width: 32 + 4096 = 4128 for the folder id, 4128 + 32
// = 4160 for the file id. The chunk flag takes one byte at 4260, and the count starts at 4264, the
// next multiple of four.
constexpr Field kUserId{0, 32};
constexpr Field kCookie{32, 4096};
constexpr Field kFolderId{4128, 32};
constexpr Field kFileId{4160, 64};
constexpr int kFlags = 4224;
constexpr Field kVersion{4228, 32};
constexpr int kFirstChunk = 4260;
constexpr int kCount = 4264;
constexpr int kEntries = 4268;
namespace Entry {
// Offsets here count from the start of the entry, not of the record; the last field ends at 672.
constexpr Field kName{0, 512};
constexpr Field kFileId{512, 32};
constexpr Field kPickCode{544, 32};
constexpr Field kSha1{576, 64};
constexpr Field kParentId{640, 32};
} // namespace Entry
} // namespace Player

namespace Photo {
constexpr Field kUserId{0, 32};
// A single byte, which is why the cookie starts at the odd offset 33 and the folder id at 4129.
constexpr int kVipLevel = 32;
constexpr Field kCookie{33, 4096};
constexpr Field kFolderId{4129, 39};
// One whole entry sits here ahead of the list. It takes 624 + 8 = 632 bytes, so it ends at 4800,
// where the flags begin.
constexpr int kFirst = 4168;
constexpr int kFlags = 4800;
constexpr Field kVersion{4804, 32};
constexpr int kFirstChunk = 4836;
constexpr int kCount = 4840;
// The count ends at 4844; the entries start at 4848, a multiple of eight, as the 64-bit size
// inside them is at 624, also a multiple of eight.
constexpr int kEntries = 4848;
namespace Entry {
constexpr Field kId{0, 32};
constexpr Field kName{32, 512};
constexpr Field kSha1{544, 50};
constexpr Field kPickCode{594, 30};
// The offset of the file size within the entry, not the entry's length; the list helpers take the
// length from the entry type's own kSize.
constexpr int kSize = 624;
} // namespace Entry
} // namespace Photo

namespace Doc {
constexpr Field kUserId{0, 32};
constexpr Field kCookie{32, 4096};
// The cookie ends at 4128, so the 32 bytes before this field belong to no field of the table.
constexpr Field kFileId{4160, 32};
constexpr Field kPickCode{4192, 32};
constexpr Field kFileName{4224, 256};
constexpr Field kUrl{4480, 1024};
constexpr int kFlags = 5504;
constexpr Field kVersion{5508, 32};
} // namespace Doc

namespace SubApp {
constexpr Field kTextA{0, 32};
constexpr Field kTextB{32, 2048};
constexpr int kTaskCount = 2080;
constexpr int kCommand = 2084;
constexpr Field kSenderId{2088, 64};
// Follows the sender id directly: 2088 + 64 = 2152. Tasks are spaced by SubAppTaskInfo::kSize.
constexpr int kTasks = 2152;
namespace Task {
constexpr Field kText{0, 512};
constexpr Field kPickCode{512, 32};
constexpr int kIsFolder = 544;
} // namespace Task
} // namespace SubApp

void Put(FixedRecord &record, int base, Field field, const QString &text)
{
    // base is 0 for the record's own fields and the entry's start for fields of a list entry.
    record.PutText(base + field.offset, field.width, text);
}

bool PutWhole(FixedRecord &record, int base, Field field, const QString &text, const char *what)
{
    // For texts that would be useless when shortened, such as an address. The limit is in UTF-8
    // bytes: the 1024-byte address field takes 1023, which is 341 Chinese characters of three
    // bytes each.
    if (record.PutWholeText(base + field.offset, field.width, text))
        return true;
    // Logs the field's name and size, not its text.
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "record not sent: %s of %d bytes does not fit %d",
                                 what,
                                 int(text.toUtf8().size()),
                                 field.width - 1);
    return false;
}

QString Get(const FixedRecord &record, int base, Field field)
{
    return record.Text(base + field.offset, field.width);
}

// The entries of a list record: at most MAX_COM_NUM are written, and a read
// count is clamped to 0..MAX_COM_NUM.
template<typename Entry, typename Put>
void PutEntries(FixedRecord &record, int countAt, int base, const QList<Entry> &entries, Put put)
{
    const int count = std::min(int(entries.size()), MAX_COM_NUM);
    // The count written is the limited one, so it matches the entries that follow; entries beyond
    // MAX_COM_NUM are left out.
    record.PutInt32(countAt, count);
    for (int i = 0; i < count; ++i)
        put(record, base + i * Entry::kSize, entries[i]);
}

template<typename Entry, typename Get>
QList<Entry> GetEntries(const FixedRecord &record, int countAt, int base, Get get)
{
    QList<Entry> entries;
    // The count comes from the other program's bytes: -1 gives an empty list, and a huge value
    // stops at MAX_COM_NUM instead of leading reads past the list.
    const int count = std::clamp(record.Int32(countAt), 0, MAX_COM_NUM);
    for (int i = 0; i < count; ++i)
        entries.append(get(record, base + i * Entry::kSize));
    return entries;
}

void PutPlayerEntry(FixedRecord &record, int base, const PlayerFileInfo &entry)
{
    using namespace Player::Entry;
    Put(record, base, kName, entry.name);
    Put(record, base, kFileId, entry.fileId);
    Put(record, base, kPickCode, entry.pickCode);
    Put(record, base, kSha1, entry.sha1);
    Put(record, base, kParentId, entry.parentId);
}

PlayerFileInfo GetPlayerEntry(const FixedRecord &record, int base)
{
    using namespace Player::Entry;
    PlayerFileInfo entry;
    entry.name = Get(record, base, kName);
    entry.fileId = Get(record, base, kFileId);
    entry.pickCode = Get(record, base, kPickCode);
    entry.sha1 = Get(record, base, kSha1);
    entry.parentId = Get(record, base, kParentId);
    return entry;
}

void PutPhotoEntry(FixedRecord &record, int base, const PhotoFileInfo &entry)
{
    using namespace Photo::Entry;
    Put(record, base, kId, entry.id);
    // The name travels as Base64, four characters for three bytes, so the 512-byte field holds at
    // most 384 bytes of encoded name. GetPhotoEntry must read it back the same way.
    record.PutBase64Text(base + kName.offset, kName.width, entry.name);
    Put(record, base, kSha1, entry.sha1);
    Put(record, base, kPickCode, entry.pickCode);
    record.PutInt64(base + kSize, entry.size);
}

PhotoFileInfo GetPhotoEntry(const FixedRecord &record, int base)
{
    using namespace Photo::Entry;
    PhotoFileInfo entry;
    entry.id = Get(record, base, kId);
    entry.name = record.Base64Text(base + kName.offset, kName.width);
    entry.sha1 = Get(record, base, kSha1);
    entry.pickCode = Get(record, base, kPickCode);
    entry.size = record.Int64(base + kSize);
    return entry;
}

bool PutTask(FixedRecord &record, int base, const SubAppTaskInfo &task)
{
    using namespace SubApp::Task;
    // Checked first; a false result makes SubAppInfo::Encode give up the whole record, not just
    // this task.
    if (!PutWhole(record, base, kText, task.text, "task text"))
        return false;
    Put(record, base, kPickCode, task.pickCode);
    record.PutUInt8(base + kIsFolder, task.isFolder ? 1 : 0);
    return true;
}

SubAppTaskInfo GetTask(const FixedRecord &record, int base)
{
    using namespace SubApp::Task;
    SubAppTaskInfo task;
    task.text = Get(record, base, kText);
    task.pickCode = Get(record, base, kPickCode);
    task.isFolder = record.UInt8(base + kIsFolder) != 0;
    return task;
}
} // namespace

QByteArray PlayerListInfo::Encode() const
{
    using namespace Player;
    FixedRecord record(kSize);
    Put(record, 0, kUserId, userId);
    Put(record, 0, kCookie, cookie);
    Put(record, 0, kFolderId, folderId);
    Put(record, 0, kFileId, fileId);
    record.PutInt32(kFlags, settingsFlags);
    Put(record, 0, kVersion, clientVersion);
    record.PutUInt8(kFirstChunk, firstChunk);
    // The helper is passed as a function, so the list code is shared with the photo record while
    // the entry layout stays here.
    PutEntries(record, kCount, kEntries, entries, PutPlayerEntry);
    return record.Bytes();
}

bool PlayerListInfo::Decode(const QByteArray &bytes, PlayerListInfo *out)
{
    using namespace Player;
    // Any other length is refused before a field is read, and out keeps what it held.
    if (bytes.size() != kSize)
        return false;
    const FixedRecord record(bytes);
    out->userId = Get(record, 0, kUserId);
    out->cookie = Get(record, 0, kCookie);
    out->folderId = Get(record, 0, kFolderId);
    out->fileId = Get(record, 0, kFileId);
    out->settingsFlags = record.Int32(kFlags);
    out->clientVersion = Get(record, 0, kVersion);
    out->firstChunk = record.UInt8(kFirstChunk);
    // The entry type has to be named, as it appears only in the helper's return type and cannot be
    // deduced.
    out->entries = GetEntries<PlayerFileInfo>(record, kCount, kEntries, GetPlayerEntry);
    return true;
}

bool PlayerListInfo::IsExit() const
{
    // The exit order travels in the file id, so no separate command field is needed; Exit below
    // writes the same marker.
    return fileId.contains(QLatin1String(CompanionControl::kExit));
}

PlayerListInfo PlayerListInfo::Exit(const QString &userId)
{
    PlayerListInfo record;
    record.userId = userId;
    record.fileId = QLatin1String(CompanionControl::kExit);
    return record;
}

QByteArray PhotoListInfo::Encode() const
{
    using namespace Photo;
    FixedRecord record(kSize);
    Put(record, 0, kUserId, userId);
    record.PutUInt8(kVipLevel, vipLevel);
    Put(record, 0, kCookie, cookie);
    Put(record, 0, kFolderId, folderId);
    // Uses the same layout as the list entries, at a fixed base, so PutPhotoEntry serves both.
    PutPhotoEntry(record, kFirst, first);
    record.PutInt32(kFlags, settingsFlags);
    Put(record, 0, kVersion, clientVersion);
    record.PutUInt8(kFirstChunk, firstChunk);
    PutEntries(record, kCount, kEntries, entries, PutPhotoEntry);
    return record.Bytes();
}

bool PhotoListInfo::Decode(const QByteArray &bytes, PhotoListInfo *out)
{
    using namespace Photo;
    if (bytes.size() != kSize)
        return false;
    const FixedRecord record(bytes);
    out->userId = Get(record, 0, kUserId);
    out->vipLevel = record.UInt8(kVipLevel);
    out->cookie = Get(record, 0, kCookie);
    out->folderId = Get(record, 0, kFolderId);
    out->first = GetPhotoEntry(record, kFirst);
    out->settingsFlags = record.Int32(kFlags);
    out->clientVersion = Get(record, 0, kVersion);
    out->firstChunk = record.UInt8(kFirstChunk);
    out->entries = GetEntries<PhotoFileInfo>(record, kCount, kEntries, GetPhotoEntry);
    return true;
}

bool PhotoListInfo::IsExit() const
{
    // The photo record carries the exit marker in its folder id, unlike the player and document
    // records, which use the file id.
    return folderId.contains(QLatin1String(CompanionControl::kExit));
}

PhotoListInfo PhotoListInfo::Exit(const QString &userId)
{
    PhotoListInfo record;
    record.userId = userId;
    record.folderId = QLatin1String(CompanionControl::kExit);
    return record;
}

QByteArray DocViewerInfo::Encode() const
{
    using namespace Doc;
    FixedRecord record(kSize);
    // The address goes first, so one that is too long ends the call before the other fields are
    // written. The empty result has the wrong size for Decode, so callers must check for it.
    if (!PutWhole(record, 0, kUrl, url, "document address"))
        return {};
    Put(record, 0, kUserId, userId);
    Put(record, 0, kCookie, cookie);
    Put(record, 0, kFileId, fileId);
    Put(record, 0, kPickCode, pickCode);
    // Base64 like the photo names; here the 256-byte field holds at most 192 bytes of encoded
    // name.
    record.PutBase64Text(kFileName.offset, kFileName.width, fileName);
    record.PutInt32(kFlags, settingsFlags);
    Put(record, 0, kVersion, clientVersion);
    return record.Bytes();
}

bool DocViewerInfo::Decode(const QByteArray &bytes, DocViewerInfo *out)
{
    using namespace Doc;
    if (bytes.size() != kSize)
        return false;
    const FixedRecord record(bytes);
    out->userId = Get(record, 0, kUserId);
    out->cookie = Get(record, 0, kCookie);
    out->fileId = Get(record, 0, kFileId);
    out->pickCode = Get(record, 0, kPickCode);
    out->fileName = record.Base64Text(kFileName.offset, kFileName.width);
    out->url = Get(record, 0, kUrl);
    out->settingsFlags = record.Int32(kFlags);
    out->clientVersion = Get(record, 0, kVersion);
    return true;
}

DocViewerInfo DocViewerInfo::Exit(const QString &userId)
{
    DocViewerInfo record;
    record.userId = userId;
    // The other fields keep their defaults; the user id says whose session the order belongs to.
    record.fileId = QLatin1String(CompanionControl::kExit);
    return record;
}

QByteArray SubAppInfo::Encode() const
{
    using namespace SubApp;
    FixedRecord record(kSize);
    // Only the logout message is free text; every other text B names files,
    // a path, an address or folder parameters.
    if (command == CMD_LOGOUT)
        Put(record, 0, kTextB, textB);
    else if (!PutWhole(record, 0, kTextB, textB, "text B"))
        return {};
    // Tasks beyond SUB_APP_TASK_CAPACITY are left out without an error, while a task text that
    // does not fit stops the record.
    const int count = std::min(int(tasks.size()), SUB_APP_TASK_CAPACITY);
    for (int i = 0; i < count; ++i) {
        if (!PutTask(record, kTasks + i * SubAppTaskInfo::kSize, tasks[i]))
            return {};
    }
    Put(record, 0, kTextA, textA);
    // Taken from taskCount, not from the length of tasks. Decode reads as many tasks as this
    // number says, so whoever fills the record must keep the two in step.
    record.PutInt32(kTaskCount, std::clamp(taskCount, 0, SUB_APP_TASK_CAPACITY));
    record.PutInt32(kCommand, command);
    Put(record, 0, kSenderId, senderId);
    return record.Bytes();
}

bool SubAppInfo::Decode(const QByteArray &bytes, SubAppInfo *out)
{
    using namespace SubApp;
    if (bytes.size() != kSize)
        return false;
    const FixedRecord record(bytes);
    out->textA = Get(record, 0, kTextA);
    out->textB = Get(record, 0, kTextB);
    // Limited again on reading, because it bounds the loop below and comes from outside.
    out->taskCount = std::clamp(record.Int32(kTaskCount), 0, SUB_APP_TASK_CAPACITY);
    out->command = record.Int32(kCommand);
    out->senderId = Get(record, 0, kSenderId);
    // The loop appends, so a record object used again would otherwise keep the tasks of the
    // previous message.
    out->tasks.clear();
    for (int i = 0; i < out->taskCount; ++i)
        out->tasks.append(GetTask(record, kTasks + i * SubAppTaskInfo::kSize));
    return true;
}
