/*
 * Holds shared player state behind one process-wide object. Login and abnormal-state calls pass
 * straight to member objects, while the simple fields are copied in or out under m_stateMutex, or
 * m_audioMutex for the two audio delays. Audio tracks and the definition take no lock of their
 * own, so they stay on the GUI thread. Values that belong together, such as play state and
 * message, change in one locked step. The file-change signal and the log switch run after the lock
 * is released.
 */
#include "DataCenter.h"

#include "SettingManager.h"
#include "common/CompanionLog.h"

#include <QMutexLocker>
#include <QSysInfo>

#include <algorithm>

namespace player {

namespace {
constexpr int kTestEnvironmentBit = 0x1;
constexpr int kHttpsBit = 0x2;
constexpr int kLoggingBit = 0x8;
constexpr int kDefaultVolume = 50;
} // namespace

// The object is never deleted, so it stays valid for threads that are still running while the
// process exits.
DataCenter *DataCenter::GetInstance()
{
    static DataCenter *instance = new DataCenter;
    return instance;
}

DataCenter::DataCenter() = default;

DataCenter::~DataCenter()
{
    // SetCurrentNode stores a copy that belongs to this object, so it is freed here; deleting null
    // does nothing.
    delete m_historyNode;
}

void DataCenter::SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId)
{
    m_login.SetLoginInfo(cookies, userId);
}

void DataCenter::GetLoginInfo(QMap<QString, QString> *cookies, QString *userId)
{
    m_login.GetLoginInfo(cookies, userId);
}

void DataCenter::SetLogout(bool logout, const QString &text)
{
    m_login.SetLogout(logout, text);
}

void DataCenter::GetLogout(bool *logout, QString *text)
{
    m_login.GetLogout(logout, text);
}

void DataCenter::SetUserAbnormal(bool abnormal, const QString &text)
{
    m_abnormal.SetUserAbnormal(abnormal, text);
}

void DataCenter::GetUserAbnormal(bool *abnormal, QString *text)
{
    m_abnormal.GetUserAbnormal(abnormal, text);
}

// Flags 0xA (binary 1010) turn HTTPS and logging on and the test environment off; a bit left at 0
// switches its setting off rather than leaving it alone.
void DataCenter::SetSettingsFlags(int flags)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_testEnvironment = (flags & kTestEnvironmentBit) != 0;
        m_https = (flags & kHttpsBit) != 0;
    }
    const bool logging = (flags & kLoggingBit) != 0;
    SettingManager::GetInstance()->SetLogLevel(logging ? 1 : 0);
    // A changed level starts a new log file or ends logging.
    CompanionLog::SetPlayerLogSwitch(logging);
}

bool DataCenter::IsTestEnvironment()
{
    QMutexLocker lock(&m_stateMutex);
    return m_testEnvironment;
}

bool DataCenter::IsHttps()
{
    QMutexLocker lock(&m_stateMutex);
    return m_https;
}

void DataCenter::SetClientVersion(const QString &version)
{
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // with a digit inside the version is not taken for another place.
    const QString agent
        = QStringLiteral("Mozilla/5.0; %1; VynDesktop/%2")
              .arg(QStringLiteral("Windows NT/") + QSysInfo::kernelVersion(), version);
    QMutexLocker lock(&m_stateMutex);
    m_clientVersion = version;
    m_userAgent = agent;
}

QString DataCenter::GetClientVersion()
{
    QMutexLocker lock(&m_stateMutex);
    return m_clientVersion;
}

QString DataCenter::GetUserAgent()
{
    QMutexLocker lock(&m_stateMutex);
    return m_userAgent;
}

void DataCenter::SetFolderId(const QString &folderId)
{
    QMutexLocker lock(&m_stateMutex);
    m_folderId = folderId;
}

QString DataCenter::GetFolderId()
{
    QMutexLocker lock(&m_stateMutex);
    return m_folderId;
}

void DataCenter::SetCurrentFileId(const QString &fileId)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_currentFileId = fileId;
    }
    // Emitted after the lock is released, since a directly connected slot may call
    // GetCurrentFileId and this mutex is not recursive. The signal goes out even when the id is
    // unchanged.
    emit currentFileChanged(fileId);
}

QString DataCenter::GetCurrentFileId()
{
    QMutexLocker lock(&m_stateMutex);
    return m_currentFileId;
}

void DataCenter::SetTitle(const QString &title)
{
    QMutexLocker lock(&m_stateMutex);
    m_title = title;
}

QString DataCenter::GetTitle()
{
    QMutexLocker lock(&m_stateMutex);
    return m_title;
}

void DataCenter::SetPlayState(int state, const QString &message)
{
    QMutexLocker lock(&m_stateMutex);
    m_playState = state;
    m_playMessage = message;
}

int DataCenter::GetPlayState(QString *message)
{
    QMutexLocker lock(&m_stateMutex);
    if (message)
        *message = m_playMessage;
    return m_playState;
}

void DataCenter::SetBufferTime(qint64 ms)
{
    QMutexLocker lock(&m_stateMutex);
    m_bufferTime = ms;
}

qint64 DataCenter::GetBufferTime()
{
    QMutexLocker lock(&m_stateMutex);
    return m_bufferTime;
}

// From volume 80, SetVolume(0) stores 80 as the last volume; a following SetVolume(70) then stores
// 50, because the volume it replaces is 0.
void DataCenter::SetVolume(int volume)
{
    QMutexLocker lock(&m_stateMutex);
    // Unmuting goes back to the last audible volume, never to silence.
    m_lastVolume = m_volume == 0 ? kDefaultVolume : m_volume;
    m_volume = std::clamp(volume, 0, 100);
}

int DataCenter::GetVolume()
{
    QMutexLocker lock(&m_stateMutex);
    return m_volume;
}

int DataCenter::GetLastVolume()
{
    QMutexLocker lock(&m_stateMutex);
    return m_lastVolume;
}

void DataCenter::SetSpeed(float speed)
{
    QMutexLocker lock(&m_stateMutex);
    m_speed = std::clamp(speed, 0.5f, 4.0f);
}

float DataCenter::GetSpeed()
{
    QMutexLocker lock(&m_stateMutex);
    return m_speed;
}

void DataCenter::SetAudioSync(int ms)
{
    QMutexLocker lock(&m_audioMutex);
    m_audioSync = ms;
}

int DataCenter::GetAudioSync()
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioSync;
}

void DataCenter::SetAudioOffset(int ms)
{
    QMutexLocker lock(&m_audioMutex);
    m_audioOffset = ms;
}

int DataCenter::GetAudioOffset()
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioOffset;
}

void DataCenter::SetAudioTrack(int track)
{
    const QString fileId = GetCurrentFileId();
    // Without a current file there is no key to store under, so the choice is dropped.
    if (!fileId.isEmpty())
        m_audioTracks.insert(fileId, track);
}

int DataCenter::GetAudioTrack()
{
    const QString fileId = GetCurrentFileId();
    return fileId.isEmpty() ? -1 : m_audioTracks.value(fileId, -1);
}

void DataCenter::SetDefinition(int definition)
{
    m_definition = definition;
}

int DataCenter::GetDefinition()
{
    return m_definition;
}

} // namespace player
