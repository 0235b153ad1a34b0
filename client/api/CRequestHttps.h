#pragma once

#include "HttpRequestInfo.h"
#include "MultipartRequestInfo.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One synchronous HTTP exchange on the calling thread, with the service's
// protocol rules: URL switches, encoded bodies, user agent, session cookies,
// and the forced-logout and security-check replies.
//   0  the service answered with status 200
//  -1  network error, time-out, or another status (its body in *out)
//   1  aborted by Quit from another thread
//  -2  an encoded reply that does not decode (the raw body in *out)
class CRequestHttps : public QObject
{
    Q_OBJECT
public:
    CRequestHttps();
    ~CRequestHttps() override;

    int Request(HttpRequestInfo info);
    int RequestMultipart(MultipartRequestInfo info);
    // Thread-safe: ends the exchange another thread is waiting on.
    void Quit();
    // On the exchange's thread, before the exchange: a Quit from now on ends
    // the next exchange at once, also one that has not started yet. Without
    // it a Quit before an exchange lets that exchange run to its end.
    void EndAtOnceOnQuit() { m_endAtOnce = true; }

    QString GetETag() const { return m_etag; }
    QList<QNetworkCookie> GetCookies() const { return m_cookies; }
    // The message key of this object's last data-encoded body, for decoding
    // the "data" field of its reply.
    QString GetMessageKey() const { return m_messageKey; }

    // 30 s in production; tests shorten it.
    static void SetTimeoutMs(int ms);

public slots:
    void onTimeout();

private:
    void StartRequest(const QString &url);
    // The current address without its query, for log lines.
    QString LoggedAddress() const;
    bool RewriteUrl(QString *url, bool rewrite);
    bool EncodeRequest(HttpRequestInfo *info);
    void SetRawHeaders(QMap<QString, QString> headers);
    // False when the exchange must end before it is sent.
    bool BeginExchange();
    bool Wait(QNetworkReply *reply, bool useTimeout);
    static bool HeadersAreSafe(const QMap<QString, QString> &headers, QByteArray *out);
    int GetReplyResult(QNetworkReply *reply, QByteArray *out);
    bool DecodeReply(const QString &url, QByteArray *out);
    void UpdateSessionCookie(QString header);
    // abnormalClears: the security check's clears when the request went.
    void CheckSecurityVerify(QByteArray *body, quint64 abnormalClears);
    bool CheckLogout(QByteArray *body);

    QNetworkAccessManager *m_manager;
    QNetworkRequest *m_request;
    QList<QNetworkCookie> m_cookies;
    QString m_etag;
    QString m_messageKey;
    QEventLoop m_loop;
    QTimer m_timer;
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_waiting{false};
    bool m_abortedAtStart = false;
    bool m_endAtOnce = false;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
    QPointer<ReplySizeWatch> m_sizeWatch;
    mutable QMutex m_urlMutex; // the address is logged from Quit on another thread
    QString m_loggedUrl;
};
