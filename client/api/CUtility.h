#pragma once

#include "client/records/RecordUtility.h"
#include "client/records/UploadedPartInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Static helpers of the transfer engine that the browser and the views share;
// none keeps state. It sits on the API because the free cloud space is asked of
// the account service, and it stands below the browser, which formats sizes and
// filters uploads with it. What the records and stores beneath the API need is
// in the base.
class CUtility : public RecordUtility
{
public:
    // "1小时2分5秒", or "01:02:05" in clock style; hours only when there are any.
    static QString FormatTime(int seconds, bool clockStyle);
    // The user text of an error code; flag picks the local-disk (0) or cloud
    // text of 0x8001. Empty for codes without a text and for combined bits.
    static QString GetErrorText(int code, int flag);

    // For downloads (direction 0) makes a cloud name usable as one part of a
    // local path: separators, control characters and the characters Windows
    // forbids become "_", and a name of only dots and blanks ("..", "   ")
    // becomes that many "_", so that no name can climb out of its folder or
    // name the folder itself. Upload names are left as they are.
    static void ValidFileName(int direction, QString *name);
    // Whether path lies strictly below folder once "." and ".." are resolved.
    static bool IsPathInside(const QString &folder, const QString &path);
    // For downloads inserts "_(1)" before the extension, again and again (at
    // most 50 times), while the name is in use in the folder.
    static void MakeUniqueName(int direction, QString folder, QString *name);
    // A file of that name in the folder, or a download task of the same folder and name.
    static bool IsNameInUse(QString folder, QString name);

    // The text after the last "."; empty without one.
    static QString GetFileSuffix(QString name);
    // Asks the account service and keeps the reply as the account record; -1
    // when the reply gives no remaining space.
    static qint64 GetCloudFreeSpace();
    // The index of the part with that number, -1 when there is none.
    static int FindUploadedPart(QList<UploadedPartInfo> parts, int partNumber);
    // The text between the first <tag> and the first </tag> after it.
    static QByteArray GetXmlValue(QByteArray xml, QByteArray tag);
    static bool IsDirWritable(QString path);
    // The administrator-rights dialog asks it for a text it no longer shows.
    static QString FormatString(QString, QString) { return QString(); }
    // Whether the user's upload filter leaves the file out: an entry starting
    // with "." matches name endings, any other the whole name, case-sensitively.
    static bool IsUploadFiltered(QString fileName);

    // Sizes of the volume that holds path (the download folder when empty),
    // free being what this user may still write; all 0 when the query fails.
    static void GetDiskFreeSpace(qint64 *total, qint64 *free, qint64 *used, QString path);
    static qint64 GetAvailableSpace(QString path);
    // Whether path lies on a share reached over the network.
    static bool IsNetworkPath(QString path);
    // The name under which the disk samples keep the disk holding path, for
    // DataCenter::GetDiskBusyCount; empty (every disk) when it is unknown.
    static QString GetDriveText(QString path);

    // Wait for stopped transfer manager threads (ids "<task>_<direction>")
    // to end, asking them again on every pass. Threads are never killed: a
    // thread ended under a store mutex or in a database write would leave
    // the store locked or broken. The first two give up after 100 passes.
    static void WaitAllTransferQuit(QStringList threadIds);
    static void WaitTransferQuit(QString threadId);
    // A new manager's wait for an earlier one of its id, until it is gone or
    // stopRequested says the new one is to quit itself.
    static void WaitSameTransferQuit(QString threadId, std::function<bool()> stopRequested);
    // The pause between passes; 0 restores 100 ms.
    static void SetWaitPassMsForTest(int ms);

    // Open and release the readers of the disk and modified-memory samples;
    // while closed those two probes do nothing.
    static void InitWmi();
    static void UninitWmi();
    // Each logs its sample and stores it in DataCenter (the CPU use is only logged).
    static void ProbeMemory();
    static void ProbeModifiedMemory();
    static void ProbeDiskActivity();
    static void ProbeCpuUsage();
    static bool IsInVirtualMachine();
};
