#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// The facade over the service's HTTP API: one process-wide object whose
// operations each run one exchange (or a short sequence) on the calling
// thread. Operations keep their state on the stack, so any thread may call.
class Requester : public QObject
{
    Q_OBJECT
public:
    static Requester *GetInstance();

    // 1 when the reply is a JSON object whose "state" is true, else -1.
    int ParseStateReply(QByteArray reply);

    // What most operations send: the signed-in headers, encoded mode allowed,
    // the time-out on. Returns CRequestHttps's result; the body goes to *reply.
    struct ApiCall
    {
        QString url;
        int method = 0; // 0 GET, 1 POST
        QByteArray body;
        bool encodeBodyAsData = false;
        bool rewriteUrl = true;
        bool ecAllowed = true;
        bool useTimeout = true;
    };
    static int Send(const ApiCall &call, QByteArray *reply, QString *messageKey = nullptr);

    // "k1=v1&k2=v2" with every value percent-encoded, so that a "+" or "&" in
    // a name, account or code cannot change the request.
    static QString FormText(const QList<QPair<QString, QString>> &fields);

private:
    Requester();
};
