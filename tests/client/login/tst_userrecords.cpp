/*
 * Checks the rules for stored user records: how long a key is handed out, when a new record may
 * replace it, how a VIP mark and expiry become a level, and where the head image is kept. The key
 * tests use a CUserData of their own or the shared DataCenter, with Clock set to a chosen moment.
 * Since the clock source is shared too, cleanup() takes it back after each test.
 */
#include "client/core/CUserData.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/records/UserInfo.h"
#include "common/Clock.h"
#include "testing/support/TestMain.h"

class TestUserRecords : public QObject
{
    Q_OBJECT

private slots:
    // Also runs after each data row, so no source outlives the locals that the lambda in keyAge()
    // refers to.
    void cleanup() { Clock::SetSourceForTest({}); }

    // The limit of one day is inclusive: 86400 seconds is kept, 86401 is not. A key time later
    // than the clock gives a negative age and counts as fresh.
    void keyAge_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fresh") << qint64(10) << true;
        QTest::newRow("exactly a day") << qint64(86400) << true;
        QTest::newRow("a day and a second") << qint64(86401) << false;
        QTest::newRow("from the future") << qint64(-500) << true;
    }

    void keyAge()
    {
        QFETCH(qint64, age);
        QFETCH(bool, kept);
        const qint64 fetched = 1700000000;
        Clock::SetSourceForTest([&] { return (fetched + age) * 1000; });
        CUserData model;
        UserInfo info;
        info.userKey = QStringLiteral("key");
        info.userKeyTime = fetched;
        model.SetUserInfo(info, true);

        UserInfo out;
        model.GetUserInfo(&out);
        // A key that is too old is left out of the returned copy, while its time is still
        // reported.
        QCOMPARE(out.userKey.isEmpty(), !kept);
        QCOMPARE(out.userKeyTime, fetched);

        // With the clock back at the fetch time the key appears again, so it was withheld before
        // and not erased.
        Clock::SetSourceForTest([&] { return fetched * 1000; });
        model.GetUserInfo(&out);
        QCOMPARE(out.userKey, QStringLiteral("key")); // the stored key never changes on read
    }

    void keySurvivesRecordWithoutKey()
    {
        Clock::SetSourceForTest([] { return 1700000000LL * 1000; });
        CUserData model;
        UserInfo withKey;
        withKey.userName = QStringLiteral("a");
        withKey.userKey = QStringLiteral("k1");
        withKey.userKeyTime = 1700000000;
        model.SetUserInfo(withKey, true);

        UserInfo newer;
        newer.userName = QStringLiteral("b");
        newer.userKey = QStringLiteral("ignored");
        newer.userKeyTime = 5;
        // With false, the key and its time are both passed over. Taking over the time 5 alone
        // would make "k1" look far older than a day.
        model.SetUserInfo(newer, false);
        UserInfo out;
        model.GetUserInfo(&out);
        QCOMPARE(out.userName, QStringLiteral("b"));
        QCOMPARE(out.userKey, QStringLiteral("k1"));
        QCOMPARE(out.userKeyTime, qint64(1700000000));
    }

    void forcedBlankRecordKeepsKey()
    {
        Clock::SetSourceForTest([] { return 1700000000LL * 1000; });
        DataCenter *center = DataCenter::GetInstance();
        UserInfo info;
        info.userName = QStringLiteral("vip");
        info.vipMark = 255;
        info.userKey = QStringLiteral("k");
        info.userKeyTime = 1700000000;
        center->SetUserInfo(info, true, false);
        // The blank record wipes name and mark, but without the key flag "k" stays.
        center->SetUserInfo(UserInfo(), false, true);
        UserInfo out;
        center->GetUserInfo(&out);
        QVERIFY(out.userName.isEmpty());
        QCOMPARE(out.vipMark, 0);
        QCOMPARE(out.userKey, QStringLiteral("k"));
    }

    // The offset is relative to the current time, and a level needs an expiry strictly later than
    // that. The trial mark 11 is the exception and gives level 1 even after its expiry.
    void vipLevel_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<qint64>("expireOffset");
        QTest::addColumn<int>("level");
        QTest::newRow("long-term") << 0xFFFFF << qint64(100) << 5;
        QTest::newRow("super") << 0x27FF << qint64(100) << 4;
        QTest::newRow("yearly") << 0x3FF << qint64(100) << 3;
        QTest::newRow("monthly 255") << 0xFF << qint64(100) << 2;
        QTest::newRow("monthly 127") << 0x7F << qint64(100) << 2;
        QTest::newRow("monthly 1") << 1 << qint64(100) << 2;
        QTest::newRow("trial") << 11 << qint64(100) << 1;
        QTest::newRow("unknown mark") << 12345 << qint64(100) << 0;
        QTest::newRow("expiry now counts as expired") << 0xFFFFF << qint64(0) << 0;
        QTest::newRow("expired yearly") << 0x3FF << qint64(-1) << 0;
        QTest::newRow("expired trial stays trial") << 11 << qint64(-100) << 1;
    }

    void vipLevel()
    {
        QFETCH(int, mark);
        QFETCH(qint64, expireOffset);
        QFETCH(int, level);
        const qint64 now = 1700000000;
        // The current time is passed in, so this form does not depend on Clock.
        QCOMPARE(GetVipLevel(mark, now + expireOffset, now), level);
    }

    void trialWithoutExpiryUsesClock()
    {
        QCOMPARE(GetVipLevel(11, 0), 1);
        // Without a third argument the expiry is measured against Clock, so it is taken from the
        // same source.
        QCOMPARE(GetVipLevel(0x3FF, Clock::NowSecs() + 3600), 3);
    }

    void headImageInUserFolder()
    {
        DataCenter::GetInstance()->SetLoginInfo({{"cookie", "x=1;"}}, QStringLiteral("321"), 0);
        const QString path = GetHeadImagePath(QStringLiteral("321"));
        // Only the end is compared, as the root folder differs between machines. The id names both
        // the user's folder and the image file, which has no extension.
        QVERIFY2(path.endsWith(QStringLiteral("/User Data/321/head/321")), qPrintable(path));
    }
};

VYN_TEST_MAIN(TestUserRecords)
#include "tst_userrecords.moc"
