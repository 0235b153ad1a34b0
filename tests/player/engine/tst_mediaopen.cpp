#include "common/Clock.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/CMediaThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/ThreadManager.h"
#include "testing/fakeservice/FakePlay.h"
#include "testing/media/TestClips.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace player;

namespace {
constexpr int kWaitMs = 20000;

// What the window's thread does while a media thread's open is stuck.
enum class Then { Open, Close, Stop };

// Whether a media thread is blocked in opening a file, as a reader of a FIFO
// without a writer is.
bool MediaThreadBlockedInOpen()
{
    // Qt names a thread after its class, which Linux cuts to 15 bytes.
    const QByteArray name = QByteArray(CMediaThread::staticMetaObject.className()).left(15);
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile call(tasks.filePath(task + QStringLiteral("/syscall")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name
            || !call.open(QIODevice::ReadOnly))
            continue;
        const QByteArray number = call.readAll().split(' ').value(0).trimmed();
        if (number == QByteArray::number(SYS_openat))
            return true;
    }
    return false;
}

// The writer of a FIFO, which comes when asked, or by itself after its
// deadline so that a reader stuck in its open never outlives the test.
class FifoWriter
{
public:
    FifoWriter(const QString &path, int deadlineMs)
        : m_path(QFile::encodeName(path))
        , m_thread([this, deadlineMs] { Run(deadlineMs); })
    {}
    ~FifoWriter()
    {
        Come();
        m_thread.join();
    }
    FifoWriter(const FifoWriter &) = delete;
    FifoWriter &operator=(const FifoWriter &) = delete;

    void Come()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_come = true;
        m_changed.notify_all();
    }

private:
    void Run(int deadlineMs)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(
                lock, std::chrono::milliseconds(deadlineMs), [this] { return m_come; });
        }
        // Without blocking: with no reader left the open fails, and nothing is written.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_come = false;
    std::thread m_thread;
};

bool Runs(int type, const char *name)
{
    QThread *thread = ThreadManager::GetInstance()->FindForTest(type, QString::fromLatin1(name));
    return thread && thread->isRunning();
}
} // namespace

// Opening a media: the streams and values it yields, the threads it starts,
// the retries and the interrupt callback that ends blocked network reads.
class TestMediaOpen : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    RecordingSink m_sink;
    Media *m_media = Media::GetInstance();
    qint64 m_nowMs = 0;

    int MediaRequests()
    {
        int count = 0;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.host == FakePlay::MediaHost())
                ++count;
        }
        return count;
    }

    // An address on the fake's media host that answers no bytes.
    static QString DeadAddress()
    {
        return QStringLiteral("http://%1/video/nothing/1?t=1&s=0").arg(FakePlay::MediaHost());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // FFmpeg reaches the fake's hosts as the system's HTTP proxy, as the player does.
        qputenv("http_proxy",
                QByteArray("http://127.0.0.1:") + QByteArray::number(m_api.Service().Port()));
        CAudioRenderThread::SetDeviceForTest(&m_sink);
    }

    void init()
    {
        Clock::SetSourceForTest({});
        m_api.Service().ClearFaults();
        m_api.Service().ClearRequests();
        m_media->SetRetryPauseMsForTest(300);
    }

    void cleanup()
    {
        m_media->Close();
        Clock::SetSourceForTest({});
    }

    void open_data()
    {
        QTest::addColumn<int>("clip");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rate"); // -1: left as it was
        QTest::addColumn<int>("channels");

        QTest::newRow("both streams, audio drives")
            << int(TestClips::H264Aac) << true << true << 320 << 240 << 48000 << 2;
        QTest::newRow("audio only, mono")
            << int(TestClips::AudioOnly) << false << true << 0 << 0 << 48000 << 1;
        QTest::newRow("video only drives the position")
            << int(TestClips::VideoOnly) << true << false << 320 << 240 << -1 << -1;
        QTest::newRow("width 1366 rounds up to 1368")
            << int(TestClips::Width1366) << true << false << 1368 << 768 << -1 << -1;
        QTest::newRow("96 kHz, 6 channels play as 48 kHz stereo")
            << int(TestClips::Audio96k6ch) << false << true << 0 << 0 << 48000 << 2;
        QTest::newRow("22.05 kHz mono plays as 44.1 kHz mono")
            << int(TestClips::Audio22kMono) << false << true << 0 << 0 << 44100 << 1;
    }

    void open()
    {
        QFETCH(int, clip);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, rate);
        QFETCH(int, channels);
        const QString path = TestClips::Path(TestClips::Kind(clip));
        QVERIFY(!path.isEmpty());
        g_videoWidth = 0;
        g_videoHeight = 0;
        g_audioOutRate = 11111;
        g_audioOutChannels = 7;

        QCOMPARE(m_media->Open(path), 0);
        QVERIFY(m_media->IsOpened());
        QCOMPARE(g_videoStreamIndex >= 0, video);
        QCOMPARE(g_audioStreamIndex >= 0, audio);
        QCOMPARE(g_videoMsPerTick > 0, video);
        QCOMPARE(g_audioMsPerTick > 0, audio);
        QCOMPARE(int(g_videoWidth), width);
        QCOMPARE(int(g_videoHeight), height);
        QCOMPARE(g_audioOutRate, rate == -1 ? 11111 : rate);
        QCOMPARE(g_audioOutChannels, channels == -1 ? 7 : channels);
        QCOMPARE(m_media->IsVideoMaster(), audio ? 0 : 1);
        QCOMPARE(m_media->IsHdr(), 0);
        int duration = 0;
        m_media->GetProgress(nullptr, nullptr, &duration);
        QCOMPARE(duration, TestClips::Seconds(TestClips::Kind(clip)));

        QVERIFY(Runs(ThreadManager::Demux, "demux"));
        QVERIFY(Runs(ThreadManager::Decode, "decode"));
        QCOMPARE(Runs(ThreadManager::VideoRender, "video"), video);
        QCOMPARE(Runs(ThreadManager::AudioRender, "audio"), audio);

        m_media->Close();
        QVERIFY(!m_media->IsOpened());
        QCOMPARE(m_media->GetState(), int(MEDIA_STOPPED));
        QVERIFY(ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::Demux));
    }

    void hdrVideoIsMarked()
    {
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Hevc10Pq)), 0);
        QCOMPARE(m_media->IsHdr(), 1);
    }

    // Eleven attempts, then the failure values the window reads. The open
    // names its address without the query that signs it, in every line.
    void unreachableAddressFails()
    {
        LogCapture log;
        const int result = m_media->Open(DeadAddress());
        QVERIFY(result < 0);
        const QStringList named = log.Matching(QStringLiteral("url:"));
        QVERIFY(!named.isEmpty());
        for (const QString &line : named) {
            QVERIFY2(
                line.endsWith(
                    QStringLiteral("url:http://%1/video/nothing/1").arg(FakePlay::MediaHost())),
                qPrintable(line));
        }
        QCOMPARE(log.Matching(QStringLiteral("t=1&s=0")), QStringList());
        QCOMPARE(m_media->OpenAttemptsForTest(), 11);
        QCOMPARE(MediaRequests(), 11);
        QCOMPARE(int(g_openFailed), -1);
        QCOMPARE(g_videoStreamIndex, -1);
        QCOMPARE(g_audioStreamIndex, -1);
        QCOMPARE(g_videoMsPerTick, 0.0);
        QCOMPARE(g_audioMsPerTick, 0.0);
        QCOMPARE(int(g_videoWidth), 0);
        QCOMPARE(m_media->GetState(), int(MEDIA_STOPPED));
        QVERIFY(!m_media->IsOpened());
    }

    void interruptOnStalledRead_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("blockedSecs");
        QTest::addColumn<int>("expected");
        QTest::newRow("blocked 30 s goes on") << 2 << 30 << 0;
        QTest::newRow("blocked 31 s is aborted") << 2 << 31 << 1;
        QTest::newRow("a seek blocked 31 s is aborted") << 3 << 31 << 1;
        QTest::newRow("watch off never aborts") << 0 << 3600 << 0;
    }

    void interruptOnStalledRead()
    {
        QFETCH(int, mode);
        QFETCH(int, blockedSecs);
        QFETCH(int, expected);
        m_nowMs = 1700000000000;
        Clock::SetSourceForTest([this] { return m_nowMs; });
        m_media->SetState(MEDIA_PLAYING);
        m_media->SetReadWatch({mode, 7, m_nowMs / 1000, 0});
        m_nowMs += blockedSecs * 1000LL;

        QCOMPARE(Media::InterruptCallback(m_media), expected);
        const ReadWatch watch = m_media->GetReadWatch();
        QCOMPARE(watch.reserved, 7);
        QCOMPARE(watch.timedOut, mode == 0 ? 0 : qint64(expected));
        QCOMPARE(m_media->GetState(), expected ? int(MEDIA_STOPPED) : int(MEDIA_PLAYING));
        // A stall is a stop short of the end, which the window reopens.
        QCOMPARE(m_media->IsStoppedShort(), bool(expected));
        m_media->SetReadWatch({});
    }

    void interruptOnAddressAge_data()
    {
        QTest::addColumn<int>("ageSecs");
        QTest::addColumn<int>("expected");
        QTest::newRow("14300 s old still reads") << 14300 << 0;
        QTest::newRow("14301 s old is aborted") << 14301 << 1;
    }

    void interruptOnAddressAge()
    {
        QFETCH(int, ageSecs);
        QFETCH(int, expected);
        m_nowMs = 1700000000000;
        Clock::SetSourceForTest([this] { return m_nowMs; });
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::AudioOnly)), 0);
        m_media->Pause();
        m_media->SetReadWatch({});
        m_nowMs += ageSecs * 1000LL;
        QCOMPARE(Media::InterruptCallback(m_media), expected);
        QCOMPARE(m_media->GetState(), expected ? int(MEDIA_STOPPED) : int(MEDIA_PAUSED));
        QCOMPARE(m_media->IsStoppedShort(), bool(expected));
    }

    // A stop is its own open's: a media thread made next does not take it
    // back, and it ends the stopped open's retries at once.
    void stopReachesOnlyItsOwnOpen()
    {
        LogCapture log;
        m_media->SetRetryPauseMsForTest(5000);
        ThreadManager *registry = ThreadManager::GetInstance();
        QPointer<QThread> open = registry->StartThread(ThreadManager::MediaOpen, DeadAddress());
        QVERIFY(open);
        QTRY_VERIFY_WITH_TIMEOUT(MediaRequests() >= 1, kWaitMs);
        registry->StopThread(ThreadManager::MediaOpen, DeadAddress());
        delete new CMediaThread;
        // Well before the next attempt would start.
        QVERIFY(open->wait(4000));
        QVERIFY(!log.Matching(QStringLiteral("receive quit flag")).isEmpty());
        QVERIFY(m_media->OpenAttemptsForTest() < 11);
        registry->CleanThread();
    }

    // A reply that never comes ends once the watch sees 31 s pass, and so does
    // every retry: the media thread does not hang on a dead host.
    void hangingOpenIsAborted()
    {
        m_nowMs = 1700000000000;
        Clock::SetSourceForTest([this] { return m_nowMs; });
        m_media->SetRetryPauseMsForTest(10);
        m_api.Service().SetFault("GET", FakePlay::MediaHost(), "/*", FakeFault::Hanging());
        QPointer<QThread> open
            = ThreadManager::GetInstance()->StartThread(ThreadManager::MediaOpen, DeadAddress());
        QVERIFY(open);
        QTRY_VERIFY_WITH_TIMEOUT(MediaRequests() >= 1, 20000);
        QVERIFY(!open->isFinished());
        m_nowMs += 31000;
        QTRY_VERIFY_WITH_TIMEOUT(open->isFinished(), 30000);
        QCOMPARE(int(g_openFailed), -1);
        ThreadManager::GetInstance()->CleanThread();
    }

    void stopEndsTheRetries()
    {
        m_media->SetRetryPauseMsForTest(5000);
        QPointer<QThread> open
            = ThreadManager::GetInstance()->StartThread(ThreadManager::MediaOpen, DeadAddress());
        QTRY_VERIFY_WITH_TIMEOUT(MediaRequests() >= 1, 20000);
        ThreadManager::GetInstance()->StopThread(ThreadManager::MediaOpen, DeadAddress());
        // Well before the next attempt would start.
        QVERIFY(open->wait(4000));
        QVERIFY(m_media->OpenAttemptsForTest() < 11);
        QCOMPARE(MediaRequests(), m_media->OpenAttemptsForTest());
        ThreadManager::GetInstance()->CleanThread();
    }

    // The window's start tick hands an address to the media thread; a new
    // file then makes the window's thread close, or open a local file, while
    // that open may still run. Each delay from 0 to 30 ms comes round.
    void windowThreadBesideTheMediaThread_data()
    {
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("local clips, then a close") << false << false;
        QTest::newRow("local clips, then an open") << false << true;
        QTest::newRow("a dead host, then a close") << true << false;
        QTest::newRow("a dead host, then an open") << true << true;
    }

    void windowThreadBesideTheMediaThread()
    {
        QFETCH(bool, dead);
        QFETCH(bool, reopen);
        m_media->SetRetryPauseMsForTest(10);
        ThreadManager *registry = ThreadManager::GetInstance();
        const QString clips[]
            = {TestClips::Path(TestClips::H264Aac), TestClips::Path(TestClips::AudioOnly)};
        const QString local = TestClips::Path(TestClips::VideoOnly);
        for (int round = 0; round < 62; ++round) {
            const QString address = dead ? DeadAddress() : clips[round % 2];
            QPointer<QThread> open = registry->StartThread(ThreadManager::MediaOpen, address);
            QVERIFY(open);
            QThread::msleep(round % 31);
            if (reopen) {
                QCOMPARE(m_media->Open(local), 0);
                QVERIFY(m_media->IsOpened());
            } else {
                m_media->Close();
                QVERIFY(!m_media->IsOpened());
            }
            QVERIFY(registry->IsThreadFinished(ThreadManager::MediaOpen));
            QCOMPARE(m_media->GetAddress(), reopen ? local : QString());
            // One that outlasted the wait and was left to end by itself has
            // ended without opening over the window's choice.
            QTRY_COMPARE_WITH_TIMEOUT(
                (registry->CleanThread(), registry->DetachedCountForTest()), 0, kWaitMs);
            QCOMPARE(m_media->GetAddress(), reopen ? local : QString());
            QCOMPARE(m_media->IsOpened(), reopen);
        }
        // A last open on the media thread, let alone, is the one that plays.
        QPointer<QThread> last = registry->StartThread(ThreadManager::MediaOpen, clips[1]);
        QVERIFY(last && last->wait(kWaitMs));
        QVERIFY(m_media->IsOpened());
        QCOMPARE(m_media->GetAddress(), clips[1]);
        QVERIFY(Runs(ThreadManager::AudioRender, "audio"));
        registry->CleanThread();
    }

    // An open on the media thread blocked in the kernel (a FIFO without a
    // writer) is given up by the stop: the window's thread goes on while that
    // open still blocks, and when the writer comes at last, the stale open
    // ends without touching what the window opened or closed since.
    void givenUpOpenHoldsNothing_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("then a local open") << int(Then::Open);
        QTest::newRow("then a close") << int(Then::Close);
        QTest::newRow("then a stop alone") << int(Then::Stop);
    }

    void givenUpOpenHoldsNothing()
    {
        QFETCH(int, step);
        const auto then = Then(step);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("stuck"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString local = TestClips::Path(TestClips::VideoOnly);
        QCOMPARE(m_media->Open(local), 0);

        LogCapture log;
        FifoWriter writer(fifo, kWaitMs);
        ThreadManager *registry = ThreadManager::GetInstance();
        QPointer<QThread> stuck = registry->StartThread(ThreadManager::MediaOpen, fifo);
        QVERIFY(stuck);
        QTRY_VERIFY_WITH_TIMEOUT(MediaThreadBlockedInOpen(), kWaitMs);
        const int detached = registry->DetachedCountForTest();
        if (then == Then::Open)
            QCOMPARE(m_media->Open(local), 0);
        else if (then == Then::Close)
            m_media->Close();
        else
            Media::StopOpening();
        // Returned while the given-up open still blocks: only the writer,
        // which comes when asked or long after, lets it go.
        QVERIFY(MediaThreadBlockedInOpen());
        QCOMPARE(registry->DetachedCountForTest(), detached + 1);
        QVERIFY(!stuck.isNull() && stuck->isRunning());
        QCOMPARE(m_media->IsOpened(), then == Then::Open);
        if (then != Then::Stop)
            QCOMPARE(m_media->GetAddress(), then == Then::Open ? local : QString());
        const QString address = m_media->GetAddress();
        const AVFormatContext *const context = m_media->GetFormatContext();
        const int videoStream = g_videoStreamIndex;
        const int width = g_videoWidth;

        writer.Come();
        QTRY_COMPARE_WITH_TIMEOUT(
            (registry->CleanThread(), registry->DetachedCountForTest()), 0, kWaitMs);
        QVERIFY(stuck.isNull());
        QCOMPARE(log.Matching(QStringLiteral("url:")), QStringList());
        QCOMPARE(m_media->IsOpened(), then == Then::Open);
        QCOMPARE(m_media->GetAddress(), address);
        QVERIFY(m_media->GetFormatContext() == context);
        QCOMPARE(int(g_openFailed), 0);
        QCOMPARE(g_videoStreamIndex, videoStream);
        QCOMPARE(int(g_videoWidth), width);
        QCOMPARE(Runs(ThreadManager::Demux, "demux"), then == Then::Open);
        QCOMPARE(Runs(ThreadManager::VideoRender, "video"), then == Then::Open);
        QCOMPARE(log.Matching(QStringLiteral("open given up:") + fifo).size(), 1);
    }
};

VYN_TEST_MAIN(TestMediaOpen)
#include "tst_mediaopen.moc"
