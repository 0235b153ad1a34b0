#pragma once

#include <QEventLoop>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;
class ReplySizeWatch;

namespace docviewer {

// One synchronous HTTP exchange on the calling thread, with the switches and
// user agent of the data hub and the request rules every program shares (the
// login cookie kept home, redirects checked, no header with a line break, the
// reply bounded by kDefaultMaxReplyBytes):
//   0  the service answered with status 200
//  -1  network error, time-out, another status, a reply over its bound or an
//      unsafe header
//   1  ended by Quit from another thread
class CRequestHttps : public QObject
{
    Q_OBJECT
public:
    enum Method { Get = 0, Post = 1, Head = 3, Delete = 4 };

    CRequestHttps();
    ~CRequestHttps() override;

    int Request(QString url,
                int method,
                QMap<QString, QString> headers,
                const QByteArray &body,
                QByteArray *out);
    // Thread-safe; the object serves no exchange after it.
    void Quit();
    QString GetETag() const { return m_etag; }

    // The test-environment and HTTPS switches applied to an address.
    static QUrl RewriteUrl(const QUrl &url, bool testEnvironment, bool https);
    // 30 s in production; tests shorten it.
    static void SetTimeoutMs(int ms);

private:
    bool Wait(QNetworkReply *reply);
    int Result(QNetworkReply *reply, const ReplySizeWatch *watch, QByteArray *out);

    QNetworkAccessManager *m_manager;
    QEventLoop m_loop;
    QTimer m_timer;
    QString m_etag;
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_waiting{false};
};

} // namespace docviewer
