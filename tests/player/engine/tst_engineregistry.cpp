#include "player/engine/CAudioRenderThread.h"
#include "player/engine/EngineThread.h"
#include "player/engine/Media.h"
#include "player/engine/ThreadManager.h"
#include "testing/media/TestClips.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestMain.h"

#include <QPointer>
#include <QScopeGuard>

#include <atomic>

using namespace player;

namespace {
// Naps so lengthened last far longer than any test: only what they wait for ends them.
constexpr int kStretch = 100000;
std::atomic<bool> s_releaseStuck{false};

// Leaves its loop when asked.
class IdleThread : public EngineThread
{
    Q_OBJECT
protected:
    void run() override
    {
        while (!IsQuitting())
            Nap(5);
    }
};

// Ignores every request until the test lets it go, as a thread caught in a
// blocking call would.
class StuckThread : public EngineThread
{
    Q_OBJECT
protected:
    void run() override
    {
        while (!s_releaseStuck)
            msleep(2);
    }
};
} // namespace

class TestEngineRegistry : public QObject
{
    Q_OBJECT

    ThreadManager *m_registry = ThreadManager::GetInstance();
    RecordingSink m_sink;

    // Stops the pair and waits, bounded, until nothing of it is registered:
    // a thread that ends between a clean-up and the look after it is only
    // deleted by the next clean-up.
    bool Reap(int type, const QString &name)
    {
        m_registry->StopThread(type, name);
        return QTest::qWaitFor(
            [&] {
                m_registry->CleanThread();
                return !m_registry->FindForTest(type, name);
            },
            10000);
    }

private slots:
    void initTestCase()
    {
        m_registry->SetCreatorForTest(ThreadManager::Demux, [] { return new IdleThread; });
        m_registry->SetCreatorForTest(ThreadManager::Decode, [] { return new StuckThread; });
        CAudioRenderThread::SetDeviceForTest(&m_sink);
    }

    void duplicateIsRefusedUntilStopped()
    {
        QPointer<QThread> first
            = m_registry->StartThread(ThreadManager::Demux, QStringLiteral("demux"));
        QVERIFY(first);
        QVERIFY(!m_registry->StartThread(ThreadManager::Demux, QStringLiteral("demux")));
        QVERIFY(!m_registry->IsThreadFinished(ThreadManager::Demux));

        // A stopped thread no longer blocks a new one, even before it has ended.
        m_registry->StopThread(ThreadManager::Demux, QStringLiteral("demux"));
        QPointer<QThread> second
            = m_registry->StartThread(ThreadManager::Demux, QStringLiteral("demux"));
        QVERIFY(second);
        QVERIFY(second != first);
        QVERIFY(Reap(ThreadManager::Demux, QStringLiteral("demux")));
        // The stopped first thread may still be ending: the clean-up deletes it then.
        QTRY_VERIFY_WITH_TIMEOUT((m_registry->CleanThread(), !first && !second), 10000);
        QVERIFY(m_registry->IsThreadFinished(ThreadManager::Demux));
    }

    void unknownTypeAndEmptyName()
    {
        QVERIFY(!m_registry->StartThread(6, QStringLiteral("x")));
        QVERIFY(m_registry->IsThreadFinished(6));
        QPointer<QThread> thread
            = m_registry->StartThread(ThreadManager::Demux, QStringLiteral("demux"));
        m_registry->StopThread(ThreadManager::Demux, QStringLiteral("demux"));
        QVERIFY(!m_registry->TerminateThread(ThreadManager::Demux, QString(), 99, 50));
        QVERIFY(Reap(ThreadManager::Demux, QStringLiteral("demux")));
        QVERIFY(!thread);
    }

    // Never terminated: after the limit the thread is detached, the caller's
    // wait ends, and the thread is deleted once it has ended on its own.
    void stuckThreadIsDetachedAndDeletedLater()
    {
        s_releaseStuck = false;
        const QString name = QStringLiteral("decode");
        QPointer<QThread> stuck = m_registry->StartThread(ThreadManager::Decode, name);
        QVERIFY(stuck);
        m_registry->StopThread(ThreadManager::Decode, name);
        QVERIFY(m_registry->TerminateThread(ThreadManager::Decode, name, 50, 50));
        QCOMPARE(m_registry->DetachedCountForTest(), 0);
        QVERIFY(m_registry->TerminateThread(ThreadManager::Decode, name, 51, 50));
        QCOMPARE(m_registry->DetachedCountForTest(), 1);
        QVERIFY(!m_registry->TerminateThread(ThreadManager::Decode, name, 52, 50));
        m_registry->CleanThread();
        QVERIFY(stuck && stuck->isRunning());

        s_releaseStuck = true;
        QVERIFY(stuck->wait(10000));
        m_registry->CleanThread();
        QVERIFY(!stuck);
        QCOMPARE(m_registry->DetachedCountForTest(), 0);
    }

    void mediaThreadByTypeIsDetachedAfterItsLimit()
    {
        m_registry->SetCreatorForTest(ThreadManager::MediaOpen, [] { return new StuckThread; });
        s_releaseStuck = false;
        QPointer<QThread> open
            = m_registry->StartThread(ThreadManager::MediaOpen, QStringLiteral("x"));
        QVERIFY(m_registry->TerminateThreadByType(ThreadManager::MediaOpen, 30, 30));
        QVERIFY(m_registry->TerminateThreadByType(ThreadManager::MediaOpen, 31, 30));
        QVERIFY(!m_registry->TerminateThreadByType(ThreadManager::MediaOpen, 32, 30));
        s_releaseStuck = true;
        QVERIFY(open->wait(10000));
        m_registry->CleanThread();
        QVERIFY(!open);
        m_registry->SetCreatorForTest(ThreadManager::MediaOpen, {});
    }

    // The engine's threads idle in naps, never in a busy loop, in every state
    // a thread can find: a seek without a target and a state the engine never
    // sets. With the naps made far longer than the test, each thread is found
    // resting in one, and makes no pass while it rests.
    void idleLoopsRestInNaps_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("seek without a target") << 4;
        QTest::newRow("unknown state") << 9;
        QTest::newRow("paused") << 2;
    }

    void idleLoopsRestInNaps()
    {
        QFETCH(int, state);
        m_registry->SetCreatorForTest(ThreadManager::Demux, {});
        m_registry->SetCreatorForTest(ThreadManager::Decode, {});
        Media *media = Media::GetInstance();
        const auto restore = qScopeGuard([media] {
            EngineThread::SetNapScaleForTest(1);
            media->Close();
        });
        QCOMPARE(media->Open(TestClips::Path(TestClips::AudioOnly)), 0);
        media->Seek(-1, nullptr);
        media->SetState(state);
        auto *demux = qobject_cast<EngineThread *>(
            m_registry->FindForTest(ThreadManager::Demux, QStringLiteral("demux")));
        auto *decode = qobject_cast<EngineThread *>(
            m_registry->FindForTest(ThreadManager::Decode, QStringLiteral("decode")));
        QVERIFY(demux && decode);
        // An audio-only media runs three threads: demux, decode and audio.
        QVERIFY(m_registry->FindForTest(ThreadManager::AudioRender, QStringLiteral("audio")));
        QVERIFY(!m_registry->FindForTest(ThreadManager::VideoRender, QStringLiteral("video")));
        EngineThread::SetNapScaleForTest(kStretch);
        QTRY_COMPARE_WITH_TIMEOUT(EngineThread::LongNapsForTest(), 3, 20000);
        const int demuxPasses = demux->PassesForTest();
        const int decodePasses = decode->PassesForTest();
        QTest::qWait(100);
        QCOMPARE(EngineThread::LongNapsForTest(), 3);
        QCOMPARE(demux->PassesForTest(), demuxPasses);
        QCOMPARE(decode->PassesForTest(), decodePasses);
    }
};

VYN_TEST_MAIN(TestEngineRegistry)
#include "tst_engineregistry.moc"
