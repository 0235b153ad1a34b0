#include "CRequestHttps.h"

#include "DataCenter.h"
#include "Intervals.h"
#include "common/HttpMethods.h"
#include "common/Logger.h"
#include "common/NetworkCookie.h"
#include "common/ReplySizeWatch.h"
#include "common/RequestRules.h"
#include "common/ServiceHosts.h"
#include "common/SessionCookie.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace support {
namespace {
const QString kCookieKey = QStringLiteral("cookie");
} // namespace

CRequestHttps::CRequestHttps()
    : m_manager(new QNetworkAccessManager)
    , m_request(new QNetworkRequest)
{}

CRequestHttps::~CRequestHttps()
{
    delete m_manager;
    delete m_request;
}

int CRequestHttps::Request(
    QString url, int method, QMap<QString, QString> headers, QByteArray body, QByteArray &out)
{
    CheckHost(url);
    headers.insert(QStringLiteral("User-Agent"), DataCenter::GetInstance()->GetUserAgent());
    if (method == Post && !headers.contains(QStringLiteral("Content-Type"))) {
        headers.insert(QStringLiteral("Content-Type"),
                       QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    }
    RequestRules::KeepCookieHome(url, &headers);
    // A cookie from the channel that holds CR or LF would add headers of its own.
    if (!RequestRules::HeadersAreSafe(headers)) {
        out = QByteArrayLiteral("header holds a line break");
        return -1;
    }
    // Nothing of an earlier exchange's headers may reach this one's host.
    *m_request = QNetworkRequest();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        m_request->setRawHeader(it.key().toLatin1(), it.value().toLatin1());
    m_request->setUrl(QUrl(url, QUrl::TolerantMode));
    // Each hop is checked: see RequestRules::AllowRedirect.
    m_request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::UserVerifiedRedirectPolicy);
    // A fresh jar per exchange: cookies set on a redirect reach the next hop, no further.
    m_manager->setCookieJar(new NetworkCookie);

    QNetworkReply *reply = Send(method, body);
    if (!reply) {
        out = QByteArrayLiteral("unsupported method");
        return -1;
    }
    RequestRules::GuardRedirects(reply, m_request->hasRawHeader("cookie"));
    // A reply over the bound is aborted, which finishes it and ends the wait.
    const ReplySizeWatch *watch = ReplySizeWatch::Watch(reply, kDefaultMaxReplyBytes);
    const bool finished = Wait(reply);
    // Only the service itself renews the login.
    const QByteArray setCookie = ServiceHosts::IsServiceHost(reply->url().host())
                                     ? reply->rawHeader("set-cookie")
                                     : QByteArray();
    if (!setCookie.isEmpty()) {
        const QString text = QString::fromLatin1(setCookie);
        qDebug() << "cookies is" << SessionCookie::Names(text.split(QLatin1Char('\n')));
        UpdateCookie(text);
    }
    if (!finished)
        reply->abort();
    return ReadReply(reply, watch, out);
}

QNetworkReply *CRequestHttps::Send(int method, const QByteArray &body)
{
    return HttpMethods::Send(m_manager, *m_request, method, body);
}

// False when the exchange ran out of time.
bool CRequestHttps::Wait(QNetworkReply *reply)
{
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    // A failed exchange finishes too, after its error.
    connect(reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    timer.start(Intervals::Get().requestTimeoutMs);
    if (!reply->isFinished())
        m_loop.exec();
    return reply->isFinished();
}

int CRequestHttps::ReadReply(QNetworkReply *reply, const ReplySizeWatch *watch, QByteArray &out)
{
    int result = -1;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch->TooLarge()) {
        reply->abort();
        out = QByteArrayLiteral("reply too large");
    } else if (RequestRules::BodyIsWhole(reply)) {
        out = reply->readAll();
        result = status.toInt() == 200 ? 0 : -1;
    } else {
        RequestRules::LogFailedReply(reply);
        out = reply->errorString().toLatin1();
    }
    reply->deleteLater();
    return result;
}

bool CRequestHttps::CheckHost(QString &url)
{
    QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return false;
    DataCenter *hub = DataCenter::GetInstance();
    ServiceHosts::ApplySwitches(&parsed, hub->IsTestEnvironment(), hub->IsHttps());
    url = parsed.toString();
    return parsed.scheme() == QLatin1String("https");
}

void CRequestHttps::UpdateCookie(const QString &setCookie)
{
    if (setCookie.isEmpty())
        return;
    DataCenter *hub = DataCenter::GetInstance();
    LoginInfo info = hub->GetLoginInfo();
    QString text = info.cookies.value(kCookieKey);
    const QStringList merged = SessionCookie::Merge(setCookie, &text);
    if (merged.isEmpty())
        return;
    // The values are session secrets: only their names reach the log.
    Logger::GetInstance()->Write(
        LOG_DEBUG, "cookie changed and cookie is %s", SessionCookie::Names(merged).constData());
    info.cookies.insert(kCookieKey, text);
    hub->SetLoginInfo(info);
}

} // namespace support
