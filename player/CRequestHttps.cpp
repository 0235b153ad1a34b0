/*
 * Runs an HTTP exchange to its end on the calling thread by spinning a local event loop. Both
 * request methods go through Prepare, which settles address and headers, then send, then pass the
 * reply to Finish, where Wait runs the loop, GetReplyResult reads the body and CheckReplies
 * reports what a good body says about the sign-in. Another thread can end the wait through Quit or
 * QuitThread; a shared table of live objects and stopped threads, under one mutex, makes that
 * reach objects made before and after the call.
 */
#include "CRequestHttps.h"

#include "DataCenter.h"
#include "common/HttpMethods.h"
#include "common/Logger.h"
#include "common/NetworkCookie.h"
#include "common/RequestRules.h"
#include "common/ServiceHosts.h"

#include <QHttpMultiPart>
#include <QMultiHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>

namespace player {

namespace {
std::atomic<int> s_timeoutMs{30000};
// Live exchanges by the thread they run on, and the threads told to quit.
QMutex s_threadsMutex;
// A multi-hash, since one thread may hold several clients at a time.
QMultiHash<QThread *, CRequestHttps *> s_live;
QSet<QThread *> s_quitThreads;

HttpClientContext PlayerContext()
{
    return {[] { return DataCenter::GetInstance()->GetUserAgent(); },
            [] { return DataCenter::GetInstance()->IsTestEnvironment(); },
            [] { return DataCenter::GetInstance()->IsHttps(); },
            [](const QString &url) { DataCenter::GetInstance()->SetUserAbnormal(true, url); },
            [] {
                bool logout = false;
                // Reports a logout only when none is set yet, so that a text stored with an
                // earlier one is not replaced by an empty one.
                DataCenter::GetInstance()->GetLogout(&logout, nullptr);
                if (!logout)
                    DataCenter::GetInstance()->SetLogout(true, QString());
            }};
}

QMutex &ContextMutex()
{
    static QMutex mutex;
    return mutex;
}

// Callers hold ContextMutex while they use the reference. The player's context is built on first
// use, and SetContext replaces it.
HttpClientContext &InstalledContext()
{
    static HttpClientContext context = PlayerContext();
    return context;
}

} // namespace

CRequestHttps::CRequestHttps()
    : m_manager(new QNetworkAccessManager)
    , m_request(new QNetworkRequest)
{
    m_timer.setSingleShot(true);
    // The timer and the reply's finished signal quit the same loop; Wait tells them apart
    // afterwards by isFinished.
    connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    // Registering and looking up the thread under one lock leaves no gap: QuitThread either finds
    // this object in the table or has already marked the thread.
    QMutexLocker lock(&s_threadsMutex);
    s_live.insert(thread(), this);
    if (s_quitThreads.contains(thread()))
        m_quit = true;
}

CRequestHttps::~CRequestHttps()
{
    {
        // Unregistered before anything is torn down, so QuitThread cannot call Quit on a
        // half-destroyed object. The key is thread() here as in the constructor, so the object has
        // to stay on the thread it was made on.
        QMutexLocker lock(&s_threadsMutex);
        s_live.remove(thread(), this);
    }
    delete m_manager;
    delete m_request;
}

void CRequestHttps::SetContext(const HttpClientContext &context)
{
    QMutexLocker lock(&ContextMutex());
    InstalledContext() = context;
}

// Returns a copy, so the callbacks run without the lock and an exchange keeps one context from
// start to end.
HttpClientContext CRequestHttps::Context()
{
    QMutexLocker lock(&ContextMutex());
    return InstalledContext();
}

void CRequestHttps::SetTimeoutMsForTest(int ms)
{
    s_timeoutMs = ms;
}

int CRequestHttps::Request(QString url,
                           int method,
                           QMap<QString, QString> headers,
                           const QByteArray &body,
                           QByteArray *out)
{
    // Nothing clears m_quit: once quit, this object answers each later request with 1. AllowThread
    // helps only objects created after it.
    if (m_quit)
        return 1;
    const HttpClientContext context = Context();
    if (!Prepare(&url, &headers, context))
        return -1;
    // Each hop is checked: see RequestRules::AllowRedirect.
    m_request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::UserVerifiedRedirectPolicy);
    // A fresh jar per exchange: cookies set during redirects reach the next
    // hops, and none of them outlives the exchange.
    auto *jar = new NetworkCookie;
    // The manager takes ownership and drops the jar of the exchange before, so this one can still
    // be read after the wait.
    m_manager->setCookieJar(jar);
    QNetworkReply *reply = HttpMethods::Send(m_manager, *m_request, method, body);
    if (!reply)
        return -1;
    // Has to be in place before the wait, as redirects arrive while the loop runs.
    RequestRules::GuardRedirects(reply, m_request->hasRawHeader("cookie"));
    const int result = Finish(reply, out, context);
    // Taken whatever the result. A request that returns earlier leaves the cookies of the previous
    // one.
    m_cookies = jar->GetAllCookies();
    return result;
}

int CRequestHttps::RequestMultipart(QString url,
                                    int method,
                                    QMap<QString, QString> headers,
                                    const QByteArray &body,
                                    QByteArray *out,
                                    const QMap<QString, QString> *formFields)
{
    if (m_quit)
        return 1;
    const HttpClientContext context = Context();
    if (!Prepare(&url, &headers, context))
        return -1;
    // Set after Prepare, which replaces the whole request and its attributes. With redirects left
    // alone, a 302 comes back as -1.
    m_request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nullptr;
    // Other methods leave the reply null and end in -1. Form fields count only for a POST, where
    // they take the place of the body.
    if (method == 0 || method == 1)
        reply = method == 1 && formFields ? PostForm(*formFields)
                                          : HttpMethods::Send(m_manager, *m_request, method, body);
    if (!reply)
        return -1;
    return Finish(reply, out, context);
}

bool CRequestHttps::Prepare(QString *url,
                            QMap<QString, QString> *headers,
                            const HttpClientContext &context)
{
    // The order matters: the cookie is judged by the address after the switches, and the header
    // check comes last so that it covers the inserted User-Agent as well.
    RewriteUrl(url, context);
    if (context.userAgent)
        headers->insert(QStringLiteral("User-Agent"), context.userAgent());
    RequestRules::KeepCookieHome(*url, headers);
    // A cookie from the channel that holds CR or LF would add headers of its own.
    if (!RequestRules::HeadersAreSafe(*headers))
        return false;
    *m_request = QNetworkRequest(QUrl(*url, QUrl::TolerantMode));
    SetRawHeaders(*headers);
    return true;
}

bool CRequestHttps::RewriteUrl(QString *url, const HttpClientContext &context)
{
    QUrl parsed(*url, QUrl::TolerantMode);
    // An address that does not parse stays as it was given.
    if (!parsed.isValid())
        return false;
    // A switch without a callback counts as off.
    ServiceHosts::ApplySwitches(&parsed,
                                context.testEnvironment && context.testEnvironment(),
                                context.https && context.https());
    *url = parsed.toString(QUrl::PrettyDecoded);
    return parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

void CRequestHttps::SetRawHeaders(const QMap<QString, QString> &headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        m_request->setRawHeader(it.key().toLatin1(), it.value().toLatin1());
}

QNetworkReply *CRequestHttps::PostForm(const QMap<QString, QString> &formFields)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = formFields.cbegin(); it != formFields.cend(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
        part.setBody(it.value().toLatin1());
        multipart->append(part);
    }
    QNetworkReply *reply = m_manager->post(*m_request, multipart);
    multipart->setParent(reply); // lives exactly as long as the reply
    return reply;
}

int CRequestHttps::Finish(QNetworkReply *reply, QByteArray *out, const HttpClientContext &context)
{
    // On false Wait has already released the reply; otherwise GetReplyResult does so.
    if (!Wait(reply))
        return 1;
    const int result = GetReplyResult(reply, out);
    if (result == 0)
        CheckReplies(*out, context);
    return result;
}

bool CRequestHttps::Wait(QNetworkReply *reply)
{
    // A quit sent before exec has no effect on the loop, which is why a reply that is already
    // finished must skip the loop below.
    connect(reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    // A reply over its bound is aborted, which finishes it and ends the wait.
    m_sizeWatch = ReplySizeWatch::Watch(reply, m_maxReplyBytes);
    m_timer.start(s_timeoutMs);
    if (!reply->isFinished()) {
        // Raised before m_quit is read, while Quit sets m_quit before it reads m_waiting. Whatever
        // the timing, at least one side sees the other, so a Quit cannot be lost and leave the
        // loop running until the time-out.
        m_waiting = true;
        // A Quit that came before this point posts no quit to the loop.
        if (!m_quit)
            m_loop.exec();
        m_waiting = false;
    }
    m_timer.stop();
    // Tested first, so a reply that finished just as Quit came is dropped too.
    if (m_quit) {
        Logger::GetInstance()->Write(LOG_INFO, "RequestHttps quit");
        reply->abort();
        reply->deleteLater();
        return false;
    }
    // A time-out still returns true: the aborted reply goes on to GetReplyResult, which handles
    // and deletes it like other failures.
    if (!reply->isFinished()) {
        Logger::GetInstance()->Write(LOG_INFO, "RequestHttps is timeout");
        reply->abort();
    }
    return true;
}

void CRequestHttps::QuitThread(QThread *thread)
{
    // Held through the calls to Quit: a destructor on another thread waits for this lock, so the
    // listed objects stay alive. Quit itself takes no lock and cannot deadlock here.
    QMutexLocker lock(&s_threadsMutex);
    s_quitThreads.insert(thread);
    const QList<CRequestHttps *> live = s_live.values(thread);
    for (CRequestHttps *http : live)
        http->Quit();
}

void CRequestHttps::AllowThread(QThread *thread)
{
    QMutexLocker lock(&s_threadsMutex);
    s_quitThreads.remove(thread);
}

void CRequestHttps::Quit()
{
    m_quit = true;
    // Queued, so the quit runs on the loop's own thread and is also picked up when exec has not
    // quite begun.
    if (m_waiting)
        QMetaObject::invokeMethod(
            &m_loop, [loop = &m_loop] { loop->quit(); }, Qt::QueuedConnection);
}

int CRequestHttps::GetReplyResult(QNetworkReply *reply, QByteArray *out)
{
    // Comes before the status, which may well be 200 for a reply cut off at its bound.
    if (m_sizeWatch && m_sizeWatch->TooLarge()) {
        Logger::GetInstance()->Write(
            LOG_INFO, "RequestHttps reply over %lld bytes", m_sizeWatch->MaxBytes());
        reply->abort();
        reply->deleteLater();
        return -1;
    }
    int result = -1;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (RequestRules::BodyIsWhole(reply)) {
        *out = reply->readAll();
        // Only 200 counts as success: a 204 gives -1 although *out has been replaced. A missing
        // status reads as 0 and gives -1 too.
        result = status.toInt() == 200 ? 0 : -1;
    } else {
        RequestRules::LogFailedReply(reply);
    }
    // Affects the log alone; a 200 body that contains these digits still gives 0.
    if (out->contains("404"))
        Logger::GetInstance()->Write(LOG_DEBUG, "url is error");
    reply->deleteLater();
    return result;
}

void CRequestHttps::CheckReplies(const QByteArray &body, const HttpClientContext &context)
{
    QString url;
    // The callback is tested first, so a program without one skips the search of the body.
    if (context.securityCheck && RequestRules::AsksSecurityCheck(body, &url)) {
        Logger::GetInstance()->Write(
            LOG_DEBUG,
            "url is %s",
            qPrintable(RequestRules::LoggedUrl(QUrl(url, QUrl::TolerantMode))));
        // Runs on the requesting thread before the request returns, so a slow callback holds up
        // the caller.
        context.securityCheck(url);
        Logger::GetInstance()->Write(LOG_INFO, "911");
    }
    RequestRules::Logout ended;
    // Independent of the check above: one body can set off both reports.
    if (context.logout && RequestRules::EndsSignIn(body, &ended)) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "user is logout, errno is %d, errorNo is %d, error is %s",
                                     ended.errNo,
                                     ended.errNoLong,
                                     ended.error.toUtf8().constData());
        context.logout();
    }
}

} // namespace player
