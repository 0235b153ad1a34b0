/*
 * Checks that CPowerSaveBlocker objects on several threads share one hold at the fake logind and
 * one at a fake screen saver, both on a private bus. Each Worker owns a thread and a blocker used
 * only there, and the cases read the fakes after each step. The last case uses SleepInhibitor
 * directly, on a bus that cannot be reached.
 */
#include "platform/SleepInhibitor.h"
#include "player/CPowerSaveBlocker.h"
#include "testing/support/PrivateBus.h"
#include "testing/support/TestMain.h"
#include "testing/support/ThreadRunner.h"

#include <QDBusConnection>

using namespace player;

namespace {
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // The cookies still held. The counter below never goes down, so a hold dropped and taken again
    // shows there even if this list looks the same.
    QList<uint> active;
    int inhibits = 0;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(application)
        Q_UNUSED(reason)
        active << ++m_next;
        ++inhibits;
        return m_next;
    }
    // A cookie that is not held changes nothing.
    void UnInhibit(uint cookie) { active.removeAll(cookie); }

private:
    // Raised before use, so the first cookie is 1.
    uint m_next = 0;
};

// A thread like a render thread: the blocker is used there only.
class Worker : public ThreadRunner
{
public:
    Worker()
    {
        Run([this] { blocker = new CPowerSaveBlocker; });
    }
    // Runs before the base class is destroyed, while the thread can still delete the blocker it
    // made.
    ~Worker()
    {
        Run([this] { delete blocker; });
    }

    CPowerSaveBlocker *blocker = nullptr;
};
} // namespace

class TestPowerSaveBlocker : public QObject
{
    Q_OBJECT

private:
    PrivateBus m_bus;
    // Refers into m_bus, which therefore has to be declared first.
    FakeLogind &m_logind = m_bus.Logind();
    FakeScreenSaver m_screenSaver;

private slots:
    // A private bus stands for both the system and the session bus.
    void initTestCase()
    {
        QVERIFY(m_bus.Start());
        QDBusConnection services = m_bus.Services();
        // The bus must have started by now. The object is exported with all its slots, which makes
        // Inhibit and UnInhibit callable under the interface named in its class info.
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        &m_screenSaver,
                                        QDBusConnection::ExportAllSlots));
    }

    // Applying again on every pass asks nothing more; the holds end with the last blocker.
    void threadsShareOneHold()
    {
        Worker audio;
        Worker video;
        QVERIFY(audio.Run([&] { audio.blocker->ApplyBlock(); }));
        QVERIFY(audio.Run([&] { audio.blocker->ApplyBlock(); }));
        QVERIFY(video.Run([&] { video.blocker->ApplyBlock(); }));
        // Three calls from two threads lead to a single request at each service.
        QCOMPARE(m_logind.calls, QStringList{"sleep:idle/block"});
        QCOMPARE(m_screenSaver.inhibits, 1);
        QVERIFY(m_logind.Held());

        QVERIFY(audio.Run([&] { audio.blocker->RemoveBlock(); }));
        // The repeated removal must not count against the other thread: if calls were counted, two
        // removals here would use up the video's share.
        QVERIFY(audio.Run([&] { audio.blocker->RemoveBlock(); }));
        QVERIFY(m_logind.Held());
        QCOMPARE(m_screenSaver.active.size(), 1);

        QVERIFY(video.Run([&] { video.blocker->RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
        QVERIFY(m_screenSaver.active.isEmpty());

        // A paused video resumes: the holds come back.
        QVERIFY(video.Run([&] { video.blocker->ApplyBlock(); }));
        QVERIFY(m_logind.Held());
        // Only the new cookie, 2, is in the list; cookie 1 was given back when the video paused.
        QCOMPARE(m_screenSaver.active.size(), 1);
        QVERIFY(video.Run([&] { video.blocker->RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
    }

    void threadEndingWithItsBlockReleases()
    {
        {
            // The inner scope ends the worker without RemoveBlock, so deleting the blocker has to
            // give back both holds.
            Worker audio;
            QVERIFY(audio.Run([&] { audio.blocker->ApplyBlock(); }));
            QVERIFY(m_logind.Held());
        }
        QVERIFY(!m_logind.Held());
        QVERIFY(m_screenSaver.active.isEmpty());
    }

    void withoutABusNothingIsHeld()
    {
        SleepInhibitor hold(
            QStringLiteral("sleep:idle"),
            QStringLiteral("test"),
            QStringLiteral("test"),
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vyn-test-bus"),
                                          QStringLiteral("nowhere")));
        QVERIFY(!hold.Acquire());
        QVERIFY(!hold.IsHeld());
        // Nothing was acquired, so even the first release has no hold to end.
        hold.Release();
        hold.Release(); // more releases than users change nothing
        QVERIFY(!hold.IsHeld());
    }
};

// Both classes with Q_OBJECT are declared in this source file, so the moc output has to be
// included after them.
VYN_TEST_MAIN(TestPowerSaveBlocker)
#include "tst_powersaveblocker.moc"
