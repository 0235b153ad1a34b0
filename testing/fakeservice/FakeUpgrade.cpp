/*
 * Answers the client's update check and serves the installer it points to. The offer, installer
 * bytes, salt and delivery switches are set and read under m_mutex, so they can be changed while
 * the service is running. AnswerCheck verifies a salted token before it describes the offer, and
 * AnswerInstaller hands over the whole body for the listener to cut. The handlers capture this
 * object, so it must outlive their use.
 */
#include "FakeUpgrade.h"

#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace {
const char *const kInstallerPath = "/client/";

// A stand-in installer: a few hundred kilobytes of recognisable bytes.
QByteArray SampleInstaller()
{
    QByteArray bytes;
    // Whole blocks are added until at least 307200 bytes are there, so the end may lie a little
    // beyond. The number makes each block different, so a piece stored at the wrong offset changes
    // the file's digest.
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += "Vyn installer block " + QByteArray::number(i) + '\n';
    return bytes;
}
} // namespace

FakeUpgrade::FakeUpgrade()
    : m_installer(SampleInstaller())
{}

void FakeUpgrade::AddRoutes(FakeService &service)
{
    const QString label = QString::fromLatin1(ServiceHosts::kUpdate);
    service.AddRoute(
        QStringLiteral("GET"),
        label,
        "/1/pc/1.0/api/getVer",
        [this](const FakeRequest &q, FakeReply &r) { AnswerCheck(q, r); },
        FakeService::Access::Open);
    // The wildcard takes whatever file name the offer carries; the same bytes are served for each.
    service.AddRoute(
        QStringLiteral("GET"),
        label,
        QByteArray(kInstallerPath) + '*',
        [this](const FakeRequest &q, FakeReply &r) {
            AnswerInstaller(r, !q.Header("Range").isEmpty());
        },
        FakeService::Access::Open);
}

void FakeUpgrade::SetOffer(const FakeUpgradeOffer &offer)
{
    QMutexLocker lock(&m_mutex);
    m_offer = offer;
}

FakeUpgradeOffer FakeUpgrade::Offer() const
{
    QMutexLocker lock(&m_mutex);
    return m_offer;
}

void FakeUpgrade::SetInstaller(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_installer = bytes;
}

QByteArray FakeUpgrade::Installer() const
{
    QMutexLocker lock(&m_mutex);
    return m_installer;
}

void FakeUpgrade::SetIgnoreRange(bool ignore)
{
    QMutexLocker lock(&m_mutex);
    m_ignoreRange = ignore;
}

void FakeUpgrade::SetStallAfter(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_stallAfter = bytes;
}

void FakeUpgrade::SetSalt(const QString &salt)
{
    QMutexLocker lock(&m_mutex);
    m_salt = salt;
}

QString FakeUpgrade::InstallerUrl() const
{
    // Offer() returns a copy and has released the mutex by then. An address set in the offer goes
    // before the one built from the file name on the update host.
    const FakeUpgradeOffer offer = Offer();
    if (!offer.url.isEmpty())
        return offer.url;
    return ServiceHosts::Url(ServiceHosts::kUpdate,
                             QString::fromLatin1(kInstallerPath) + offer.fileName);
}

void FakeUpgrade::AnswerCheck(const FakeRequest &request, FakeReply &reply) const
{
    // Must come before the lock: InstallerUrl takes m_mutex through Offer(), and locking a plain
    // QMutex twice on one thread would deadlock.
    const QString url = InstallerUrl();
    QMutexLocker lock(&m_mutex);
    const QString time = request.params.value(QStringLiteral("time"));
    // The parts are joined without separators, so app_os "win", salt "S" and time "100" hash as
    // "winS100". The hex digits are lower case, and a token in capitals does not match.
    const QByteArray expected
        = QCryptographicHash::hash(request.params.value(QStringLiteral("app_os")).toLatin1()
                                       + m_salt.toLatin1() + time.toLatin1(),
                                   QCryptographicHash::Sha1)
              .toHex();
    if (request.params.value(QStringLiteral("ac")) != QLatin1String("get") || time.isEmpty()
        || request.params.value(QStringLiteral("token")).toLatin1() != expected) {
        reply.SetJson({{QStringLiteral("state"), false},
                       {QStringLiteral("message"), QStringLiteral("令牌错误")}});
        return;
    }
    // A negative announced size means the installer's real one; 0 or more is announced as it is,
    // even when it differs from the bytes served.
    const qint64 size = m_offer.announcedSize >= 0 ? m_offer.announcedSize : m_installer.size();
    QJsonObject data{{QStringLiteral("version_code"), m_offer.version},
                     {QStringLiteral("version_desc"), m_offer.description},
                     {QStringLiteral("version_type"), m_offer.type}};
    // The size can go out in either JSON form, 1024 or "1024", as the offer chooses.
    data.insert(QStringLiteral("version_size"),
                m_offer.sizeAsNumber ? QJsonValue(double(size))
                                     : QJsonValue(QString::number(size)));
    data.insert(QStringLiteral("version_url"), url);
    // The digest is taken over the real installer bytes, whatever size was announced.
    if (m_offer.withDigest) {
        data.insert(QStringLiteral("version_sha256"),
                    QString::fromLatin1(
                        QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex()));
    }
    reply.SetJson({{QStringLiteral("state"), true},
                   {QStringLiteral("message"), QString()},
                   {QStringLiteral("data"), data}});
}

void FakeUpgrade::AnswerInstaller(FakeReply &reply, bool ranged) const
{
    QMutexLocker lock(&m_mutex);
    reply.contentType = "application/octet-stream";
    reply.body = m_installer;
    // Set before the branch below, so the stall applies to chunked replies too.
    reply.stallAfter = m_stallAfter;
    // The status is left alone here even if a range was asked for, so the client gets the full
    // body from its first byte.
    if (m_ignoreRange) {
        // Chunked, so that no range is cut from it.
        reply.chunked = true;
        return;
    }
    // The listener cuts the body to the asked range and answers 416 for one it cannot serve.
    if (ranged)
        reply.status = 206;
}
