#include "client/browser/BrowserThreads.h"
#include "client/browser/CFileThumbThread.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "common/Clock.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {
constexpr qint64 kNow = 1700000000;
const QString kHash = QStringLiteral("ABCDEF0123456789ABCDEF0123456789ABCDEF01");

QString CacheFile(const QString &id)
{
    return SettingManager::GetInstance()->GetThumbPath() + id;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestFileThumbThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    int m_pictures = 0;

    // Runs one thread of that parameter text to its end.
    void Run(const QString &parameters)
    {
        CFileThumbThread thread;
        thread.SetType(THREAD_TYPE_THUMB);
        thread.SetId(parameters);
        thread.start();
        QVERIFY(thread.wait(60000));
    }

    // A picture of the drive and its SHA-1 as the listing names it.
    QString AddPicture(const QVariantMap &fields = {})
    {
        const QByteArray content = "picture bytes " + QByteArray::number(++m_pictures);
        m_api->AddFile(QStringLiteral("p.jpg"), content, 0, fields);
        return FakeRouteHelpers::Sha1Hex(content);
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QDir(SettingManager::GetInstance()->GetThumbPath()).removeRecursively();
    }

    void cleanup()
    {
        Clock::SetSourceForTest({});
        m_api.reset();
    }

    void signsTheAddress()
    {
        Clock::SetSourceForTest([] { return kNow * 1000; });
        CFileThumbThread thread;
        thread.PrepareThumb(QStringLiteral("42"), QStringLiteral("http://t/x"), kHash);
        QCOMPARE(thread.GetItemId(), QStringLiteral("42"));
        QCOMPARE(thread.GetAddress(),
                 ServiceHosts::Url(ServiceHosts::kThumbnail) + QStringLiteral("/thumb/A/BC/DE/")
                     + kHash + QStringLiteral("_100?s=k29wqO-XUcKjjAmi7ywZ9w&t=1700003600"));
    }

    void expiresAnHourFromEachSecond()
    {
        qint64 now = kNow * 1000;
        Clock::SetSourceForTest([&now] { return now; });
        CFileThumbThread thread;
        thread.PrepareThumb(QStringLiteral("42"), QString(), kHash);
        const QString first = thread.GetAddress();
        now += 999;
        thread.PrepareThumb(QStringLiteral("42"), QString(), kHash);
        QCOMPARE(thread.GetAddress(), first);
        now += 1;
        thread.PrepareThumb(QStringLiteral("42"), QString(), kHash);
        QVERIFY(
            thread.GetAddress().endsWith(QStringLiteral("?s=vB87hsvqRoECRmq1gNO4QQ&t=1700003601")));
    }

    void takesCoversAndFolderAddressesAsGiven_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hash");
        QTest::newRow("music cover") << QStringLiteral("http://m.example/album/1.jpg?x=1") << kHash;
        QTest::newRow("folder") << QStringLiteral("http://t.example/f/2.jpg") << "DIRTHUMB";
        QTest::newRow("folder without address") << QString() << "DIRTHUMB";
    }

    void takesCoversAndFolderAddressesAsGiven()
    {
        QFETCH(QString, url);
        QFETCH(QString, hash);
        CFileThumbThread thread;
        thread.PrepareThumb(QStringLiteral("7"), url, hash);
        QCOMPARE(thread.GetAddress(), url);
    }

    void storesASignedPicture()
    {
        RegisterBrowserThreads();
        const QString hash = AddPicture();
        const QString id = QStringLiteral("501");
        QVERIFY(ThreadManager::GetInstance()->StartThread(
            THREAD_TYPE_THUMB, id + '@' + QString() + '@' + hash + "@pc1"));
        // As a view reads it: whole from the moment its name shows.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(CacheFile(id)), 30000);
        QImage picture;
        QVERIFY(picture.loadFromData(ReadFile(CacheFile(id))));
        QTRY_VERIFY_WITH_TIMEOUT(ThreadManager::GetInstance()->IsThreadFinished(
                                     THREAD_TYPE_THUMB, id + "@@" + hash + "@pc1"),
                                 30000);
        QCOMPARE(QDir(CacheFile(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{id});
        const FakeRequest request = m_api->LastRequest();
        QCOMPARE(request.label, QStringLiteral("thumb"));
        QCOMPARE(request.path,
                 QStringLiteral("/thumb/%1/%2/%3/%4_100")
                     .arg(hash.left(1), hash.mid(1, 2), hash.mid(3, 2), hash)
                     .toLatin1());
    }

    void refusedSignatureStoresNothing()
    {
        const QString hash = AddPicture();
        SettingManager::GetInstance()->SetValue(QStringLiteral("thumb_sign_text"), "000000");
        Run(QStringLiteral("502@@") + hash);
        SettingManager::GetInstance()->SetValue(QStringLiteral("thumb_sign_text"), QVariant());
        QCOMPARE(m_api->Service().Requests().size(), 1);
        QVERIFY(!QFile::exists(CacheFile(QStringLiteral("502"))));
    }

    void blockedPictureIsAnEmptyFile()
    {
        const QString hash = AddPicture({{"thumb_blocked", true}});
        Run(QStringLiteral("503@@") + hash + QStringLiteral("@pc"));
        QCOMPARE(ReadFile(CacheFile(QStringLiteral("503"))), QByteArray());
    }

    void cachedFileMakesNoRequest()
    {
        QDir().mkpath(SettingManager::GetInstance()->GetThumbPath());
        QFile cached(CacheFile(QStringLiteral("504")));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write("old");
        cached.close();
        CFileThumbThread thread;
        QCOMPARE(
            thread.DownloadThumb(QStringLiteral("http://x.example/album/1"), QStringLiteral("504")),
            1);
        QVERIFY(m_api->Service().Requests().isEmpty());
        QCOMPARE(ReadFile(CacheFile(QStringLiteral("504"))), QByteArray("old"));
    }

    void fetchesNothing_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::newRow("folder without address") << QStringLiteral("505@@DIRTHUMB@pc");
        QTest::newRow("two fields") << QStringLiteral("505@http://t.example/album/1");
        QTest::newRow("a file address") << QStringLiteral("505@file:///etc/passwd@DIRTHUMB");
        QTest::newRow("an id that climbs out")
            << QStringLiteral("../../505@http://t.example/album/1@x");
    }

    void fetchesNothing()
    {
        QFETCH(QString, parameters);
        Run(parameters);
        QVERIFY(m_api->Service().Requests().isEmpty());
        const QString folder = SettingManager::GetInstance()->GetThumbPath();
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!QFile::exists(folder + QStringLiteral("../../505")));
    }

    void foreignCoverGetsNoCookie()
    {
        m_api->Service().AddRoute(
            "GET",
            "covers.other.example",
            "/album/*",
            [](const FakeRequest &, FakeReply &reply) {
                reply.plain = true;
                reply.body = "cover";
            },
            FakeService::Access::Open);
        Run(QStringLiteral("506@http://covers.other.example/album/9.jpg?v=2@@pc"));
        const FakeRequest request = m_api->LastRequest();
        QCOMPARE(request.path, QByteArray("/album/9.jpg"));
        QCOMPARE(request.query, QByteArray("v=2"));
        QVERIFY(request.Header("cookie").isEmpty());
        QCOMPARE(ReadFile(CacheFile(QStringLiteral("506"))), QByteArray("cover"));
    }

    void ownCoverHostGetsTheCookie()
    {
        const QString cover = ServiceHosts::Url(ServiceHosts::kThumbnail, "/album/3.jpg");
        Run(QStringLiteral("507@") + cover + QStringLiteral("@x@pc"));
        QVERIFY(!m_api->LastRequest().Header("cookie").isEmpty());
        QImage picture;
        QVERIFY(picture.loadFromData(ReadFile(CacheFile(QStringLiteral("507")))));
    }
};

VYN_TEST_MAIN(TestFileThumbThread)
#include "tst_filethumbthread.moc"
