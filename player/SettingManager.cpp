/*
 * Keeps named values in one INI file and gives them out as typed settings: subtitle colour and
 * size and the two play keys. The typed getters and setters go through GetValue and SetValue,
 * which have OpenSettings create the file object on first use and then hold the mutex for the one
 * access. The folder methods take no lock.
 */
#include "SettingManager.h"

#include "PlayKeys.h"
#include "common/Logger.h"
#include "common/PrivateFile.h"

#include <QDir>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

namespace player {

namespace {
const QString kSubtitleColor = QStringLiteral("subtitle_color");
const QString kSubtitleSize = QStringLiteral("subtitle_size");
const QString kPlayKeyA = QStringLiteral("play_key_a");
const QString kPlayKeyB = QStringLiteral("play_key_b");
constexpr int kDefaultSubtitleSize = 25;
} // namespace

SettingManager *SettingManager::GetInstance()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static SettingManager *instance = new SettingManager;
    return instance;
}

SettingManager::SettingManager() = default;

SettingManager::~SettingManager()
{
    delete m_settings;
}

QString SettingManager::GetUserDataPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DataLocation)
                         + QStringLiteral("/User Data/");
    QDir().mkpath(path);
    Logger::GetInstance()->Write(LOG_DEBUG, "data:%s", path.toUtf8().constData());
    return path;
}

QString SettingManager::GetLogPath()
{
    if (m_logPath.isEmpty()) {
        m_logPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    + QStringLiteral("/Vynlog/");
        QDir().mkpath(m_logPath);
    }
    return m_logPath;
}

QString SettingManager::GetPrivateFolder()
{
    const QString path = GetUserDataPath() + QStringLiteral("private/");
    bool ours = false;
    if (PrivateFile::MakeFolder(path, &ours) && ours)
        return path;
    Logger::GetInstance()->Write(
        LOG_INFO, "!!! no private folder of ours at %s", path.toUtf8().constData());
    return QString();
}

QSettings *SettingManager::OpenSettings()
{
    // Without the lock two threads could both find m_settings null and create it twice.
    // GetUserDataPath runs under this lock, so it must not read a setting itself.
    QMutexLocker lock(&m_mutex);
    if (!m_settings) {
        m_settings
            = new QSettings(GetUserDataPath() + QStringLiteral("setting"), QSettings::IniFormat);
    }
    return m_settings;
}

QVariant SettingManager::GetValue(const QString &key)
{
    // Must come before the lock below: OpenSettings takes the same mutex, which is not recursive,
    // so the other order would deadlock.
    QSettings *settings = OpenSettings();
    QMutexLocker lock(&m_mutex);
    return settings->value(key);
}

void SettingManager::SetValue(const QString &key, const QVariant &value)
{
    QSettings *settings = OpenSettings();
    // Same order as in GetValue: open first, then lock.
    QMutexLocker lock(&m_mutex);
    settings->setValue(key, value);
    settings->sync();
}

void SettingManager::SetLogLevel(int level)
{
    if (level >= 0 && level <= 5)
        m_logLevel = level;
}

QColor SettingManager::GetSubtitleColor()
{
    const QVariant stored = GetValue(kSubtitleColor);
    if (stored.isNull()) {
        const QColor white(Qt::white);
        SetSubtitleColor(white);
        return white;
    }
    // Stored unsigned, so opaque colours lie above the int range.
    return QColor::fromRgba(QRgb(quint32(stored.toLongLong())));
}

void SettingManager::SetSubtitleColor(const QColor &color)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    // White, 0xFFFFFFFF, is stored as 4294967295. toInt() would fail on that, so GetSubtitleColor
    // reads 64 bits and cuts them back to 32.
    SetValue(kSubtitleColor, quint32(opaque.rgba()));
}

int SettingManager::GetSubtitleSize()
{
    const QVariant stored = GetValue(kSubtitleSize);
    if (stored.isNull()) {
        SetSubtitleSize(kDefaultSubtitleSize);
        return kDefaultSubtitleSize;
    }
    return stored.toInt();
}

void SettingManager::SetSubtitleSize(int pixels)
{
    SetValue(kSubtitleSize, pixels);
}

QByteArray SettingManager::GetPlayKeyA()
{
    return TextOr(kPlayKeyA, PlayKeys::kDefaultKeyA);
}

QByteArray SettingManager::GetPlayKeyB()
{
    return TextOr(kPlayKeyB, PlayKeys::kDefaultKeyB);
}

QByteArray SettingManager::TextOr(const QString &key, const char *fallback)
{
    const QByteArray text = GetValue(key).toString().toLatin1();
    // A missing key and a stored empty text both give the fallback.
    return text.isEmpty() ? QByteArray(fallback) : text;
}

} // namespace player
