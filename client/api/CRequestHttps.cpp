#include "CRequestHttps.h"

#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/records/LogoutInfo.h"
#include "common/HttpMethods.h"
#include "common/Logger.h"
#include "common/NetworkCookie.h"
#include "common/RequestRules.h"
#include "common/ServiceHosts.h"
#include "common/SessionCookie.h"
#include "common/StringEncrypt.h"

#include <QHttpMultiPart>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
std::atomic<int> s_timeoutMs{30000};

// A POST body is a form unless the caller says otherwise; without a type Qt
// guesses and warns.
void AddFormType(QMap<QString, QString> *headers)
{
    const QString name = QStringLiteral("Content-Type");
    if (!headers->contains(name))
        headers->insert(name, QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
}

const QString kCookieKey = QStringLiteral("cookie");

} // namespace

CRequestHttps::CRequestHttps()
    : m_manager(new QNetworkAccessManager)
    , m_request(new QNetworkRequest)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CRequestHttps::onTimeout);
}

CRequestHttps::~CRequestHttps()
{
    delete m_manager;
    delete m_request;
}

void CRequestHttps::SetTimeoutMs(int ms)
{
    s_timeoutMs = ms;
}

int CRequestHttps::Request(HttpRequestInfo info)
{
    if (!BeginExchange())
        return 1;
    // Read before the request goes: its refusal counts only if the security
    // check was not passed meanwhile.
    const quint64 abnormalClears = DataCenter::GetInstance()->AbnormalClears();
    m_maxReplyBytes = info.maxReplyBytes;
    const bool https = RewriteUrl(&info.url, info.rewriteUrl);
    Q_UNUSED(
        https) // certificates are always checked; the flag only mattered for switching them off
    const bool encoded = EncodeRequest(&info);

    info.headers.insert(QStringLiteral("User-Agent"), DataCenter::GetInstance()->GetUserAgent());
    if (info.method == 1)
        AddFormType(&info.headers);
    RequestRules::KeepCookieHome(info.url, &info.headers);
    if (!HeadersAreSafe(info.headers, info.out))
        return -1;
    StartRequest(info.url);
    SetRawHeaders(info.headers);
    // Each redirect is checked: see GuardRedirects below.
    m_request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::UserVerifiedRedirectPolicy);

    // A fresh jar per exchange: earlier exchanges' cookies are never sent.
    auto *jar = new NetworkCookie;
    m_manager->setCookieJar(jar);
    m_cookies.clear();

    QNetworkReply *reply = HttpMethods::Send(m_manager, *m_request, info.method, info.body);
    if (!reply)
        return -1;
    // A 307 or 308 sends the body again: credentials, like the login cookie,
    // never follow a redirect off the service's hosts.
    RequestRules::GuardRedirects(reply,
                                 info.carriesCredentials || m_request->hasRawHeader("cookie"));
    if (!Wait(reply, info.useTimeout))
        return 1;

    m_cookies = jar->GetAllCookies();
    // Only the service's own hosts may set its session cookies.
    const QByteArray setCookie = reply->rawHeader("set-cookie");
    if (!setCookie.isEmpty() && ServiceHosts::IsServiceHost(reply->url().host()))
        UpdateSessionCookie(QString::fromLatin1(setCookie));
    m_etag = QString::fromLatin1(reply->rawHeader("ETag"));

    int result = GetReplyResult(reply, info.out);
    if (result == 0 && encoded && (info.method == 0 || info.method == 1)
        && !DecodeReply(info.url, info.out)) {
        return -2;
    }
    if (result == 0) {
        CheckSecurityVerify(info.out, abnormalClears);
        CheckLogout(info.out);
    }
    return result;
}

bool CRequestHttps::EncodeRequest(HttpRequestInfo *info)
{
    StringEncrypt *codec = StringEncrypt::GetInstance();
    if (info->encodeBodyAsData && !info->body.isEmpty()) {
        QByteArray encoded;
        m_messageKey.clear();
        codec->MEncode(info->body, encoded, m_messageKey);
        info->body = "data=" + encoded.toPercentEncoding();
    }
    const QString offlineTestHost = QString::fromLatin1(ServiceHosts::kOfflineTask)
                                    + QLatin1Char('.') + ServiceHosts::TestDomain();
    if (!SettingManager::GetInstance()->GetEncodeRequests() || !info->ecAllowed
        || info->url.contains(offlineTestHost)) {
        return false;
    }
    QByteArray out;
    QByteArray extra;
    switch (info->method) {
    case 0: {
        const int mark = info->url.indexOf(QLatin1Char('?'));
        if (mark == info->url.size() - 1)
            return true;
        // The query as it goes on the wire, so that the service checks the same bytes.
        const QByteArray query
            = mark < 0 ? QByteArray()
                       : QUrl(info->url, QUrl::TolerantMode).query(QUrl::FullyEncoded).toUtf8();
        if (codec->Encode(query, out, extra) == 0)
            info->url += (mark < 0 ? QStringLiteral("?k_ec=") : QStringLiteral("&k_ec="))
                         + QString::fromLatin1(extra);
        return true;
    }
    case 1:
        if (info->body.isEmpty())
            return false;
        if (codec->Encode(info->body, out, extra) == 0) {
            info->url += (info->url.contains(QLatin1Char('?')) ? QStringLiteral("&k_ec=")
                                                               : QStringLiteral("?k_ec="))
                         + QString::fromLatin1(extra);
            info->body = out;
        }
        return true;
    default:
        return true;
    }
}

bool CRequestHttps::DecodeReply(const QString &url, QByteArray *out)
{
    QByteArray decoded;
    if (StringEncrypt::GetInstance()->Decode(*out, decoded) == 0) {
        *out = decoded;
        return true;
    }
    // These hosts answer some requests in plain text even in encoded mode.
    // Decided by the host alone: a path or query naming them proves nothing.
    const QString host = QUrl(url, QUrl::TolerantMode).host();
    if (ServiceHosts::HostIs(host, ServiceHosts::kUpdate)
        || ServiceHosts::HostIs(host, ServiceHosts::kQrCode)
        || ServiceHosts::HostIs(host, ServiceHosts::kCaptcha)) {
        return true;
    }
    Logger::GetInstance()->Write(
        LOG_INFO,
        "!!! response decode failed:%s",
        RequestRules::LoggedUrl(QUrl(url, QUrl::TolerantMode)).toUtf8().constData());
    return false;
}

int CRequestHttps::RequestMultipart(MultipartRequestInfo info)
{
    if (!BeginExchange())
        return 1;
    m_maxReplyBytes = info.maxReplyBytes;
    info.headers.insert(QStringLiteral("User-Agent"), DataCenter::GetInstance()->GetUserAgent());
    if (info.method == 1 && !info.parts)
        AddFormType(&info.headers);
    RewriteUrl(&info.url, true);
    RequestRules::KeepCookieHome(info.url, &info.headers);
    if (!HeadersAreSafe(info.headers, info.out))
        return -1;
    StartRequest(info.url);
    SetRawHeaders(info.headers);
    m_request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = nullptr;
    if (info.method == 0) {
        reply = m_manager->get(*m_request);
    } else if (info.parts) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const QHttpPart &part : qAsConst(*info.parts))
            multipart->append(part);
        m_request->setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArray("multipart/form-data;boundary=") + multipart->boundary());
        reply = m_manager->post(*m_request, multipart);
        multipart->setParent(reply); // lives exactly as long as the reply
    } else {
        reply = m_manager->post(*m_request, info.body);
    }
    if (!Wait(reply, true))
        return 1;
    return GetReplyResult(reply, info.out);
}

bool CRequestHttps::BeginExchange()
{
    m_abortedAtStart = m_aborted && !m_endAtOnce;
    return !m_aborted || m_abortedAtStart;
}

// Runs the local loop until the reply ends, the time-out fires or Quit is
// called. False when the exchange was aborted.
bool CRequestHttps::Wait(QNetworkReply *reply, bool useTimeout)
{
    // An error is always followed by finished; waiting for finished keeps
    // the whole body of an error status readable.
    connect(reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    // A reply over the bound is aborted, which finishes it: the wait ends at
    // once, whether or not a time-out is armed.
    m_sizeWatch = ReplySizeWatch::Watch(reply, m_maxReplyBytes);
    if (useTimeout)
        m_timer.start(s_timeoutMs);
    if (!reply->isFinished()) {
        m_waiting = true;
        // A Quit that came after this exchange began, but before the wait,
        // would otherwise be missed and the exchange would run to its end.
        if (!m_aborted || m_abortedAtStart)
            m_loop.exec();
        m_waiting = false;
    }
    m_timer.stop();
    if (m_aborted) {
        reply->abort();
        reply->deleteLater();
        return false;
    }
    return true;
}

// A request whose header would add headers of its own is not sent.
bool CRequestHttps::HeadersAreSafe(const QMap<QString, QString> &headers, QByteArray *out)
{
    if (RequestRules::HeadersAreSafe(headers))
        return true;
    if (out)
        *out = QByteArrayLiteral("header holds a line break");
    return false;
}

// Every exchange starts from an empty request, so no header of an earlier
// exchange on the same object travels again.
void CRequestHttps::StartRequest(const QString &url)
{
    *m_request = QNetworkRequest(QUrl(url, QUrl::TolerantMode));
    QMutexLocker lock(&m_urlMutex);
    m_loggedUrl = RequestRules::LoggedUrl(m_request->url());
}

QString CRequestHttps::LoggedAddress() const
{
    QMutexLocker lock(&m_urlMutex);
    return m_loggedUrl;
}

void CRequestHttps::Quit()
{
    m_aborted = true;
    if (m_waiting) {
        Logger::GetInstance()->Write(
            LOG_INFO, "RequestHttps  quit. url is %s.", LoggedAddress().toUtf8().constData());
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

void CRequestHttps::onTimeout()
{
    if (!m_loop.isRunning())
        return;
    Logger::GetInstance()->Write(
        LOG_INFO, "RequestHttps is timeout. url is %s.", LoggedAddress().toUtf8().constData());
    m_loop.quit();
}

bool CRequestHttps::RewriteUrl(QString *url, bool rewrite)
{
    QUrl parsed(*url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return false;
    if (rewrite) {
        ApplyUrlSwitches(&parsed);
        *url = parsed.toString(QUrl::PrettyDecoded);
    }
    return parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

void CRequestHttps::SetRawHeaders(QMap<QString, QString> headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        m_request->setRawHeader(it.key().toLatin1(), it.value().toLatin1());
}

int CRequestHttps::GetReplyResult(QNetworkReply *reply, QByteArray *out)
{
    if ((m_sizeWatch && m_sizeWatch->TooLarge()) || reply->bytesAvailable() > m_maxReplyBytes) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "RequestHttps reply over %lld bytes. url is %s.",
                                     m_maxReplyBytes,
                                     LoggedAddress().toUtf8().constData());
        *out = QByteArrayLiteral("reply too large");
        reply->abort();
        reply->deleteLater();
        return -1;
    }
    int result = -1;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (RequestRules::BodyIsWhole(reply)) {
        *out = reply->readAll();
        result = status.toInt() == 200 ? 0 : -1;
    } else {
        RequestRules::LogFailedReply(reply);
        *out = reply->errorString().toLatin1();
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

void CRequestHttps::UpdateSessionCookie(QString header)
{
    if (header.isEmpty())
        return;
    QStringList mergedPairs;
    DataCenter::GetInstance()->EditLoginCookies([&](QMap<QString, QString> *cookies) {
        QString text = cookies->value(kCookieKey);
        mergedPairs = SessionCookie::Merge(header, &text);
        if (mergedPairs.isEmpty())
            return false;
        cookies->insert(kCookieKey, text);
        return true;
    });
    if (mergedPairs.isEmpty())
        return;
    // Cookie values are session secrets: only their names reach the log.
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "cookie changed and cookie is %s",
                                 SessionCookie::Names(mergedPairs).constData());
}

void CRequestHttps::CheckSecurityVerify(QByteArray *body, quint64 abnormalClears)
{
    QString url;
    if (!RequestRules::AsksSecurityCheck(*body, &url))
        return;
    Logger::GetInstance()->Write(
        LOG_DEBUG, "url is %s", qPrintable(RequestRules::LoggedUrl(QUrl(url, QUrl::TolerantMode))));
    DataCenter::GetInstance()->SetAbnormalUnlessClearedSince(abnormalClears, url);
}

bool CRequestHttps::CheckLogout(QByteArray *body)
{
    RequestRules::Logout ended;
    if (!RequestRules::EndsSignIn(*body, &ended))
        return false;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "user is logout, errno is %d, errorNo is %d, error is %s",
                                 ended.errNo,
                                 ended.errNoLong,
                                 ended.error.toUtf8().constData());
    LogoutInfo logout;
    DataCenter::GetInstance()->GetLogoutInfo(&logout);
    if (!logout.logout)
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
    return true;
}
