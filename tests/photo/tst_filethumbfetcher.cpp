/*
 * Runs CFileThumbThread against a fake drive service: SetPictures() puts the same pictures into
 * the fake and into the hub's list, Begin() points a fetcher at one of them, and the tests then
 * compare the signals sent, the files in the hub's cache and the requests the fake recorded. The
 * hub, the clock source and the retry pause are shared by the whole process. So init() gives each
 * test a fixed clock, a valid login, an empty cache and no faults or recorded requests, while the
 * retry pause is set once in initTestCase(). Fetcher signals reach the spies through the test
 * thread's event queue, which is why tests wait or deliver before counting them.
 */
#include "common/Clock.h"
#include "photo/CFileThumbThread.h"
#include "photo/PhotoDataCenter.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TestPictures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <atomic>

using photo::CFileThumbThread;
using photo::PhotoDataCenter;

namespace {
// Upper bound for a wait on a condition. A wait ends as soon as its condition holds, so the large
// value costs time only when a test fails.
constexpr int kWaitMs = 20000;
// The size at which fetching changes, inclusive: 1048576 bytes is still fetched whole, 1048577
// gets the 800 wide thumbnail.
constexpr qint64 kMiB = 1048576;
// A picture fetched whole at once.
constexpr qint64 kSmall = 64 * 1024;
// A stopped fetcher's thread ends within this, whatever the network does.
constexpr int kStopMs = 10000;
} // namespace

// The fetcher's signals, received on the test's thread: a spy on the
// fetcher itself would record on the fetcher's thread while the test reads.
class Received : public QObject
{
    Q_OBJECT
public:
    explicit Received(CFileThumbThread *thread)
    {
        // The default connection type is decided at each emit. What the fetcher's own thread emits
        // is queued for this object's thread; what a call made on the test's thread emits arrives
        // before that call returns, which reloadListFindsTheCurrentPicture() relies on.
        connect(thread, &CFileThumbThread::setImage, this, &Received::setImage);
        connect(thread, &CFileThumbThread::setIndex, this, &Received::setIndex);
        connect(thread, &CFileThumbThread::forbiddenImage, this, &Received::forbiddenImage);
    }

    // Hands over what the fetcher has sent so far.
    void Deliver() { QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); }

signals:
    // Same signature as the fetcher's signal, so the two connect directly. The mode is 1 for a
    // whole picture and 0 for a thumbnail.
    void setImage(QString imgPath, QString name, int mode);
    void setIndex(int index);
    void forbiddenImage(QString imgPath, int msgCode, QString msg);
};

// The picture fetcher against the fake's thumbnail host and content check.
class TestFileThumbFetcher : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    // One instance for the whole run: the list and login of a test stay in it until SetPictures()
    // and SignIn() replace them.
    PhotoDataCenter *m_hub = PhotoDataCenter::GetInstance();
    qint64 m_folder = 0;
    // Milliseconds returned by the test clock. Atomic because the fetcher's thread can read the
    // clock while a test moves it forward.
    std::atomic<qint64> m_now{0};
    // Holds the files of uploaded pictures. The fake is handed their paths rather than their
    // bytes, so the folder lives as long as the fixture.
    QTemporaryDir m_uploads;

    // What the list says of one picture, plus its real bytes. The size is kept apart from content
    // so that a test can claim a size the reply will exceed.
    struct Pic
    {
        QString id;
        QString name;
        QString sha1;
        QString pickCode;
        qint64 size = 0;
        QByteArray content;
    };

    // A picture as an upload leaves it: its bytes in the file they came in.
    qint64 AddUploaded(const Pic &pic)
    {
        QFile file(m_uploads.filePath(pic.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(pic.content) != pic.content.size())
            return 0;
        // Closing flushes the buffered bytes; without it the fake could be given the path of a
        // file that is still short.
        file.close();
        return FakeDriveHelpers::AddDiskFile(
            m_api.Service(), FakePlayerApi::kUserId, pic.name, file.fileName(), m_folder, {});
    }

    // Pictures in the fake's drive and the hub's list; size is what the
    // main client's record says of each.
    QList<Pic> SetPictures(const QList<qint64> &sizes,
                           const QList<QVariantMap> &fields = {},
                           bool uploaded = false)
    {
        // Carries the same folder id that the tests later hand to StartFetch().
        player::CDirNode list;
        list.SetId(QString::number(m_folder));
        QList<Pic> pictures;
        // Counts on across tests, so no two pictures share a name or dimensions. From 0, two small
        // pictures become 161x90 and 162x90; their bytes and hashes differ, which lets a request
        // be matched to its picture by hash alone. One branch of the conditional below runs, so
        // the count rises by one per picture.
        static int serial = 0;
        for (int i = 0; i < sizes.size(); ++i) {
            Pic pic;
            pic.size = sizes.at(i);
            // The listed size is the file's own: pictures of at most 1 MiB are
            // small ones padded up to it, larger ones wide enough for thumbnails.
            const QSize dimensions
                = pic.size <= kMiB ? QSize(160 + (++serial), 90) : QSize(1600 + (++serial), 900);
            pic.content = TestPictures::Still(dimensions, "PNG", int(pic.size));
            pic.name = QStringLiteral("图%1.png").arg(serial);
            // Extra record fields apply only to pictures added through AddFile(); an index past
            // the end of the list gets an empty map.
            const qint64 id
                = uploaded ? AddUploaded(pic)
                           : m_api.AddFile(
                               pic.name, pic.content, m_folder, fields.value(i, QVariantMap()));
            pic.id = QString::number(id);
            // Hash and pick code are read back from the fake, so the hub's list and the drive
            // agree on them.
            pic.sha1 = m_api.Sha1(id);
            pic.pickCode = m_api.PickCode(id);
            player::CFileNode node;
            node.SetId(pic.id);
            node.SetName(pic.name);
            node.SetSha1(pic.sha1);
            node.SetPickCode(pic.pickCode);
            node.SetSize(pic.size);
            node.SetType(1);
            list.AddChild(&node);
            pictures.append(pic);
        }
        list.SetTotalCount(sizes.size());
        // Handed over once complete, and before a fetcher calls ReloadList(), which looks the
        // current picture up in this list.
        m_hub->SetDirNode(list);
        return pictures;
    }

    // Starts a fetcher in the order it needs: the current picture first, because ReloadList()
    // reports that picture's index, then the fetch itself. The final true marks the picture as
    // waited for, which makes its arrival come back as setImage; prefetchesTheNeighbours() passes
    // false and expects no signal. Connect a Received before calling this, or early signals are
    // lost.
    static void Begin(CFileThumbThread &thread, const Pic &first, const QString &folder)
    {
        thread.SetCurrent(first.id, first.name, first.sha1, first.pickCode, first.size, true);
        thread.ReloadList();
        thread.StartFetch(folder);
    }

    // Asked of the hub on each call because the path depends on the signed-in user, and is empty
    // when the user id is not a plain one. It has no trailing slash, so callers add their own.
    QString Cache() { return m_hub->GetCachePath(); }

    // Picks the picture downloads out of everything the fake recorded, leaving out the content
    // checks. The recorded order is kept, and prefetchesTheNeighbours() depends on it.
    QList<FakeRequest> ThumbRequests()
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.label == QLatin1String("thumb") && request.path.startsWith("/thumb/"))
                found.append(request);
        }
        return found;
    }

    // Takes the last path segment and cuts it at its last underscore: "/thumb/a/bc/de/HASH_800"
    // gives "HASH_800" and then "HASH".
    static QString HashOf(const FakeRequest &request)
    {
        const QByteArray last = request.path.split('/').last();
        return QString::fromLatin1(last.left(last.lastIndexOf('_')));
    }

    // Takes the cookies from the player's login and changes only the user id, so a test with an
    // odd id differs from the others in that alone.
    void SignIn(const QString &userId)
    {
        QMap<QString, QString> cookies;
        QString ignored;
        player::DataCenter::GetInstance()->GetLoginInfo(&cookies, &ignored);
        photo::LoginInfo login;
        login.headers = cookies;
        login.userId = userId;
        m_hub->SetLoginInfo(login);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        photo::InstallPhotoHooks();
        SignIn(QString::number(FakePlayerApi::kUserId));
        m_hub->SetUserAgent(QStringLiteral("2.0.10.2"));
        m_folder = m_api.AddFolder(QStringLiteral("照片"));
        // Keeps failing fetches quick: the two failures in retriesAfterAFailure() cost about 100
        // ms of pauses.
        CFileThumbThread::SetRetryPauseMsForTest(50);
    }

    void init()
    {
        // The clock stands still at this moment until a test moves it, so expiry times in
        // addresses can be compared exactly.
        m_now = QDateTime::currentMSecsSinceEpoch();
        Clock::SetSourceForTest([this] { return m_now.load(); });
        m_api.Service().ClearFaults();
        m_api.Service().ClearRequests();
        SignIn(QString::number(FakePlayerApi::kUserId));
        // Has to follow SignIn(): after hostileIdsWriteNothing() the login may hold an id with an
        // empty cache path, and a QDir made from an empty path is the working directory, which
        // would then be deleted.
        QDir(Cache()).removeRecursively();
    }

    // Drops the lambda, which captures this fixture, once the test is over.
    void cleanup() { Clock::SetSourceForTest({}); }

    void addressShape_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sizeCode");
        QTest::addColumn<int>("modeAfter");
        // The mode goes in as a wish and comes back as what the address really asks for. A picture
        // of 1048576 bytes asked for as a thumbnail (0) is turned into a whole fetch (1); one byte
        // more keeps 0.
        QTest::newRow("1 MiB is fetched whole") << kMiB << 0 << "_0" << 1;
        QTest::newRow("one byte more gets the thumbnail") << kMiB + 1 << 0 << "_800" << 0;
        QTest::newRow("full size asked") << kMiB + 1 << 1 << "_0" << 1;
    }

    void addressShape()
    {
        QFETCH(qint64, size);
        QFETCH(int, mode);
        QFETCH(QString, sizeCode);
        QFETCH(int, modeAfter);
        // The folders come from the first five characters of the hash: "abcde..." gives a/bc/de,
        // followed by the full hash and the size code.
        const QString hash = QStringLiteral("abcdef0123456789abcdef0123456789abcdef01");
        // Takes mode by reference and may change it, hence the comparison right after.
        const QString url = CFileThumbThread::MakeThumbUrl(hash, size, mode);
        QCOMPARE(mode, modeAfter);
        const QUrl parsed(url);
        QCOMPARE(parsed.path(), QStringLiteral("/thumb/a/bc/de/") + hash + sizeCode);
        QVERIFY(parsed.host().startsWith(QStringLiteral("thumb.")));
        const QUrlQuery query(parsed);
        // The stamp is in whole seconds, one hour ahead of the test clock.
        QCOMPARE(query.queryItemValue(QStringLiteral("t")).toLongLong(), m_now / 1000 + 3600);
        const QString signature = query.queryItemValue(QStringLiteral("s"));
        // These characters need no percent-encoding in a query, so the value reads back exactly as
        // it was written.
        QCOMPARE(signature.size(), 22);
        QVERIFY(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}$")).match(signature).hasMatch());
        // With the clock standing still, the same picture must give the same address, signature
        // included. Feeding back the changed mode also shows that the result is stable.
        int again = mode;
        QCOMPARE(CFileThumbThread::MakeThumbUrl(hash, size, again), url);
        // Without a hash there is no path to build, and the answer is an empty address.
        int none = 0;
        QVERIFY(CFileThumbThread::MakeThumbUrl(QString(), size, none).isEmpty());
    }

    // The first picture lands in the folder of its mode, whole, and is reported.
    void fetchesTheCurrentPicture_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("uploaded");
        // The folder follows the mode: whole pictures go to thumb_origin, thumbnails to thumb. The
        // uploaded rows repeat both sizes with the bytes served from a file on disk.
        QTest::newRow("at most 1 MiB") << kMiB << "/thumb_origin/" << 1 << false;
        QTest::newRow("larger") << kMiB + 1 << "/thumb/" << 0 << false;
        QTest::newRow("uploaded, at most 1 MiB") << kMiB << "/thumb_origin/" << 1 << true;
        QTest::newRow("uploaded, larger") << kMiB + 1 << "/thumb/" << 0 << true;
    }

    void fetchesTheCurrentPicture()
    {
        QFETCH(qint64, size);
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(bool, uploaded);
        const QList<Pic> pictures = SetPictures({size}, {}, uploaded);
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pictures.first(), QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
        QCOMPARE(images.first().at(0).toString(), pictures.first().id);
        QCOMPARE(images.first().at(1).toString(), pictures.first().name);
        QCOMPARE(images.first().at(2).toInt(), mode);
        // Opened without a further wait, so the file must be in place before setImage is sent. Its
        // name is the bare picture id, with no extension.
        QFile file(Cache() + folder + pictures.first().id);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (mode == 1) {
            QCOMPARE(bytes, pictures.first().content);
        } else {
            // A thumbnail is a new image, so its bytes can't be compared with the source. The
            // source is over 1600 wide, so a width of 800 shows real scaling, and data that fails
            // to decode gives width 0 and fails too.
            const QImage thumb = QImage::fromData(bytes);
            QCOMPARE(thumb.width(), 800);
        }
        // The content check comes before the download.
        QVERIFY(!m_api.RequestsTo("POST", "/pc/ufile/supervision").isEmpty());
    }

    void cachedFileCostsNoRequest()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        // The file is placed by hand where a whole fetch would put it, before the fetcher starts.
        // The picture is still reported, yet neither a download nor a content check is sent.
        QDir().mkpath(Cache() + "/thumb_origin");
        QFile cached(Cache() + "/thumb_origin/" + pictures.first().id);
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write(pictures.first().content);
        cached.close();
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pictures.first(), QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
        QVERIFY(ThumbRequests().isEmpty());
        QVERIFY(m_api.RequestsTo("POST", "/pc/ufile/supervision").isEmpty());
    }

    void refusedPictureGetsTheMarker_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // An empty message tells the test to build the expected text itself, since that text holds
        // the id and hash of a picture that does not exist yet.
        QTest::newRow("2003 carries six fields") << 2003 << "";
        QTest::newRow("other codes as received") << 2002 << "违规内容";
    }

    void refusedPictureGetsTheMarker()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        // Stored in the picture's record under "supervision", from where the fake's content check
        // answers with it.
        const QVariantMap review{{"code", code},
                                 {"msg", QStringLiteral("违规内容")},
                                 {"appeal_unique_ids", "ap1"},
                                 {"label", "色情"}};
        const QList<Pic> pictures = SetPictures({kSmall}, {{{"supervision", review}}});
        const Pic &pic = pictures.first();
        // For 2003 the expected text joins six values with "@@@": message, code, picture id, hash,
        // appeal id and label. For 2002 it is the message alone.
        if (message.isEmpty())
            message
                = QStringLiteral("违规内容@@@2003@@@%1@@@%2@@@ap1@@@色情").arg(pic.id, pic.sha1);
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy refused(&received, &Received::forbiddenImage);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pic, QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
        // Compared without another wait, so the refusal must have arrived by the time setImage
        // has.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toString(), pic.id);
        QCOMPARE(refused.first().at(1).toInt(), code);
        QCOMPARE(refused.first().at(2).toString(), message);
        const QFileInfo marker(Cache() + "/thumb_origin/" + pic.id);
        QVERIFY(marker.exists());
        // The marker is an empty file under the picture's own name. It counts as cached, so
        // setImage still comes while nothing is downloaded.
        QCOMPARE(marker.size(), qint64(0));
        QVERIFY(ThumbRequests().isEmpty());
        // Asked once per list: the marker answers every later pass.
        const int passes = m_api.RequestsTo("POST", "/pc/ufile/supervision").size();
        // Leaves time for later passes, which must add neither a content check nor a second
        // refusal.
        QTest::qWait(300);
        QCOMPARE(m_api.RequestsTo("POST", "/pc/ufile/supervision").size(), passes);
        QCOMPARE(refused.size(), 1);
    }

    // Next, next but one, then previous; each once.
    void prefetchesTheNeighbours()
    {
        const QList<Pic> pictures = SetPictures({kMiB + 1, kMiB + 1, kMiB + 1, kMiB + 1, kMiB + 1});
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        // The middle one of five pictures is current, so it has neighbours on both sides. The last
        // argument is false: nobody waits for this picture.
        thread.SetCurrent(pictures.at(2).id,
                          pictures.at(2).name,
                          pictures.at(2).sha1,
                          pictures.at(2).pickCode,
                          pictures.at(2).size,
                          false);
        thread.ReloadList();
        thread.StartFetch(QString::number(m_folder));
        thread.SetViewPoisition(2);
        // Once the four are written the pass has ended; later passes find them cached.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Index 0 is left out: two back from the current picture is beyond what gets
                // prefetched, and the count of exactly four requests below confirms it.
                for (int i = 1; i <= 4; ++i) {
                    if (!QFileInfo::exists(Cache() + "/thumb/" + pictures.at(i).id))
                        return false;
                }
                return true;
            }(),
            kWaitMs);
        const QList<FakeRequest> requests = ThumbRequests();
        QCOMPARE(requests.size(), 4);
        QStringList order;
        for (const FakeRequest &request : requests)
            order.append(HashOf(request));
        // Indexes 2, 3, 4, 1: the current picture, the two after it, then the one before. Hashes
        // identify them because the address carries no picture id.
        QCOMPARE(order,
                 QStringList({pictures.at(2).sha1,
                              pictures.at(3).sha1,
                              pictures.at(4).sha1,
                              pictures.at(1).sha1}));
        for (const FakeRequest &request : requests)
            QVERIFY(request.path.endsWith("_800"));
        // Queued signals have to be delivered first, or an empty spy would prove nothing.
        received.Deliver();
        QVERIFY(images.isEmpty()); // not waiting: the window polls the cache
    }

    void retriesAfterAFailure()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        // The first two downloads get status 500 and the third succeeds, hence three requests
        // below.
        m_api.Service().SetFault("GET", "thumb", "/thumb/*", FakeFault::WithStatus(500).Times(2));
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pictures.first(), QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
        QCOMPARE(ThumbRequests().size(), 3);
        // A size above zero tells a real picture from the empty marker of a refused one.
        QVERIFY(QFileInfo(Cache() + "/thumb_origin/" + pictures.first().id).size() > 0);
    }

    // An address older than 50 minutes is built again before the next try.
    void oldAddressIsRebuilt()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        m_api.Service().SetFault("GET", "thumb", "/thumb/*", FakeFault::WithStatus(500).Times(1));
        // Long enough for the test to see the first request and move the clock before the second
        // try starts.
        CFileThumbThread::SetRetryPauseMsForTest(2000);
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        const qint64 built = m_now / 1000;
        Begin(thread, pictures.first(), QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(ThumbRequests().size(), 1, kWaitMs);
        // 51 minutes is 3060000 ms, one minute past the limit. The second address must therefore
        // expire at built + 3060 + 3600 seconds; reusing the first would repeat built + 3600.
        m_now += 51 * 60 * 1000;
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, kWaitMs);
        // The pause is static and init() does not reset it, so it is put back for the tests that
        // follow.
        CFileThumbThread::SetRetryPauseMsForTest(50);
        const QList<FakeRequest> requests = ThumbRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).params.value("t").toLongLong(), built + 3600);
        QCOMPARE(requests.at(1).params.value("t").toLongLong(), built + 51 * 60 + 3600);
    }

    // A slow reply: the cached name appears only with every byte in it.
    void slowReplyIsNeverSeenHalfWritten()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        m_api.Service().SetFault("GET", "thumb", "/thumb/*", FakeFault::Delayed(400));
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pictures.first(), QString::number(m_folder));
        const QString path = Cache() + "/thumb_origin/" + pictures.first().id;
        QElapsedTimer waited;
        waited.start();
        // Looks at the cached name about every 2 ms until the signal comes. A missing file is
        // fine; one of any size but the full one, even empty, fails the test.
        while (images.isEmpty() && waited.elapsed() < kWaitMs) {
            const QFileInfo info(path);
            if (info.exists())
                QCOMPARE(info.size(), qint64(pictures.first().content.size()));
            // Also runs the event loop, without which the queued setImage would not reach the spy.
            QTest::qWait(2);
        }
        // Tells a loop ended by the signal from one that ran out of time.
        QCOMPARE(images.size(), 1);
        QCOMPARE(QFileInfo(path).size(), qint64(pictures.first().content.size()));
        // Hidden files are counted as well, so a temporary file left beside the picture would show
        // up.
        QCOMPARE(QDir(Cache() + "/thumb_origin").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A fetcher stopped while its request runs writes nothing afterwards.
    void stoppedFetcherWritesNothing()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        m_api.Service().SetFault("GET", "thumb", "/thumb/*", FakeFault::Delayed(500));
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pictures.first(), QString::number(m_folder));
        // The fake has recorded the request but holds its reply for 500 ms, so the stop lands in
        // the middle of the exchange.
        QTRY_COMPARE_WITH_TIMEOUT(ThumbRequests().size(), 1, kWaitMs);
        thread.Stop();
        // Once the thread has ended it can't write any more, so the checks below don't race with a
        // late write.
        QVERIFY(thread.wait(kWaitMs));
        QVERIFY(!QFileInfo::exists(Cache() + "/thumb_origin/" + pictures.first().id));
        received.Deliver();
        QVERIFY(images.isEmpty());
    }

    // Stopping ends a request that the picture host never answers: the
    // fetcher finishes by the stop, not by the exchange's own time-out.
    void stopEndsTheRequestInFlight()
    {
        const QList<Pic> pictures = SetPictures({kSmall});
        m_api.Service().SetFault("GET", "thumb", "/thumb/*", FakeFault::Hanging());
        CFileThumbThread thread(nullptr);
        Begin(thread, pictures.first(), QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(ThumbRequests().size(), 1, kWaitMs);
        // Capturing starts after the request is under way, so the lines matched below come from
        // how that request ended.
        LogCapture log;
        thread.Stop();
        QVERIFY(thread.wait(kWaitMs));
        // The quit line shows that the stop ended the request, and the absent time-out line rules
        // out the other way it could have finished.
        QVERIFY(!log.Matching(QStringLiteral("RequestHttps quit")).isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        QVERIFY(!QFileInfo::exists(Cache() + "/thumb_origin/" + pictures.first().id));
    }

    // A picture is fetched within the size its record lists: a longer reply
    // fails the fetch and nothing is written.
    void replyOverTheListedSizeIsRefused()
    {
        Pic picture = SetPictures({kSmall}).first();
        // The fake still serves 64 KiB, while the fetcher is told 1024 bytes. Both sizes are under
        // 1 MiB, so the picture is still asked for whole and would land in thumb_origin.
        picture.size = 1024;
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, picture, QString::number(m_folder));
        // Each failure is tried again after the pause.
        QTRY_VERIFY_WITH_TIMEOUT(ThumbRequests().size() >= 2, kWaitMs);
        // A second request means the first reply was already turned down. The thread is ended
        // before looking, so a further try can't interfere.
        thread.Stop();
        QVERIFY(thread.wait(kStopMs));
        QVERIFY(!QFileInfo::exists(Cache() + "/thumb_origin/" + picture.id));
        received.Deliver();
        QVERIFY(images.isEmpty());
    }

    void hostileIdsWriteNothing_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pictureId");
        // The first two rows use a valid user with a bad picture id; the other two leave the
        // picture id empty, which keeps the real one, and vary the user id.
        QTest::newRow("parent folder") << QString::number(FakePlayerApi::kUserId) << "..";
        QTest::newRow("path") << QString::number(FakePlayerApi::kUserId) << "a/../../b";
        QTest::newRow("empty user") << ""
                                    << "";
        QTest::newRow("user with a path") << "../x"
                                          << "";
    }

    void hostileIdsWriteNothing()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pictureId);
        Pic pic = SetPictures({kSmall}).first();
        if (!pictureId.isEmpty())
            pic.id = pictureId;
        // Comes after SetPictures(), so the list is in place and only the login differs from a
        // normal fetch.
        SignIn(userId);
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy images(&received, &Received::setImage);
        Begin(thread, pic, QString::number(m_folder));
        // Nothing is expected to happen, so there is no condition to wait for, just a fixed time
        // in which a wrong request or signal could appear.
        QTest::qWait(400);
        received.Deliver();
        QVERIFY(images.isEmpty());
        QVERIFY(ThumbRequests().isEmpty());
        QVERIFY(!QFileInfo::exists(Cache() + "/thumb_origin/b"));
        // The cache path is empty exactly when the user id is not plain: set for the first two
        // rows, empty for the last two.
        QCOMPARE(m_hub->GetCachePath().isEmpty(), !PhotoDataCenter::IsPlainId(userId));
    }

    void reloadListFindsTheCurrentPicture()
    {
        const QList<Pic> pictures = SetPictures({kSmall, kSmall, kSmall});
        CFileThumbThread thread(nullptr);
        Received received(&thread);
        QSignalSpy indexes(&received, &Received::setIndex);
        thread.SetCurrent(pictures.at(1).id,
                          pictures.at(1).name,
                          pictures.at(1).sha1,
                          pictures.at(1).pickCode,
                          pictures.at(1).size,
                          true);
        thread.ReloadList();
        // Read straight after the call, with no event loop in between: ReloadList() runs on the
        // test's thread, so its signal arrives directly. No fetch is started here.
        QCOMPARE(indexes.last().first().toInt(), 1);
        // Removes the current picture from the hub's list. The next reload can't find its id and
        // reports -1 instead of keeping the old index.
        m_hub->RemoveNode(1);
        thread.ReloadList();
        QCOMPARE(indexes.last().first().toInt(), -1);
    }
};

VYN_TEST_MAIN(TestFileThumbFetcher)
#include "tst_filethumbfetcher.moc"
