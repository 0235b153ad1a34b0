/*
 * Makes a network request look synchronous by running a local event loop until the reply finishes,
 * the timer fires or Quit is called. Request rewrites the address, settles the headers and sends,
 * then Wait blocks and Result turns the reply into a code. The object belongs to the thread that
 * created it and makes the request; Quit is for other threads and reaches it through two atomic
 * flags and a queued call.
 */
#include "CRequestHttps.h"

#include "CLoginData.h"
#include "common/HttpMethods.h"
#include "common/ReplySizeWatch.h"
#include "common/RequestRules.h"
#include "common/ServiceHosts.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace docviewer {
namespace {
std::atomic<int> s_timeoutMs{30000};
} // namespace

CRequestHttps::CRequestHttps()
    : m_manager(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
}

CRequestHttps::~CRequestHttps() = default;

void CRequestHttps::SetTimeoutMs(int ms)
{
    s_timeoutMs = ms;
}

QUrl CRequestHttps::RewriteUrl(const QUrl &url, bool testEnvironment, bool https)
{
    if (!url.isValid())
        return url;
    QUrl result = url;
    // The test switch takes precedence, and the scheme is then left alone. The first host label
    // equal to the main domain's first label is swapped: with labels "main" and "test", a.main.c
    // becomes a.test.c.
    if (testEnvironment) {
        const QString label = ServiceHosts::MainDomain().section(QLatin1Char('.'), 0, 0);
        const QString test = ServiceHosts::TestDomain().section(QLatin1Char('.'), 0, 0);
        QStringList labels = result.host().split(QLatin1Char('.'));
        const int at = labels.indexOf(label);
        if (at >= 0) {
            labels[at] = test;
            result.setHost(labels.join(QLatin1Char('.')));
        }
    } else if (https && result.scheme() == QLatin1String("http")) {
        result.setScheme(QStringLiteral("https"));
    }
    return result;
}

int CRequestHttps::Request(QString url,
                           int method,
                           QMap<QString, QString> headers,
                           const QByteArray &body,
                           QByteArray *out)
{
    CLoginData *hub = CLoginData::GetInstance();
    const QUrl address = RewriteUrl(QUrl(url), hub->IsTestEnvironment(), hub->IsHttpsOn());
    headers.insert(QStringLiteral("User-Agent"), hub->GetUserAgent());
    // Runs on the rewritten address, so the cookie is judged by the host that is really contacted.
    // The header check follows so that it covers the user agent as well.
    RequestRules::KeepCookieHome(address.toString(), &headers);
    if (!RequestRules::HeadersAreSafe(headers))
        return -1;
    QNetworkRequest request(address);
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key().toLatin1(), it.value().toLatin1());
    // Under this policy Qt follows a redirect only after the reply's redirectAllowed signal. This
    // class does not emit it, so the reply goes to GuardRedirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = HttpMethods::Send(m_manager, request, method, body);
    if (!reply)
        return -1;
    RequestRules::GuardRedirects(reply, request.hasRawHeader("cookie"));
    // A reply over the bound is aborted, which finishes it and ends the wait.
    const ReplySizeWatch *watch = ReplySizeWatch::Watch(reply, kDefaultMaxReplyBytes);
    if (!Wait(reply))
        return 1;
    return Result(reply, watch, out);
}

bool CRequestHttps::Wait(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    // Not restarted by progress, so the limit covers the whole wait.
    m_timer.start(s_timeoutMs);
    // Set before m_aborted is read, while Quit writes m_aborted before it reads m_waiting.
    // Whichever comes first, one side sees the other, and no Quit is missed.
    m_waiting = true;
    // A Quit that came before the wait has already queued no quit for this loop.
    if (!m_aborted && reply->isRunning())
        m_loop.exec();
    m_waiting = false;
    m_timer.stop();
    if (m_aborted) {
        reply->abort();
        reply->deleteLater();
        return false;
    }
    return true;
}

int CRequestHttps::Result(QNetworkReply *reply, const ReplySizeWatch *watch, QByteArray *out)
{
    int result = -1;
    // Wait returns true after a time-out too; a reply that is still running is how it is told
    // apart.
    if (reply->isRunning())
        reply->abort(); // the time-out ran out
    m_etag = QString::fromLatin1(reply->rawHeader("ETag"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch->TooLarge()) {
        qDebug() << "reply over" << watch->MaxBytes() << "bytes:" << reply->url().host();
    } else if (RequestRules::BodyIsWhole(reply)) {
        *out = reply->readAll();
        // The body is handed over for other statuses as well: a whole 404 reply fills out and
        // still gives -1.
        result = status.toInt() == 200 ? 0 : -1;
    } else {
        qDebug() << "request failed:" << reply->url().host() << reply->errorString();
    }
    reply->deleteLater();
    return result;
}

void CRequestHttps::Quit()
{
    // Never reset, so later requests on this object also end with 1 once they reach Wait.
    m_aborted = true;
    // Queued, so that it runs inside the loop on its own thread; a quit made just before exec
    // would be lost.
    if (m_waiting)
        QMetaObject::invokeMethod(
            &m_loop, [loop = &m_loop] { loop->quit(); }, Qt::QueuedConnection);
}

} // namespace docviewer
