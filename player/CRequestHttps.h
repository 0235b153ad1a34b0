#pragma once

#include "common/ReplySizeWatch.h"

#include <QEventLoop>
#include <QMap>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QThread;
class QUrl;

namespace player {

// What the HTTP client reads from its program's data hub and reports to it.
// The video player's hub is the default; the music player and the photo
// viewer install their own at start-up and leave the two reports empty, so
// that the service's verification and logout replies go unnoticed there.
struct HttpClientContext
{
    std::function<QString()> userAgent;
    std::function<bool()> testEnvironment;
    std::function<bool()> https;
    // A reply asked for a security check at this address (service code 911).
    std::function<void(const QString &url)> securityCheck;
    // A reply said the sign-in has ended.
    std::function<void()> logout;
};

// One synchronous HTTP exchange of a companion program on the calling
// thread, bounded by a time-out and by the size of its reply. Certificates
// are always checked, the login cookie only ever goes to the service's own
// hosts, and a header holding a line break is never sent.
//   0  the server answered with status 200 (*out holds the body)
//  -1  another status (*out holds its body); no answer, the time-out, a reply
//      over its bound or an unsafe header (*out unchanged)
//   1  ended by Quit from another thread
class CRequestHttps : public QObject
{
    Q_OBJECT
public:
    CRequestHttps();
    ~CRequestHttps() override;

    // Methods 0 GET, 1 POST, 3 HEAD, 4 DELETE. Follows redirects with a
    // cookie jar of its own for the exchange.
    int Request(QString url,
                int method,
                QMap<QString, QString> headers,
                const QByteArray &body,
                QByteArray *out);
    // Methods 0 GET and 1 POST; with form fields a POST sends them as
    // multipart form data in ascending name order. No redirects.
    int RequestMultipart(QString url,
                         int method,
                         QMap<QString, QString> headers,
                         const QByteArray &body,
                         QByteArray *out,
                         const QMap<QString, QString> *formFields);
    // Thread-safe: ends the exchange this object runs or is about to run.
    void Quit();
    // Thread-safe: ends the exchanges of every object living on the thread,
    // and those of objects it creates later, until AllowThread. A worker
    // that owns no client object itself is stopped this way.
    static void QuitThread(QThread *thread);
    static void AllowThread(QThread *thread);

    // The cookies the server set during the last Request.
    QList<QNetworkCookie> GetCookies() const { return m_cookies; }
    // The most the following replies may hold: kDefaultMaxReplyBytes for API
    // replies, ReplySizeWatch::FileBound for a file fetched whole.
    void SetMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // Installed at start-up, before any exchange runs.
    static void SetContext(const HttpClientContext &context);
    // 30 s in production.
    static void SetTimeoutMsForTest(int ms);

private:
    static HttpClientContext Context();
    // Applies the switches; true when the final scheme is https.
    bool RewriteUrl(QString *url, const HttpClientContext &context);
    // False when a header would carry a line break: nothing is sent then.
    bool Prepare(QString *url, QMap<QString, QString> *headers, const HttpClientContext &context);
    void SetRawHeaders(const QMap<QString, QString> &headers);
    QNetworkReply *PostForm(const QMap<QString, QString> &formFields);
    int Finish(QNetworkReply *reply, QByteArray *out, const HttpClientContext &context);
    // False when Quit ended the wait.
    bool Wait(QNetworkReply *reply);
    int GetReplyResult(QNetworkReply *reply, QByteArray *out);
    void CheckReplies(const QByteArray &body, const HttpClientContext &context);

    QNetworkAccessManager *m_manager;
    QNetworkRequest *m_request;
    QEventLoop m_loop;
    QTimer m_timer;
    QList<QNetworkCookie> m_cookies;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
    QPointer<ReplySizeWatch> m_sizeWatch;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_waiting{false};
};

} // namespace player
