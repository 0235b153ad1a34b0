#include "platform/SleepInhibitor.h"
#include "player/CPowerSaveBlocker.h"
#include "testing/support/TestMain.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <poll.h>
#include <unistd.h>

using namespace player;

namespace {
// logind's manager as far as inhibitor locks go: each lock is the write end
// of a pipe, so the read end shows when the holder closed it.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        for (int fd : m_readEnds)
            ::close(fd);
    }

    QStringList calls;

    // Whether some holder still keeps a lock open.
    bool Held() const
    {
        for (int fd : m_readEnds) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) == 0)
                return true;
        }
        return false;
    }

public slots:
    QDBusUnixFileDescriptor
    Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        Q_UNUSED(who)
        Q_UNUSED(why)
        calls << what + QLatin1Char('/') + mode;
        int fds[2];
        if (::pipe(fds) != 0)
            return QDBusUnixFileDescriptor();
        m_readEnds << fds[0];
        const QDBusUnixFileDescriptor lock(fds[1]); // a copy travels to the caller
        ::close(fds[1]);
        return lock;
    }

private:
    QList<int> m_readEnds;
};

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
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
    void UnInhibit(uint cookie) { active.removeAll(cookie); }

private:
    uint m_next = 0;
};

// A thread like a render thread: the blocker is used there only.
class Worker
{
public:
    Worker()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        Run([this] { blocker = new CPowerSaveBlocker; });
    }
    ~Worker()
    {
        Run([this] { delete blocker; });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs fn on the thread while this one serves the fake services.
    bool Run(const std::function<void()> &fn)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            &m_context,
            [fn, done] {
                fn();
                *done = true;
            },
            Qt::QueuedConnection);
        return QTest::qWaitFor([&done] { return done->load(); }, 20000);
    }

    CPowerSaveBlocker *blocker = nullptr;

private:
    QThread m_thread;
    QObject m_context;
};
} // namespace

class TestPowerSaveBlocker : public QObject
{
    Q_OBJECT

private:
    QProcess m_bus;
    FakeLogind m_logind;
    FakeScreenSaver m_screenSaver;

private slots:
    // A private bus stands for both the system and the session bus.
    void initTestCase()
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"),
                     QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 20000);
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection services
            = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fakes"));
        QVERIFY(services.isConnected());
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.login1")));
        QVERIFY(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(services.registerObject(
            QStringLiteral("/org/freedesktop/login1"), &m_logind, QDBusConnection::ExportAllSlots));
        QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        &m_screenSaver,
                                        QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fakes"));
        m_bus.terminate();
        m_bus.waitForFinished(10000);
    }

    // Applying again on every pass asks nothing more; the holds end with the last blocker.
    void threadsShareOneHold()
    {
        Worker audio;
        Worker video;
        QVERIFY(audio.Run([&] { audio.blocker->ApplyBlock(); }));
        QVERIFY(audio.Run([&] { audio.blocker->ApplyBlock(); }));
        QVERIFY(video.Run([&] { video.blocker->ApplyBlock(); }));
        QCOMPARE(m_logind.calls, QStringList{"sleep:idle/block"});
        QCOMPARE(m_screenSaver.inhibits, 1);
        QVERIFY(m_logind.Held());

        QVERIFY(audio.Run([&] { audio.blocker->RemoveBlock(); }));
        QVERIFY(audio.Run([&] { audio.blocker->RemoveBlock(); }));
        QVERIFY(m_logind.Held());
        QCOMPARE(m_screenSaver.active.size(), 1);

        QVERIFY(video.Run([&] { video.blocker->RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
        QVERIFY(m_screenSaver.active.isEmpty());

        // A paused video resumes: the holds come back.
        QVERIFY(video.Run([&] { video.blocker->ApplyBlock(); }));
        QVERIFY(m_logind.Held());
        QCOMPARE(m_screenSaver.active.size(), 1);
        QVERIFY(video.Run([&] { video.blocker->RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
    }

    void threadEndingWithItsBlockReleases()
    {
        {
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
        hold.Release();
        hold.Release(); // more releases than users change nothing
        QVERIFY(!hold.IsHeld());
    }
};

VYN_TEST_MAIN(TestPowerSaveBlocker)
#include "tst_powersaveblocker.moc"
