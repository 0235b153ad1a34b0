#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSettings;
class SettingManagerObserver;

// The main client's settings: an INI file "setting" in the user-data folder,
// read lazily, written at every change, plus run-time switches from the
// command line and the program's standard folders.
class SettingManager : public QObject
{
    Q_OBJECT
public:
    static SettingManager *GetInstance();
    // Public so that tests can check what a later start reads back.
    SettingManager();
    ~SettingManager() override;

    void AddObserver(SettingManagerObserver *observer);
    void RemoveObserver(SettingManagerObserver *observer);
    void NotifyObservers(QString key);

    // Run-time switches (not stored).
    void SetEnvironment(int environment);
    int GetEnvironment() const { return m_environment; }
    void SetUseHttps(bool on) { m_useHttps = on; }
    bool GetUseHttps() const { return m_useHttps; }
    void SetEncodeRequests(bool on) { m_encodeRequests = on; }
    bool GetEncodeRequests() const { return m_encodeRequests; }
    void SetLogLevel(int level);
    int GetLogLevel() const { return m_logLevel; }
    int GetFlags() const;

    // Folders.
    QString GetUserDataPath();
    QString GetUserPath();
    QString GetThumbPath();
    // The cached thumbnail of an item; empty unless the id is only letters,
    // digits, "_" and "-", so a listing cannot name a file outside the cache.
    QString GetThumbFile(const QString &id);
    QString GetAccountFilePath();
    QString GetLogPath();
    QString GetAppPath();
    QString GetDefaultDownloadPath();
    QString GetDownloadPath(bool preferLast);
    QString GetSettingsFilePath();

    // Typed settings.
    qint64 GetDownloadSpeed();
    void SetDownloadSpeed(qint64 bytesPerSecond);
    qint64 GetUploadSpeed();
    int GetDownloadTasks();
    void SetDownloadTasks(int count);
    int GetUploadTasks();
    void SetUploadTasks(int count);
    bool GetNotifyDownload();
    void SetNotifyDownload(bool on);
    bool GetNotifyUpdate();
    void SetNotifyUpdate(bool on);
    bool GetUseLastDownloadPath();
    void SetUseLastDownloadPath(bool on);
    bool GetConfirmBeforeDownload();
    void SetConfirmBeforeDownload(bool on);
    bool GetAutoShutdown();
    void SetAutoShutdown(bool on);
    bool GetAwayModeBlockSleep();
    void SetAwayModeBlockSleep(bool on);
    void SetDownloadPath(QString path);
    void SetLastDownloadPath(QString path);
    QStringList GetUploadFilter();
    void SetUploadFilter(QStringList list);
    QString GetLoginInfo();
    void SetLoginInfo(QString info);
    qint64 GetLoginTime();
    void SetLoginTime(qint64 time);
    QString GetLastSelectedCid();
    void SetLastSelectedCid(QString cid);
    // The six digits the thumbnail host signs its addresses with
    // ("thumb_sign_text"); written with its default when missing.
    QString GetThumbSignText();
    // The text the update host and the client both put into the update
    // check's token ("update_salt"); written with its default when missing.
    QString GetUpdateSalt();
    static const char *const kDefaultUpdateSalt;
    // The six characters the upload broker checks an upload's signature
    // with ("upload_sig_suffix"); written with its default when missing.
    QString GetUploadSigSuffix();
    static const char *const kDefaultUploadSigSuffix;

    // Generic access.
    QVariant GetValue(QString key, bool sync);
    void SetValue(QString key, QVariant value);

    // Hidden logging switch under "XXX_YYY".
    int GetLogSwitch();
    void ClearLogSwitch();

private:
    // Under m_settingsMutex.
    QSettings *OpenSettings();
    QVariant Read(const QString &key);
    void Write(const QString &key, const QVariant &value);
    void LoadSettings();
    void EnsureLoaded();
    bool ReadIntFlag(const char *key, bool missingValue);
    bool ReadNotifyFlag(const char *key);
    void WriteFlag(const char *key, bool *cached, bool on);
    void WriteNotifyFlag(const char *key, bool *cached, bool on);
    static QStringList DefaultUploadFilter();

    int m_environment = 0;
    bool m_useHttps = true;
    bool m_encodeRequests = true;
    int m_logLevel = 0;
    // Guards m_settings, every call on it and m_writeFailureLogged: the window's
    // and the transfer threads all read and write the one file.
    QMutex m_settingsMutex;
    QSettings *m_settings = nullptr;
    bool m_writeFailureLogged = false;
    QString m_logPath;
    QString m_appPath;
    QString m_downloadPath;
    QString m_userDataPath;
    bool m_notifyUpdate = true;
    bool m_notifyDownload = true;
    int m_downloadTasks = 5;
    int m_uploadTasks = 5;
    qint64 m_downloadSpeed = 0;
    qint64 m_uploadSpeed = 0;
    QMutex m_mutex;
    QString m_lastSelectedCid;
    QString m_loginInfo;
    qint64 m_loginTime = 0;
    bool m_loaded = false;
    bool m_useLastDownloadPath = false;
    bool m_confirmBeforeDownload = false;
    bool m_autoShutdown = false;
    bool m_awayModeBlockSleep = true;
    QString m_lastDownloadPath;
    bool m_uploadFilterCustom = false;
    QStringList m_uploadFilter;
    std::vector<SettingManagerObserver *> m_observers;
};
