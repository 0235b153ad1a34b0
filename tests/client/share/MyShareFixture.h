#pragma once

#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeShareHelpers.h"

#include <QtTest>

// The signed-in account's own shares, seeded straight into the fake's state
// by a few words each, on a clock the test holds still, and the share list's
// pages served into the folder cache as the file-system thread would.
//
// Words: "active" (valid for a week), "expired" (expired a minute ago),
// "forever" (never expires), "review", "failed", "snapfail", "auto"
// (automatic renewal on), "code" (access code "k9m2"), "appeal" (blocked
// content that may be appealed).
class MyShareFixture
{
public:
    static constexpr qint64 kNow = 1800000000;
    static constexpr const char *kCode = "k9m2";

    explicit MyShareFixture(FakeApi &api)
        : m_api(api)
    {
        Clock(kNow);
    }
    ~MyShareFixture() { Clock(0); }

    void Add(const QString &code, const QString &words, qint64 createTime = 0)
    {
        FakeShare share;
        share.title = QStringLiteral("分享") + code;
        share.createTime = createTime == 0 ? kNow - 3600 : createTime;
        share.expireTime = kNow + 7 * 86400;
        share.duration = QStringLiteral("7");
        for (const QString &word : words.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("expired"))
                share.expireTime = kNow - 60;
            else if (word == QLatin1String("forever"))
                share.expireTime = -1;
            else if (word == QLatin1String("review"))
                share.state = 0;
            else if (word == QLatin1String("failed"))
                share.state = 2;
            else if (word == QLatin1String("snapfail"))
                share.state = 9;
            else if (word == QLatin1String("auto"))
                share.autoRenewal = true;
            else if (word == QLatin1String("code"))
                share.receiveCode = QString::fromLatin1(kCode);
            else if (word == QLatin1String("appeal"))
                share.haveVioFile = share.canGlobalAppeal = true;
            else
                QVERIFY2(word == QLatin1String("active"), qPrintable(word));
        }
        FakeShareHelpers::AddShare(m_api.Service(), FakeApi::kUserId, code, share);
    }

    void Vip(bool vip)
    {
        m_api.Service().Edit([vip](FakeState &state) {
            state.Record(FakeApi::kUserId).profile.mark = vip ? 1 : 0;
            return 0;
        });
    }

    FakeShare Share(const QString &code, bool *found = nullptr)
    {
        return FakeShareHelpers::ShareOf(m_api.Service(), FakeApi::kUserId, code, found);
    }

    // Answers the page request the list left in the data centre.
    void Serve()
    {
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        QCOMPARE(request.cid, QString::fromLatin1(ShareFolderId));
        CDirNode page;
        page.SetId(request.cid);
        page.SetRequestPage(request.page);
        QCOMPARE(CFileSystemThread::LoadSharePage(request, &page), 1);
        DataCenter::GetInstance()->SetDirNode(page);
    }

    // Forgets every share, the cached list and the recorded requests.
    void Reset()
    {
        m_api.Service().Edit([](FakeState &state) {
            FakeUserRecord &record = state.Record(FakeApi::kUserId);
            record.shares.clear();
            record.profile.mark = 0;
            return 0;
        });
        m_api.Service().ClearRequests();
        DataCenter::GetInstance()->ClearDirNodes();
    }

    static QString Url(const QString &code)
    {
        return QStringLiteral("http://") + ServiceHosts::Host(ServiceHosts::kWeb)
               + QStringLiteral("/s/") + code;
    }

    static QString AppealUrl(const QString &code)
    {
        return ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/"))
               + QStringLiteral("?ct=public_share&ac=appeal&source=4&source_key=snap_") + code;
    }

private:
    void Clock(qint64 now)
    {
        m_api.Service().Edit([now](FakeState &state) {
            state.SetNow(now);
            return 0;
        });
    }

    FakeApi &m_api;
};
