#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QMap>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class ReplySizeWatch;

namespace support {

// One synchronous HTTP exchange of the message client, waiting in a local
// event loop on the calling thread: the data hub's user agent and address
// switches, redirects followed, no cookie kept between exchanges, the login
// cookie renewed from the reply's session cookies, the reply bounded by
// kDefaultMaxReplyBytes and no header sent that holds a line break.
class CRequestHttps : public QObject
{
    Q_OBJECT
public:
    enum Method { Get = 0, Post = 1, Head = 3, Delete = 4 };

    CRequestHttps();
    ~CRequestHttps() override;

    // 0 when the server answered 200; -1 otherwise, out then holding the
    // server's body or the error's text.
    int Request(
        QString url, int method, QMap<QString, QString> headers, QByteArray body, QByteArray &out);

    // Applies the test-environment and HTTPS switches; true when the final
    // scheme is "https". An invalid address stays as it is.
    static bool CheckHost(QString &url);
    // Merges the session pairs of a Set-Cookie header into the stored login.
    static void UpdateCookie(const QString &setCookie);

private:
    QNetworkReply *Send(int method, const QByteArray &body);
    bool Wait(QNetworkReply *reply);
    int ReadReply(QNetworkReply *reply, const ReplySizeWatch *watch, QByteArray &out);

    QNetworkAccessManager *m_manager;
    QNetworkRequest *m_request;
    QEventLoop m_loop;
};

} // namespace support
