#pragma once

#include "testing/fakeservice/FakeService.h"

#include <QVariantMap>

// A fake service with the real codec, set as the whole process's HTTP proxy,
// holding one signed-in account whose cookie the client's login model carries.
// Meant as a member of a test object: Start in initTestCase, Reset in init.
class ApiFixture
{
public:
    static constexpr qint64 kUserId = 10001;

    // Loads the client's codec binding, starts the service and signs in.
    bool Start();
    // Plain HTTP with encoded bodies, no faults, no recorded requests, signed in.
    void Reset();
    FakeService &Service() { return m_service; }

    void SignIn();
    void SignOut();

    // Drive entries of the account; 0 is the drive's root.
    qint64 AddFolder(qint64 parentId, const QString &name, const QVariantMap &fields = {});
    qint64 AddFile(qint64 parentId,
                   const QString &name,
                   const QByteArray &content,
                   const QVariantMap &fields = {});
    // Requests the service received for a path.
    QList<FakeRequest> RequestsTo(const QByteArray &path) const;

private:
    FakeService m_service;
};
