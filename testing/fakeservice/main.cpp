// vyn-fakeservice: the local fake service as a program, for demos and scripts.
// Its first line on stdout is "listening 127.0.0.1:PORT"; request lines go to stderr.
#include "DemoAccounts.h"
#include "DemoDrive.h"
#include "DemoPhone.h"
#include "FakeCloud.h"
#include "testing/fakemsgserver/FakeMsgServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Holds the parsed command line. ParseOptions() either assigns each field or, on a bad port, none
// of them, so the defaults here last only until it succeeds.
struct Options
{
    // With 0 the system picks a free port; the "listening" line then tells the real one.
    quint16 port = 0;
    bool demo = false;
    QString demoName;
    QString demoPassword;
    QString sessionFile;
    QString sampleTorrent;
    bool quiet = false;
    // Read only inside the --demo branch of main(), as is sessionFile; without --demo both have no
    // effect.
    bool demoAbnormal = false;
    // Empty means main() sets no upgrade offer, and upgradeType is then not looked at.
    QString upgradeVersion;
    int upgradeType = 0;
};

bool ParseOptions(const QCoreApplication &app, Options *options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local fake of the Vyn cloud service."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"),
         QStringLiteral("Port on 127.0.0.1 (0: any free)."),
         QStringLiteral("port"),
         QStringLiteral("0")},
        {QStringLiteral("demo"),
         QStringLiteral("Create the demo accounts (user ids 10001 to 10004) and the "
                        "drive of 10001, send every SMS code as 123456 and run a fake "
                        "message server. Lines on standard input play the phone app "
                        "for the newest QR code: scan, confirm [user id], expire.")},
        {QStringLiteral("demo-user"),
         QStringLiteral("Name of the demo account."),
         QStringLiteral("name"),
         QStringLiteral("demo")},
        {QStringLiteral("demo-password"),
         QStringLiteral("Password of the demo account."),
         QStringLiteral("password"),
         QStringLiteral("demo123")},
        {QStringLiteral("demo-abnormal"),
         QStringLiteral("Mark the main demo account abnormal: its requests ask for the "
                        "captcha until it is solved.")},
        {QStringLiteral("session-file"),
         QStringLiteral("With --demo: sign the main demo account in and write the "
                        "session's cookie text into this file (owner-only)."),
         QStringLiteral("path")},
        {QStringLiteral("sample-torrent"),
         QStringLiteral("Write the demo drive's sample torrent file here, to add as a BT task."),
         QStringLiteral("path")},
        {QStringLiteral("upgrade-version"),
         QStringLiteral("The client version the update host offers (default: the client's "
                        "own, so no upgrade shows)."),
         QStringLiteral("version")},
        {QStringLiteral("upgrade-type"),
         QStringLiteral("The upgrade type offered: 0 offer, 1 quiet at start-up, 2 forced."),
         QStringLiteral("type"),
         QStringLiteral("0")},
        {QStringLiteral("quiet"), QStringLiteral("Do not log requests.")},
    });
    // On --help, or on an option it doesn't know, process() ends the program itself, so the code
    // below runs only for a command line that parsed.
    parser.process(app);
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    // Text that is no unsigned number clears ok. The range is checked before the cast to quint16,
    // which would wrap: 65536 would become 0 and quietly mean "any free port".
    if (!ok || port > 65535) {
        std::fprintf(stderr, "vyn-fakeservice: bad port\n");
        return false;
    }
    options->port = quint16(port);
    options->demo = parser.isSet(QStringLiteral("demo"));
    options->demoName = parser.value(QStringLiteral("demo-user"));
    options->demoPassword = parser.value(QStringLiteral("demo-password"));
    options->sessionFile = parser.value(QStringLiteral("session-file"));
    options->sampleTorrent = parser.value(QStringLiteral("sample-torrent"));
    options->quiet = parser.isSet(QStringLiteral("quiet"));
    options->demoAbnormal = parser.isSet(QStringLiteral("demo-abnormal"));
    options->upgradeVersion = parser.value(QStringLiteral("upgrade-version"));
    options->upgradeType = parser.value(QStringLiteral("upgrade-type")).toInt();
    return true;
}

// The cookie is a live session: only its owner may read the file.
bool WriteSessionFile(const QString &path, const QByteArray &cookieText)
{
    QFile file(path);
    // Truncate drops the text of an earlier session, so a shorter cookie leaves no old tail
    // behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The mode is narrowed while the file is still empty, before the cookie goes in.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A count below the full size, or -1 on error, makes the whole call fail.
    return file.write(cookieText) == cookieText.size();
}

// Moves the demo's offline tasks on every few seconds until stopped.
class DemoClock
{
public:
    // The thread starts as the object is built and keeps a reference to the service, so the
    // service must outlive the clock.
    explicit DemoClock(FakeService &service)
        : m_thread([this, &service] { Run(service); })
    {}
    // Blocks until the thread has ended. If a step is running, that means until the step is done,
    // because Run() holds the mutex while it steps.
    ~DemoClock()
    {
        {
            // The flag changes under the mutex, so the change can't slip in between Run() testing
            // it and going to sleep, which would lose the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        // The lock is released by now. Joining while holding it would hang, as Run() must take the
        // mutex again to leave its wait.
        m_stop.notify_all();
        m_thread.join();
    }

private:
    void Run(FakeService &service)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // wait_for() returns the value of the predicate: false after ten quiet seconds, which runs
        // a step, and true once stopping, which ends the loop. The first step therefore comes ten
        // seconds after the start, and a spurious wake-up causes none.
        while (!m_stop.wait_for(lock, std::chrono::seconds(10), [this] { return m_stopping; }))
            StepDemoOfflineTasks(service);
    }

    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    // Declared last, so the mutex, the condition and the flag exist before Run() uses them.
    std::thread m_thread;
};

// Blocked before any thread starts, so that only the main thread receives them.
sigset_t StopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it. A blocked signal stays pending
    // until sigwait() in main() takes it, using the same set as returned here.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}
} // namespace

// Returns 2 for a bad command line, 1 when a part can't be set up and 0 after a stop signal.
// Accounts, messages and the upgrade offer are put in place before the service listens, so a
// client that waits for the "listening" line finds them ready.
int main(int argc, char **argv)
{
    // The captcha draws its characters with fonts, which need a GUI
    // application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vyn-fakeservice"));
    Options options;
    if (!ParseOptions(app, &options))
        return 2;
    const sigset_t stopSignals = StopSignals();

    // Declared before the message server, the phone and the clock, so it is destroyed after them;
    // the service is a reference obtained from it.
    FakeCloud cloud;
    FakeService &service = cloud.Service();
    // Started after the stop signals are blocked, so its thread never takes them.
    FakeMsgServer messageServer;
    if (options.demo) {
        // Comes first in this branch, since the abnormal mark and the sign-in below work on the
        // accounts it creates.
        AddDemoAccounts(
            service, cloud.Passport(), cloud.TwoStep(), options.demoName, options.demoPassword);
        if (!messageServer.Start()) {
            std::fprintf(stderr, "vyn-fakeservice: cannot start the message server\n");
            return 1;
        }
        cloud.Messages().SetServers({messageServer.Address()});
        AddDemoMessages(service, messageServer);
        if (options.demoAbnormal) {
            service.Edit([](FakeState &state) {
                state.Record(10001).profile.abnormal = true;
                return 0;
            });
        }
        // The sign-in is evaluated only when a path was given; without one, no session is made
        // here.
        if (!options.sessionFile.isEmpty()
            && !WriteSessionFile(options.sessionFile, SignInDemoAccount(service))) {
            std::fprintf(stderr, "vyn-fakeservice: cannot write the session file\n");
            return 1;
        }
    }
    if (!options.sampleTorrent.isEmpty()) {
        QFile torrent(options.sampleTorrent);
        if (!torrent.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || torrent.write(DemoTorrentFile()) < 0) {
            std::fprintf(stderr, "vyn-fakeservice: cannot write the sample torrent\n");
            return 1;
        }
    }
    if (!options.upgradeVersion.isEmpty()) {
        FakeUpgradeOffer offer;
        offer.version = options.upgradeVersion;
        offer.type = options.upgradeType;
        offer.description
            = QStringLiteral("本次更新：\n1. 传输列表支持暂停后续传\n"
                             "2. 设置中可清理下载缓存文件\n3. 修复已知问题，提升稳定性");
        offer.withDigest = true;
        cloud.Upgrade().SetOffer(offer);
    }
    DemoPhone phone(cloud.Qrcode());
    if (options.demo)
        phone.Start();
    if (!options.quiet) {
        // Set before Start(), so the first request is logged too. The lines go to stderr to keep
        // stdout for the "listening" line a script parses.
        service.SetRequestLog(
            [](const QString &line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); });
    }
    if (!service.Start(options.port)) {
        std::fprintf(stderr, "vyn-fakeservice: cannot listen on port %u\n", options.port);
        return 1;
    }
    std::printf("listening 127.0.0.1:%u\n", service.Port());
    // Standard output into a pipe is buffered in full. Without the flush a script would wait for
    // the line while main() sleeps in sigwait().
    std::fflush(stdout);

    std::unique_ptr<DemoClock> clock;
    if (options.demo)
        clock = std::make_unique<DemoClock>(service);
    int received = 0;
    // The main thread sleeps here and runs no Qt event loop, so events or queued signals posted to
    // objects of this thread are not delivered.
    sigwait(&stopSignals, &received);
    // Joins the clock's thread first, so that no step works on a service that is being stopped.
    clock.reset();
    service.Stop();
    messageServer.Stop();
    return 0;
}
