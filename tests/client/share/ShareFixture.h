/*
 * Builds another account's files and shares inside the fake service and reads the resulting drive,
 * share and history state back for checks. The constructor adds the sharer, so it must run before
 * the seeding helpers use their default owner. A test then makes folders and files, passes their
 * ids to Share() and opens the address from Link(). State is reached through Edit(), which hands
 * back what its callable returns. The fixture keeps a reference to the FakeApi, which must outlive
 * it.
 */
#pragma once

#include "client/browser/CloudFolderPicker.h"
#include "client/core/DataCenter.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeDriveItems.h"
#include "testing/fakeservice/FakeReceiveRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeUserInfoRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"

#include <QMap>

// Shares of another account (the sharer) that the signed-in account opens,
// seeded straight into the fake's state, and the drive read back.
class ShareFixture
{
public:
    static constexpr qint64 kSharer = 20002;

    explicit ShareFixture(FakeApi &api)
        : m_api(api)
    {
        api.Service().Edit([](FakeState &state) {
            state.AddAccount(kSharer, QStringLiteral("小王"), QStringLiteral("pw"));
            FakeProfile &profile = state.Record(kSharer).profile;
            profile.faceUrl = FakeFaceUrl(ServiceHosts::Host("face"), kSharer);
            profile.faceImage = FakeDriveItems::Picture(7);
            return 0;
        });
    }

    qint64 Folder(const QString &name, qint64 parent = 0, qint64 owner = kSharer)
    {
        return FakeDriveHelpers::AddFolder(m_api.Service(), owner, name, parent, {});
    }

    qint64 File(const QString &name,
                const QByteArray &content,
                qint64 parent = 0,
                const QVariantMap &fields = {},
                qint64 owner = kSharer)
    {
        return FakeDriveHelpers::AddFile(m_api.Service(), owner, name, content, parent, fields);
    }

    // By default the share is in state 1 and has an expireTime of -1. The ids should come from
    // Folder() or File() with the same owner.
    void Share(const QString &code,
               const QList<qint64> &ids,
               const QString &receiveCode,
               int state = 1,
               qint64 expireTime = -1,
               qint64 owner = kSharer)
    {
        m_api.Service().Edit([&](FakeState &fake) {
            FakeShare share;
            share.fileIds = ids;
            share.receiveCode = receiveCode;
            share.state = state;
            share.expireTime = expireTime;
            fake.Record(owner).shares.insert(code, share);
            return 0;
        });
    }

    // Returns a copy taken inside Edit(). An unknown code gives a default FakeShare, so the result
    // alone does not tell a missing share from an empty one.
    FakeShare ShareOf(const QString &code)
    {
        return m_api.Service().Edit([&](FakeState &state) {
            qint64 owner = 0;
            const FakeShare *share = state.FindShare(code, &owner);
            return share ? *share : FakeShare();
        });
    }

    static QString Link(const QString &code, const QString &receiveCode = QString())
    {
        QString link = QStringLiteral("http://") + ServiceHosts::Host(ServiceHosts::kWeb)
                       + QStringLiteral("/s/") + code;
        if (!receiveCode.isEmpty())
            link += QStringLiteral("?password=") + receiveCode;
        return link;
    }

    // name -> content below a folder of an account, folders as "<folder>".
    QMap<QString, QByteArray> DriveBelow(qint64 owner, qint64 folder, const QString &prefix = {})
    {
        QMap<QString, QByteArray> found;
        // The children are copied out before the loop, so the recursion starts its own Edit()
        // rather than nesting inside this one.
        const QList<FakeEntry> children
            = m_api.Service().Edit([&](FakeState &state) { return state.Children(owner, folder); });
        for (const FakeEntry &child : children) {
            const QString path = prefix + child.name;
            // A folder a holding b.txt gives the keys "a" and "a/b.txt". Of two siblings with the
            // same name, the later one wins.
            found.insert(path, child.folder ? QByteArray("<folder>") : child.content);
            if (child.folder)
                found.insert(DriveBelow(owner, child.id, path + QLatin1Char('/')));
        }
        return found;
    }

    QList<FakeHistoryEntry> History(qint64 owner = FakeApi::kUserId)
    {
        return m_api.Service().Edit(
            [&](FakeState &state) { return state.Record(owner).receiveHistory; });
    }

    // Puts the share routes back after a test answered them with a fixture.
    void ResetRoutes()
    {
        // Faults go before the routes are added again. Accounts, files and shares stay, while
        // recorded requests, the test picker and cached folders are dropped.
        m_api.Service().ClearFaults();
        AddReceiveRoutes(m_api.Service());
        m_api.Service().ClearRequests();
        CloudFolderPicker::SetPickerForTest({});
        DataCenter::GetInstance()->ClearDirNodes();
    }

private:
    FakeApi &m_api;
};
