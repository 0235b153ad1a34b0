/*
 * Keeps the client's settings behind typed getters and setters over one QSettings object. Stored
 * values go through Read, Write or GetValue, which take m_settingsMutex and open the file on first
 * use with OpenSettings. Speeds, task counts and notify flags are read again at each get; the
 * other flags, the last download path and the upload filter are loaded together once by
 * EnsureLoaded; login data, the selected cid and the download path are read while their member is
 * still empty or zero. m_mutex covers speeds and task counts and is taken before m_settingsMutex.
 * Observers hear of a change after it is stored.
 */
#include "SettingManager.h"

#include "DataCenter.h"
#include "SettingManagerObserver.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"
#include "common/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {
constexpr qint64 kMaxDownloadSpeed = 26214400;
constexpr qint64 kMinDownloadSpeed = 1024;
constexpr int kDefaultTasks = 5;
const char kLogSwitchKey[] = "XXX_YYY";

QString WithSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Gives 0 or a speed within the two limits: 500 becomes 0, 1024 stays, 30000000 becomes 26214400.
// A missing setting reads as 0 and stays 0.
qint64 ClampDownloadSpeed(qint64 speed)
{
    if (speed < 0)
        return 0;
    if (speed > kMaxDownloadSpeed)
        return kMaxDownloadSpeed;
    if (speed < kMinDownloadSpeed)
        return 0;
    return speed;
}

// An out-of-range count falls back to the default instead of the nearest limit: 0 and 9 both give
// 5, while 3 stays 3. A missing setting reads as 0 and so gives 5.
int ClampTasks(int count)
{
    return (count < 1 || count > kDefaultTasks) ? kDefaultTasks : count;
}
} // namespace

// The instance is made on the first call and not deleted, so it can still be used while other
// static objects are destroyed at exit.
SettingManager *SettingManager::GetInstance()
{
    static SettingManager *instance = new SettingManager;
    return instance;
}

SettingManager::SettingManager() = default;

SettingManager::~SettingManager()
{
    delete m_settings;
}

// An observer added twice is still told once. The list does not own its observers, so each must be
// removed before it is destroyed. Neither mutex guards the list: add, remove and notify from one
// thread.
void SettingManager::AddObserver(SettingManagerObserver *observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SettingManager::RemoveObserver(SettingManagerObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void SettingManager::NotifyObservers(QString key)
{
    // A copy, so that an observer may unregister itself while being told.
    const auto observers = m_observers;
    for (SettingManagerObserver *observer : observers)
        observer->OnSettingChanged(key);
}

// A value out of range is ignored and the earlier one stays: 3 after 1 leaves 1. Within this class
// only 1 makes a difference, in GetFlags and GetAccountFilePath.
void SettingManager::SetEnvironment(int environment)
{
    if (environment >= 0 && environment <= 2)
        m_environment = environment;
}

void SettingManager::SetLogLevel(int level)
{
    if (level >= 0 && level <= 5)
        m_logLevel = level;
}

// Packs the run-time switches into bits. The defaults (environment 0, HTTPS and encoding on, log
// level 0) give 2 + 4 = 6; environment 1 with log level 3 gives 15.
int SettingManager::GetFlags() const
{
    int flags = 0;
    if (m_environment == 1)
        flags |= 1;
    if (m_useHttps)
        flags |= 2;
    if (m_encodeRequests)
        flags |= 4;
    if (m_logLevel > 0)
        flags |= 8;
    return flags;
}

// The path is worked out once, but the folder is made at every call, so one deleted while the
// program runs comes back. The path ends in a slash, and callers append file names directly.
QString SettingManager::GetUserDataPath()
{
    if (m_userDataPath.isEmpty()) {
        m_userDataPath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                         + QStringLiteral("/User Data/");
    }
    // Settings and saved accounts hold sign-in secrets.
    PrivateFile::MakeFolder(m_userDataPath);
    return m_userDataPath;
}

// Follows the account DataCenter holds at the moment of the call, so the result is not kept in a
// member. No slash is added after the user id; GetThumbPath begins its own part with one.
QString SettingManager::GetUserPath()
{
    LoginInfo info;
    DataCenter::GetInstance()->GetLoginInfo(&info);
    const QString path = WithSlash(GetUserDataPath()) + info.userId;
    PrivateFile::MakeFolder(path);
    return path;
}

QString SettingManager::GetThumbPath()
{
    return GetUserPath() + QStringLiteral("/thumb_small/");
}

QString SettingManager::GetThumbFile(const QString &id)
{
    // The pattern must cover the whole id. Unanchored, "../a" would pass because its last letter
    // matches. An empty id fails too, as at least one character is needed.
    static const QRegularExpression safeId(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    if (!safeId.match(id).hasMatch())
        return QString();
    return GetThumbPath() + id;
}

// Environment 1 keeps its accounts in a file of its own; 0 and 2 share the other.
QString SettingManager::GetAccountFilePath()
{
    return GetUserDataPath()
           + (m_environment == 1 ? QStringLiteral("user_rc") : QStringLiteral("user"));
}

QString SettingManager::GetLogPath()
{
    if (m_logPath.isEmpty()) {
        m_logPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    + QStringLiteral("/Vynlog/");
        PrivateFile::MakeFolder(m_logPath);
    }
    return m_logPath;
}

QString SettingManager::GetAppPath()
{
    // Qt knows this folder only once the application object exists. An earlier call gets an empty
    // path, which is not taken as cached, so the next call asks again.
    if (m_appPath.isEmpty())
        m_appPath = QCoreApplication::applicationDirPath();
    return m_appPath;
}

QString SettingManager::GetDefaultDownloadPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                         + QStringLiteral("/Vyndownload/");
    QDir().mkpath(path);
    return path;
}

QString SettingManager::GetDownloadPath(bool preferLast)
{
    // The order matters: GetUseLastDownloadPath loads the settings, which fills m_lastDownloadPath
    // before it is tested. An empty path must stop here, since WithSlash would make it "/", a
    // folder that exists.
    if (preferLast && GetUseLastDownloadPath() && !m_lastDownloadPath.isEmpty()) {
        const QString last = WithSlash(m_lastDownloadPath);
        if (QDir(last).exists())
            return last;
    }
    if (m_downloadPath.isEmpty())
        m_downloadPath = Read(QStringLiteral("download_path")).toString();
    // The empty test is needed because QDir takes an empty path as the current folder, which
    // exists. Falling back changes only the member; the stored "download_path" stays as it was.
    if (m_downloadPath.isEmpty() || !QDir(m_downloadPath).exists())
        m_downloadPath = GetDefaultDownloadPath();
    return WithSlash(m_downloadPath);
}

QString SettingManager::GetSettingsFilePath()
{
    return GetUserDataPath() + QStringLiteral("setting");
}

// The caller holds m_settingsMutex, which also keeps two threads from each making a QSettings.
QSettings *SettingManager::OpenSettings()
{
    if (!m_settings) {
        const QString path = GetSettingsFilePath();
        PrivateFile::Restrict(path);
        m_settings = new QSettings(path, QSettings::IniFormat);
        // Worker threads read and write it too, under m_settingsMutex. Its own
        // deferred save would run on the thread that made it, outside that
        // lock, so it has no thread; Write saves at once.
        m_settings->moveToThread(nullptr);
    }
    return m_settings;
}

// Takes the mutex itself, and QMutex is not recursive, so a caller must not hold m_settingsMutex
// already. A missing key gives an invalid QVariant, which the typed getters turn into their
// defaults.
QVariant SettingManager::Read(const QString &key)
{
    QMutexLocker lock(&m_settingsMutex);
    return OpenSettings()->value(key);
}

void SettingManager::Write(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_settingsMutex);
    QSettings *settings = OpenSettings();
    settings->setValue(key, value);
    settings->sync();
    // Restricted again after the save, since the sync may just have created the file or put a new
    // one in its place.
    PrivateFile::Restrict(settings->fileName());
    // A lost write would lose the saved sign-in or password without a word.
    // QSettings keeps its first error, so one line tells it; never the value.
    const QSettings::Status status = settings->status();
    if (status == QSettings::NoError || m_writeFailureLogged)
        return;
    m_writeFailureLogged = true;
    // Logging happens outside the mutex: it does no settings work, and a logger that read a
    // setting under the lock would deadlock.
    lock.unlock();
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "settings write failed: key %s, %s",
                                 key.toUtf8().constData(),
                                 status == QSettings::AccessError ? "the file cannot be written"
                                                                  : "the file did not parse");
}

qint64 SettingManager::GetDownloadSpeed()
{
    // m_mutex is held across Read, which takes m_settingsMutex. Code that holds m_settingsMutex
    // must therefore not take m_mutex, or two threads could block each other.
    QMutexLocker lock(&m_mutex);
    m_downloadSpeed = ClampDownloadSpeed(Read(QStringLiteral("download_speed")).toLongLong());
    return m_downloadSpeed;
}

void SettingManager::SetDownloadSpeed(qint64 bytesPerSecond)
{
    QMutexLocker lock(&m_mutex);
    // Clamped before storing, so the file gets the value in effect: setting 500 stores 0.
    m_downloadSpeed = ClampDownloadSpeed(bytesPerSecond);
    Write(QStringLiteral("download_speed"), m_downloadSpeed);
}

// Returns the stored number as it is, without the limits used for downloads; a missing key gives
// 0.
qint64 SettingManager::GetUploadSpeed()
{
    QMutexLocker lock(&m_mutex);
    m_uploadSpeed = Read(QStringLiteral("upload_speed")).toLongLong();
    return m_uploadSpeed;
}

int SettingManager::GetDownloadTasks()
{
    QMutexLocker lock(&m_mutex);
    m_downloadTasks = ClampTasks(Read(QStringLiteral("download_tasks")).toInt());
    return m_downloadTasks;
}

void SettingManager::SetDownloadTasks(int count)
{
    QMutexLocker lock(&m_mutex);
    m_downloadTasks = ClampTasks(count);
    Write(QStringLiteral("download_tasks"), m_downloadTasks);
}

int SettingManager::GetUploadTasks()
{
    QMutexLocker lock(&m_mutex);
    m_uploadTasks = ClampTasks(Read(QStringLiteral("upload_tasks")).toInt());
    return m_uploadTasks;
}

void SettingManager::SetUploadTasks(int count)
{
    QMutexLocker lock(&m_mutex);
    m_uploadTasks = ClampTasks(count);
    Write(QStringLiteral("upload_tasks"), m_uploadTasks);
}

// A missing or empty value counts as on. Otherwise only the exact text "1" does, so "0" and "true"
// both read as off.
bool SettingManager::ReadNotifyFlag(const char *key)
{
    const QString text = Read(QLatin1String(key)).toString();
    return text.isEmpty() || text == QLatin1String("1");
}

// Compares with the file, not with the cached flag, which may be older. As a missing key reads as
// on, turning it on then writes nothing, while turning it off stores "0".
void SettingManager::WriteNotifyFlag(const char *key, bool *cached, bool on)
{
    *cached = ReadNotifyFlag(key);
    if (*cached == on)
        return;
    *cached = on;
    Write(QLatin1String(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingManager::GetNotifyDownload()
{
    // An assignment, not a comparison: the member is refreshed and its new value returned.
    return m_notifyDownload = ReadNotifyFlag("notify_download");
}

void SettingManager::SetNotifyDownload(bool on)
{
    WriteNotifyFlag("notify_download", &m_notifyDownload, on);
}

bool SettingManager::GetNotifyUpdate()
{
    return m_notifyUpdate = ReadNotifyFlag("notify_update");
}

void SettingManager::SetNotifyUpdate(bool on)
{
    WriteNotifyFlag("notify_update", &m_notifyUpdate, on);
}

// missingValue applies only when the key is absent. A stored value must convert to 1 to count as
// on, so 0, 2 or the text "true" give false even where missingValue is true.
bool SettingManager::ReadIntFlag(const char *key, bool missingValue)
{
    const QVariant value = Read(QLatin1String(key));
    if (!value.isValid())
        return missingValue;
    return value.toInt() == 1;
}

void SettingManager::WriteFlag(const char *key, bool *cached, bool on)
{
    // Without the load, the comparison would use the member's initial value: with 1 stored and
    // false in the member, switching off would return early and leave the 1 in the file.
    EnsureLoaded();
    if (*cached == on)
        return;
    *cached = on;
    Write(QLatin1String(key), on ? 1 : 0);
}

// Runs once, through EnsureLoaded. Later changes to these keys reach the members only through
// their own setters.
void SettingManager::LoadSettings()
{
    m_loaded = true;
    m_useLastDownloadPath = ReadIntFlag("use_last_download_path", false);
    m_confirmBeforeDownload = ReadIntFlag("confirm_before_download", false);
    m_autoShutdown = ReadIntFlag("auto_shutdown", false);
    m_awayModeBlockSleep = ReadIntFlag("awaymode_blocksleep", true);
    m_lastDownloadPath = Read(QStringLiteral("last_download_path")).toString();
    // The separate flag tells a list the user emptied from one never set: the first stays empty,
    // the second gets the default names.
    m_uploadFilterCustom = Read(QStringLiteral("upload_filter_custom")).toBool();
    m_uploadFilter = m_uploadFilterCustom ? Read(QStringLiteral("upload_filter")).toStringList()
                                          : DefaultUploadFilter();
}

void SettingManager::EnsureLoaded()
{
    if (!m_loaded)
        LoadSettings();
}

QStringList SettingManager::DefaultUploadFilter()
{
    return {
        QStringLiteral(".DS_Store"), QStringLiteral("Thumbs.db"), QStringLiteral("Desktop.ini")};
}

bool SettingManager::GetUseLastDownloadPath()
{
    EnsureLoaded();
    return m_useLastDownloadPath;
}

void SettingManager::SetUseLastDownloadPath(bool on)
{
    WriteFlag("use_last_download_path", &m_useLastDownloadPath, on);
}

bool SettingManager::GetConfirmBeforeDownload()
{
    EnsureLoaded();
    return m_confirmBeforeDownload;
}

void SettingManager::SetConfirmBeforeDownload(bool on)
{
    WriteFlag("confirm_before_download", &m_confirmBeforeDownload, on);
}

bool SettingManager::GetAutoShutdown()
{
    EnsureLoaded();
    return m_autoShutdown;
}

void SettingManager::SetAutoShutdown(bool on)
{
    // Compared here as well because WriteFlag does not tell whether it changed anything, and
    // observers should hear only of a real change.
    EnsureLoaded();
    if (m_autoShutdown == on)
        return;
    WriteFlag("auto_shutdown", &m_autoShutdown, on);
    NotifyObservers(QStringLiteral("auto_shutdown"));
}

bool SettingManager::GetAwayModeBlockSleep()
{
    EnsureLoaded();
    return m_awayModeBlockSleep;
}

void SettingManager::SetAwayModeBlockSleep(bool on)
{
    WriteFlag("awaymode_blocksleep", &m_awayModeBlockSleep, on);
}

// The path is not checked here; GetDownloadPath replaces it with the default folder if it does not
// exist.
void SettingManager::SetDownloadPath(QString path)
{
    m_downloadPath = path;
    Write(QStringLiteral("download_path"), path);
}

void SettingManager::SetLastDownloadPath(QString path)
{
    EnsureLoaded();
    if (m_lastDownloadPath == path)
        return;
    m_lastDownloadPath = path;
    Write(QStringLiteral("last_download_path"), path);
}

QStringList SettingManager::GetUploadFilter()
{
    EnsureLoaded();
    return m_uploadFilter;
}

void SettingManager::SetUploadFilter(QStringList list)
{
    EnsureLoaded();
    if (list == m_uploadFilter)
        return;
    m_uploadFilter = list;
    m_uploadFilterCustom = true;
    // The list goes before its flag, and each Write saves at once. If the program stops between
    // the two on a first change, the next start still uses the default names instead of a flag
    // without its list.
    Write(QStringLiteral("upload_filter"), list);
    Write(QStringLiteral("upload_filter_custom"), true);
    NotifyObservers(QStringLiteral("upload_filter"));
}

// An empty member means not read yet, so while nothing is stored each call reads the file again.
// GetLoginTime does the same with 0, and GetLastSelectedCid with an empty text.
QString SettingManager::GetLoginInfo()
{
    if (m_loginInfo.isEmpty())
        m_loginInfo = Read(QStringLiteral("login_info")).toString();
    return m_loginInfo;
}

void SettingManager::SetLoginInfo(QString info)
{
    m_loginInfo = info;
    Write(QStringLiteral("login_info"), info);
}

qint64 SettingManager::GetLoginTime()
{
    if (m_loginTime == 0)
        m_loginTime = Read(QStringLiteral("login_time")).toLongLong();
    return m_loginTime;
}

void SettingManager::SetLoginTime(qint64 time)
{
    m_loginTime = time;
    Write(QStringLiteral("login_time"), time);
}

QString SettingManager::GetLastSelectedCid()
{
    if (m_lastSelectedCid.isEmpty())
        m_lastSelectedCid = Read(QStringLiteral("last_selected_cid")).toString();
    return m_lastSelectedCid;
}

void SettingManager::SetLastSelectedCid(QString cid)
{
    m_lastSelectedCid = cid;
    Write(QStringLiteral("last_selected_cid"), cid);
}

const char *const SettingManager::kDefaultUpdateSalt = "Vyn-update-salt-19c";

// An empty stored text counts as missing. The lock is released between the read and the write, but
// two threads that both find nothing write the same default.
QString SettingManager::GetThumbSignText()
{
    const QString key = QStringLiteral("thumb_sign_text");
    const QString text = GetValue(key, false).toString();
    if (!text.isEmpty())
        return text;
    const QString fallback = QStringLiteral("583016");
    Write(key, fallback);
    return fallback;
}

// Once the default is written, the stored text wins, so changing kDefaultUpdateSalt does not
// affect an installation that already has one. GetUploadSigSuffix works the same way.
QString SettingManager::GetUpdateSalt()
{
    const QString key = QStringLiteral("update_salt");
    const QString text = GetValue(key, false).toString();
    if (!text.isEmpty())
        return text;
    const QString fallback = QString::fromLatin1(kDefaultUpdateSalt);
    Write(key, fallback);
    return fallback;
}

const char *const SettingManager::kDefaultUploadSigSuffix = "vynUp6";

QString SettingManager::GetUploadSigSuffix()
{
    const QString key = QStringLiteral("upload_sig_suffix");
    const QString text = GetValue(key, false).toString();
    if (!text.isEmpty())
        return text;
    const QString fallback = QString::fromLatin1(kDefaultUploadSigSuffix);
    Write(key, fallback);
    return fallback;
}

// With sync, changes that another program made to the file are taken in before the read; without
// it, the value may come from what QSettings holds in memory. It calls OpenSettings directly
// because Read would lock the mutex a second time.
QVariant SettingManager::GetValue(QString key, bool sync)
{
    QMutexLocker lock(&m_settingsMutex);
    QSettings *settings = OpenSettings();
    if (sync)
        settings->sync();
    return settings->value(key);
}

// Stores only: it updates no cached member and tells no observer, so a key with its own setter
// should go through that setter.
void SettingManager::SetValue(QString key, QVariant value)
{
    Write(key, value);
}

// Reads with a sync, so an edit to the file during the run is seen. Two exact texts give 1 and -1;
// anything else, or no key, gives 0.
int SettingManager::GetLogSwitch()
{
    const QString text = GetValue(QLatin1String(kLogSwitchKey), true).toString();
    if (text == QLatin1String("QBRKPGWNCSDV"))
        return 1;
    if (text == QLatin1String("KXQ"))
        return -1;
    return 0;
}

// Overwrites the value and keeps the key; GetLogSwitch then matches neither text and returns 0.
void SettingManager::ClearLogSwitch()
{
    Write(QLatin1String(kLogSwitchKey), QString());
}
