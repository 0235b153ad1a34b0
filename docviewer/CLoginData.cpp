/*
 * Holds one process-wide set of login, switches and user agent, which threads exchange by copy
 * under m_mutex. The pictures and pixel ratio are outside that lock, so LoadImages must be
 * finished before another thread calls GetImage. Until SetUserAgent has run, GetUserAgent returns
 * an empty string.
 */
#include "CLoginData.h"

#include "common/ImageScale.h"
#include "common/widgets/ImageFolder.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QSysInfo>

namespace docviewer {
namespace {
QString UserAgent(const char *format, const QString &version)
{
    const QString system = QStringLiteral("Windows NT/%1").arg(QSysInfo::kernelVersion());
    return QString::fromLatin1(format).arg(system, version);
}
} // namespace

CLoginData *CLoginData::GetInstance()
{
    // Never deleted, so it outlasts every user at exit.
    static CLoginData *instance = new CLoginData;
    return instance;
}

// Both values change under one lock, so GetLoginData cannot pair a new login with an old user id.
void CLoginData::SetLoginData(const QMap<QString, QString> &login, const QString &userId)
{
    QMutexLocker lock(&m_mutex);
    m_login = login;
    m_userId = userId;
}

void CLoginData::GetLoginData(QMap<QString, QString> *login, QString *userId)
{
    QMutexLocker lock(&m_mutex);
    *login = m_login;
    *userId = m_userId;
}

void CLoginData::SetSwitches(int switches)
{
    QMutexLocker lock(&m_mutex);
    // Bit 0 is the test environment and bit 1 HTTPS: 3 turns both on, 2 just HTTPS, 0 neither.
    m_testEnvironment = switches & 1;
    m_https = switches & 2;
}

bool CLoginData::IsTestEnvironment()
{
    QMutexLocker lock(&m_mutex);
    return m_testEnvironment;
}

bool CLoginData::IsHttpsOn()
{
    QMutexLocker lock(&m_mutex);
    return m_https;
}

void CLoginData::SetUserAgent(const QString &version)
{
    const QString agent = UserAgent("Mozilla/5.0; %1; VynDesktop/%2", version);
    QMutexLocker lock(&m_mutex);
    m_userAgent = agent;
}

QString CLoginData::GetUserAgent()
{
    QMutexLocker lock(&m_mutex);
    return m_userAgent;
}

void CLoginData::LoadImages()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_pixelRatio = screen->devicePixelRatio();
    m_images[0] = LoadImageFolder(QStringLiteral(":/img/x1/"));
    m_images[1] = LoadImageFolder(QStringLiteral(":/img/x2/"));
    m_images[2] = LoadImageFolder(QStringLiteral(":/img/x3/"));
}

QPixmap CLoginData::GetImage(const QString &name) const
{
    // Scales 1 to 3 map to indexes 0 to 2, so ImageScale::Of has to stay in that range.
    const QMap<QString, QPixmap> &images = m_images[ImageScale::Of(m_pixelRatio) - 1];
    const auto found = images.constFind(name.toLower());
    if (found != images.constEnd())
        return *found;
    // Without an "unknown" picture either, this is a null pixmap.
    return images.value(QStringLiteral("unknown"));
}

QString GetPageUserAgent()
{
    return UserAgent("Mozilla/5.0; %1; AppleWebKit VynDesktop/%2", QStringLiteral("2.0.10.2"));
}

} // namespace docviewer
