#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The fixed-size records on the local channels between the main client and the
// viewers. Integers are little-endian; texts are NUL-terminated UTF-8 in fixed
// widths, cut on a character boundary when too long. A field that names a path
// or an address is never cut, since the cut text would name another file or
// page: such a record is not encoded at all (Encode returns an empty array).

// The largest number of entries in one list record.
constexpr int MAX_COM_NUM = 1000;
// Task entries a SubAppInfo holds; every program uses the same number.
constexpr int SUB_APP_TASK_CAPACITY = 99;

enum SubAppCommand : qint32 {
    CMD_DOWNLOAD = 1,
    CMD_REMOVE = 2,
    CMD_ACTIVATE = 3,
    CMD_READ_COMPLETED = 4,
    CMD_USER_ABNORMAL = 5,
    CMD_LOGOUT = 6,
    CMD_UPLOAD_FILES = 7,
    CMD_SELECT_SUBTITLE = 8,
    CMD_PLAY = 9,
    CMD_UPLOAD_TO_FOLDER = 10,
    CMD_DOWNLOAD_URL = 11,
    CMD_OPEN_URL = 12,
};

// Control texts the main client puts where a list names its file or folder.
namespace CompanionControl {
inline constexpr const char *kExit = "EXIT";
inline constexpr const char *kExitAppeal = "EXITAPPEAL";
inline constexpr const char *kUploadSuccess = "UPLOADSUCCESS";
} // namespace CompanionControl

struct PlayerFileInfo
{
    static constexpr int kSize = 672;
    QString name;
    QString fileId;
    QString pickCode;
    QString sha1;
    QString parentId;
};

// Main client to the video and music players.
struct PlayerListInfo
{
    static constexpr int kSize = 676268;
    QString userId;
    QString cookie;
    QString folderId;
    // The file to play, or a control text.
    QString fileId;
    qint32 settingsFlags = 0;
    QString clientVersion;
    // 1: the first chunk of a new list, and a play request for fileId.
    quint8 firstChunk = 0;
    // At most MAX_COM_NUM are written; a decoded count is clamped to 0..MAX_COM_NUM.
    QList<PlayerFileInfo> entries;

    QByteArray Encode() const;
    static bool Decode(const QByteArray &record, PlayerListInfo *out);
    // "EXIT" anywhere in the file field closes the player.
    bool IsExit() const;
    static PlayerListInfo Exit(const QString &userId);
};

struct PhotoFileInfo
{
    static constexpr int kSize = 632;
    QString id;
    // Travels as Base64 of its UTF-8 bytes, cut by whole characters to fit.
    QString name;
    QString sha1;
    QString pickCode;
    qint64 size = 0;
};

// Main client to the photo viewer.
struct PhotoListInfo
{
    static constexpr int kSize = 636848;
    QString userId;
    quint8 vipLevel = 0;
    QString cookie;
    // The listed folder, or a control text.
    QString folderId;
    PhotoFileInfo first;
    qint32 settingsFlags = 0;
    QString clientVersion;
    quint8 firstChunk = 0;
    QList<PhotoFileInfo> entries;

    QByteArray Encode() const;
    static bool Decode(const QByteArray &record, PhotoListInfo *out);
    bool IsExit() const;
    static PhotoListInfo Exit(const QString &userId);
};

// Main client to the document viewer.
struct DocViewerInfo
{
    static constexpr int kSize = 5540;
    // Between the cookie and the report page's data in the cookie field.
    static constexpr const char *kPageDataSeparator = "%$#@!%$#@!";
    QString userId;
    QString cookie;
    // The file, or "EXIT" or "EXITAPPEAL" (compared exactly).
    QString fileId;
    QString pickCode;
    QString fileName;
    // A web address or a local path: never cut.
    QString url;
    qint32 settingsFlags = 0;
    QString clientVersion;

    QByteArray Encode() const;
    static bool Decode(const QByteArray &record, DocViewerInfo *out);
    static DocViewerInfo Exit(const QString &userId);
};

struct SubAppTaskInfo
{
    static constexpr int kSize = 545;
    // A path or a name with its size: never cut.
    QString text;
    QString pickCode;
    bool isFolder = false;
};

// Every viewer to the main client.
struct SubAppInfo
{
    static constexpr int kSize = 2152 + SUB_APP_TASK_CAPACITY * SubAppTaskInfo::kSize + 1;
    QString textA;
    // Ids, a path, an address or the upload parameters: never cut, except the
    // free text of CMD_LOGOUT.
    QString textB;
    // Counts what the command counts; the video player sends 1 without entries.
    qint32 taskCount = 0;
    qint32 command = 0;
    QString senderId;
    QList<SubAppTaskInfo> tasks;

    QByteArray Encode() const;
    // A decoded task count is clamped to 0..SUB_APP_TASK_CAPACITY, and as many tasks are read.
    static bool Decode(const QByteArray &record, SubAppInfo *out);
};
