#pragma once

#include "FakeRequest.h"
#include "FakeState.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

class FakeService;

// The QR-code host and the QR login of the passport host. The mobile app's
// side is a set of calls: a test scans, confirms or expires a code, and the
// client's next status poll sees it. Every token is a new code.
class FakeQrcode
{
public:
    // GET qrcodeapi /api/1.0/windows/1.0/token, /api/1.0/windows/1.0/qrcode
    // and /get/status/; POST passport /app/1.0/windows/1.0/login/qrcode.
    void AddRoutes(FakeService &service);

    // The uid of the code issued last; empty before the first.
    QString LastUid() const;
    int TokensIssued() const;

    // The phone's steps; false for a code that was never issued.
    bool Scan(const QString &uid);
    // The account that signs in when the client sends the QR login.
    bool Confirm(const QString &uid, qint64 userId);
    bool Expire(const QString &uid);

    // QR logins answered with a session; a confirmed code signs in again when asked.
    int SignIns() const;
    // The session of the last QR login.
    FakeSession LastSession() const;

    // A QR-like picture of the uid: finder squares and modules drawn from its hash.
    static QImage Picture(const QString &uid);

private:
    struct Code
    {
        QString sign;
        qint64 time = 0;
        int status = 0;
        bool expired = false;
        qint64 userId = 0;
    };

    QJsonObject IssueToken();
    QJsonObject Status(const FakeRequest &request);
    QJsonObject SignIn(FakeService &service, const FakeRequest &request);
    bool Update(const QString &uid, const std::function<void(Code &)> &change);

    mutable QMutex m_mutex;
    QMap<QString, Code> m_codes;
    QString m_lastUid;
    int m_issued = 0;
    int m_signIns = 0;
    FakeSession m_lastSession;
};
