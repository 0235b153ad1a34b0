#pragma once

#include "testing/fakeservice/FakeService.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

// Reply fixtures written with single quotes: "{'state':true}".
QByteArray Json(QByteArray text);

// The fake service with every API family's routes, reached by the client as
// its HTTP proxy, and a signed-in account whose login the client holds.
// Plain HTTP with the real body codec, as the client runs by default; tests
// read requests as the service decoded them.
class FakeApi
{
public:
    static constexpr qint64 kUserId = 10001;

    FakeApi();
    ~FakeApi();

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return *m_service; }

    // Answers a route of the API host with a fixed reply (a fixture).
    void
    Answer(const QString &method, const QByteArray &path, const QByteArray &body, int status = 200);
    // The requests of one method and path, oldest first.
    QList<FakeRequest> RequestsTo(const QString &method, const QByteArray &path) const;
    // The last request; empty when none was made.
    FakeRequest LastRequest() const;

    // Fields set values the routes answer with in place of the entry's own.
    qint64 AddFolder(const QString &name, qint64 parentId = 0, const QVariantMap &fields = {});
    qint64 AddFile(const QString &name,
                   const QByteArray &content,
                   qint64 parentId = 0,
                   const QVariantMap &fields = {});
    QString PickCode(qint64 entryId);

    // The query without the codec's token.
    static QByteArray PlainQuery(const FakeRequest &request);
    // The client forgets its login.
    static void SignOutClient();

private:
    std::unique_ptr<FakeService> m_service;
    bool m_running = false;
};
