#pragma once

#include "testing/fakeservice/FakeService.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The fake service with the document routes and a signed-in account, reached
// as the process's HTTP proxy; the viewer's data hub holds the login.
class FakeDocService
{
public:
    static constexpr qint64 kUserId = 10001;

    FakeDocService();
    ~FakeDocService();

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return m_service; }
    quint16 Port() const { return m_service.Port(); }
    QString CookieText() const { return m_cookie; }

    // A file of the account; fields steer its preview (see FakeDocumentRoutes).
    qint64 AddFile(const QString &name,
                   const QByteArray &content,
                   const QVariantMap &fields = {},
                   qint64 parentId = 0);
    QString PickCode(qint64 entryId);
    // Requests to one host label and path, oldest first.
    QList<FakeRequest> RequestsTo(const QString &label, const QByteArray &path) const;

private:
    FakeService m_service;
    QString m_cookie;
    bool m_running = false;
};
