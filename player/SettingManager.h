#pragma once

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

namespace player {

// The player's own settings: an INI file "setting" in its user-data folder
// (written after every change) with the subtitle appearance and the two keys
// of the play request, plus its folders and its log threshold. The keys are
// read on worker threads, so every access to the file takes the mutex.
class SettingManager : public QObject
{
    Q_OBJECT
public:
    static SettingManager *GetInstance();

    // The data location followed by "/User Data/", created when missing.
    QString GetUserDataPath();
    // The documents folder followed by "/Vynlog/", created on first use.
    QString GetLogPath();
    // An owner-only folder of ours for files the player fetches for itself,
    // such as subtitles; made when missing. Empty, and logged, when a link or
    // another user's folder stands at its place: that is left alone, and what
    // would go there is not written.
    QString GetPrivateFolder();

    QSettings *OpenSettings();
    // A null QVariant when the key is missing.
    QVariant GetValue(const QString &key);
    void SetValue(const QString &key, const QVariant &value);

    int GetLogLevel() const { return m_logLevel; }
    // Takes 0 to 5; any other value is ignored.
    void SetLogLevel(int level);

    // The first read of a missing value stores its default (white, 25 px).
    QColor GetSubtitleColor();
    void SetSubtitleColor(const QColor &color);
    int GetSubtitleSize();
    void SetSubtitleSize(int pixels);

    // Key A (16 letters and digits) and key B (32 lower-case hex digits) of
    // the play request. Settings with built-in defaults; never logged.
    QByteArray GetPlayKeyA();
    QByteArray GetPlayKeyB();

private:
    SettingManager();
    ~SettingManager() override;
    QByteArray TextOr(const QString &key, const char *fallback);

    QString m_logPath;
    int m_logLevel = 0;
    QSettings *m_settings = nullptr;
    // The play keys are read on worker threads too.
    QMutex m_mutex;
};

} // namespace player
