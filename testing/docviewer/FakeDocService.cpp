/*
 * Runs a local fake service as the process's HTTP proxy with one account signed in. The
 * constructor sets up routes, proxy, account and login data in that order, and the destructor
 * takes proxy and login back. The other methods add files or look up entries and recorded requests
 * in the same service.
 */
#include "FakeDocService.h"

#include "docviewer/CLoginData.h"
#include "testing/fakeservice/FakeDocumentRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"

#include <QNetworkProxy>

FakeDocService::FakeDocService()
{
    FakeDocumentRoutes::Register(m_service);
    m_running = m_service.Start();
    // The port is read only after Start. The setting is process-wide and reaches Qt networking
    // that sets no proxy of its own.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    const FakeSession session = m_service.Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("tester"), QStringLiteral("secret"));
        return state.SignIn(kUserId);
    });
    m_cookie = QString::fromLatin1(session.CookieText());
    docviewer::CLoginData *hub = docviewer::CLoginData::GetInstance();
    hub->SetLoginData({{QStringLiteral("cookie"), m_cookie}}, QString::number(kUserId));
    hub->SetSwitches(0);
    hub->SetUserAgent(QStringLiteral("36.0.0"));
}

FakeDocService::~FakeDocService()
{
    m_service.Stop();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // The hub is shared through GetInstance, so the login would otherwise remain after this object
    // is gone.
    docviewer::CLoginData::GetInstance()->SetLoginData({}, QString());
}

qint64 FakeDocService::AddFile(const QString &name,
                               const QByteArray &content,
                               const QVariantMap &fields,
                               qint64 parentId)
{
    return m_service.Edit([&](FakeState &state) {
        FakeEntry entry;
        entry.userId = kUserId;
        entry.parentId = parentId;
        entry.name = name;
        entry.content = content;
        entry.fields = fields;
        return state.AddEntry(entry);
    });
}

QString FakeDocService::PickCode(qint64 entryId)
{
    return m_service.Edit([entryId](FakeState &state) {
        // The id must belong to an existing entry, such as one AddFile returned, because the
        // result is dereferenced here.
        return FakeRouteHelpers::PickCodeOf(*state.Entry(entryId));
    });
}

QList<FakeRequest> FakeDocService::RequestsTo(const QString &label, const QByteArray &path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_service.Requests()) {
        if (request.label == label && request.path == path)
            found << request;
    }
    return found;
}
