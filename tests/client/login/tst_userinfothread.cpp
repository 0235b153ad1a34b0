/*
 * Runs the user-info thread against a fake service and checks what it leaves behind: the user
 * record and key in DataCenter and the face image on disk. Each test shapes the account on the
 * service, starts the thread through ThreadManager, polls for the outcome and then reads the
 * service's request log to see which steps ran. DataCenter, the image file and the service outlive
 * a single test, so init() resets them before each one, and cleanup() stops the thread and drops
 * the faults after it.
 */
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/core/VipLevel.h"
#include "client/login/CUserInfoThread.h"
#include "client/login/LoginThreads.h"
#include "client/records/UserInfo.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeUserInfoRoutes.h"
#include "testing/fakeservice/UploadRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QFile>

namespace {
constexpr qint64 kUserId = FakeApi::kUserId;
const QString kId = QStringLiteral("userinfo");
const QByteArray kInfoPath = "/pc/user/login_info";
const QByteArray kKeyPath = "/app/user/info";
// Has the user id written out, so it must agree with the address that FaceUrl() builds from
// kUserId.
const QByteArray kFacePath = "/face/10001";

UserInfo StoredUser()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    return user;
}

// Gives an empty array while the file can't be opened, so QTRY_COMPARE can poll it until the
// thread has written the image.
QByteArray HeadImage()
{
    QFile file(GetHeadImagePath(QString::number(kUserId)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Running()
{
    return !ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_USERINFO, kId);
}
} // namespace

class TestUserInfoThread : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;

    int Count(const QByteArray &path) const { return m_api.RequestsTo("GET", path).size(); }

    // Also used while the thread runs, to change what its next read of the record returns.
    void SetProfile(const QString &name, const QString &faceUrl, const QByteArray &image, int mark)
    {
        m_api.Service().Edit([&](FakeState &state) {
            state.AddAccount(kUserId, name, QStringLiteral("secret"));
            FakeProfile &profile = state.Record(kUserId).profile;
            profile.faceUrl = faceUrl;
            profile.faceImage = image;
            profile.mark = mark;
            // Thirty days ahead, so that mark 1023 counts as a running membership, level 3, and
            // not as an expired one.
            profile.expire = QDateTime::currentSecsSinceEpoch() + 86400 * 30;
            profile.userKey = QStringLiteral("key-1");
        });
    }

    static QString FaceUrl() { return FakeFaceUrl(ServiceHosts::Host("face"), kUserId); }

    static void Start()
    {
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_USERINFO, kId));
    }

    // The wait comes before the clearing, which deals with threads that have already ended. A test
    // may call this itself to restart the thread; cleanup() then calls it once more.
    static void Stop()
    {
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_USERINFO, kId);
        QTRY_VERIFY_WITH_TIMEOUT(!Running(), 2000);
        ThreadManager::GetInstance()->ClearFinishedThreads();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        AddFaceImageRoute(m_api.Service(), QStringLiteral("face"));
        RegisterLoginThreads();
        CUserInfoThread::SetPeriods({300, 600, 20});
    }

    void init()
    {
        // The first flag lets the blank key replace the stored one; with a fresh key left over,
        // the thread would not ask for a new one.
        DataCenter::GetInstance()->SetUserInfo(UserInfo(), true, true);
        DataCenter::GetInstance()->SetLogoutInfo(false, QString());
        // A leftover image would satisfy a wait for "face-1" before the thread had done anything.
        QFile::remove(GetHeadImagePath(QString::number(kUserId)));
        SetProfile(QStringLiteral("tester"), FaceUrl(), "face-1", 1023);
        m_api.Service().ClearRequests();
    }

    void cleanup()
    {
        Stop();
        m_api.Service().ClearFaults();
    }

    void cycleKeepsRecordKeyAndFaceFresh()
    {
        Start();
        QTRY_COMPARE(HeadImage(), QByteArray("face-1"));
        UserInfo user = StoredUser();
        QCOMPARE(user.userId, QString::number(kUserId));
        QCOMPARE(user.userName, QStringLiteral("tester"));
        QCOMPARE(GetVipLevel(user.vipMark, user.vipExpire), 3);
        QCOMPARE(user.userKey, QStringLiteral("key-1"));
        QVERIFY(qAbs(user.userKeyTime - QDateTime::currentSecsSinceEpoch()) <= 5);
        // The thread fetched the object-storage credentials; they are kept now.
        QString id, secret, endpoint, token;
        // The result is false although the token comes back filled, so it must not be read as a
        // success flag.
        QVERIFY(!DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token));
        QVERIFY(!token.isEmpty());

        // The next cycle reads the record again; the key is fresh and the
        // face address unchanged, so neither is fetched again.
        SetProfile(QStringLiteral("tester"), FaceUrl(), "face-2", 0xFFFFF);
        // Level 5 can only come from the new mark 0xFFFFF, so reaching it proves that the record
        // was read a second time.
        QTRY_COMPARE(GetVipLevel(StoredUser().vipMark, StoredUser().vipExpire), 5);
        // Leaves time for an unwanted second fetch to reach the request log before the counts are
        // compared.
        QTest::qWait(300);
        QCOMPARE(Count(kKeyPath), 1);
        QCOMPARE(Count(kFacePath), 1);
        QCOMPARE(HeadImage(), QByteArray("face-1"));

        // A restarted thread downloads the face image once again.
        Stop();
        Start();
        QTRY_COMPARE(HeadImage(), QByteArray("face-2"));
        QCOMPARE(Count(kFacePath), 2);
    }

    void failedStepsAreRetried_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("account record") << QString::fromLatin1(ServiceHosts::kApi) << kInfoPath;
        QTest::newRow("user key") << QString::fromLatin1(ServiceHosts::kApi) << kKeyPath;
        QTest::newRow("face image") << QStringLiteral("face") << kFacePath;
    }

    void failedStepsAreRetried()
    {
        QFETCH(QString, label);
        QFETCH(QByteArray, path);
        m_api.Service().SetFault("GET", label, path, FakeFault::WithStatus(500).Times(2));
        Start();
        QTRY_COMPARE(HeadImage(), QByteArray("face-1"));
        // Two answers with status 500 and then a good one make three requests to the failing path.
        QCOMPARE(Count(path), 3);
        QCOMPARE(StoredUser().userKey, QStringLiteral("key-1"));
        QCOMPARE(StoredUser().userName, QStringLiteral("tester"));
    }

    void recordWithoutFaceIsAskedForAgain()
    {
        SetProfile(QString(), QString(), QByteArray(), 0);
        Start();
        QTRY_VERIFY(Count(kInfoPath) >= 3);
        // Stored under the user id as name, but the cycle does not go on.
        QCOMPARE(StoredUser().userName, QString::number(kUserId));
        QCOMPARE(Count(kKeyPath), 0);
    }

    void signedOutThreadMakesNoRequest()
    {
        // Set before the start, so that the thread finds the logout by itself and ends without
        // Stop().
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
        Start();
        QTRY_VERIFY(!Running());
        QCOMPARE(Count(kInfoPath), 0);
    }
};

VYN_TEST_MAIN(TestUserInfoThread)
#include "tst_userinfothread.moc"
