// The installer download against the fake update host: resume with "Range",
// a host that ignores it, a reply cut off, the size and digest checks, the
// file names, the dialog's download states, the box that names an installer
// the desktop could not show, and an earlier installer shown again only while
// it is still the file the program wrote.
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/shell/HttpDownloadTask.h"
#include "client/shell/InstallerRecord.h"
#include "client/shell/MainWindow.h"
#include "client/shell/UpgradeDlg.h"
#include "client/widgets/WidgetSetup.h"
#include "common/ServiceHosts.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace DialogTest;
using TestFiles::Read;

namespace {
// An upper bound, not a delay: the waits using it return as soon as their signal or value arrives,
// so only a failing case takes the whole 20 seconds.
constexpr int kWaitMs = 20000;
// Where the host stops sending while a test pauses the download.
constexpr qint64 kStallBytes = 100000;

// Asked anew at each call, so the answer follows a change of HOME made by a test. Callers append a
// file name directly, which needs the path to end with its separator.
QString Folder()
{
    return SettingManager::GetInstance()->GetDefaultDownloadPath();
}

// Leaves an empty file at the name, which is enough to occupy it. A failing QVERIFY here returns
// from this helper only; the calling test is marked failed but runs on.
void Touch(const QString &name)
{
    QFile file(Folder() + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Each line carries its own number, so bytes lost, repeated or joined at a wrong offset change the
// content. The single-letter installer set by init() would show such a fault only through its
// length.
QByteArray BigInstaller()
{
    QByteArray bytes;
    // The size is tested before a line is added, so the result is at least 1 MiB: 1048586 bytes,
    // 10 over, and well past the point where the host stalls.
    for (int i = 0; bytes.size() < 1024 * 1024; ++i)
        bytes += "chunk " + QByteArray::number(i) + '\n';
    return bytes;
}

// Holds the first digest read on its reading thread until released; later ones pass.
class HeldDigest
{
public:
    // The watch is one static hook, so only one holder can be in use at a time. Its lambda keeps a
    // pointer to this object, which must therefore outlive every read that may call it.
    HeldDigest()
    {
        // This runs on the thread that reads the file, which is why the hold uses semaphores and
        // atomics rather than plain fields.
        HttpDownloadTask::SetHashWatchForTest([this](const QString &) {
            // The exchange returns 1 to exactly one caller, even if two reads start together; the
            // others get 0 and go on without waiting.
            if (m_holds.fetchAndStoreOrdered(0) == 0)
                return;
            // Entry is announced before blocking. In the opposite order Entered() would stay false
            // until the release, and a test waiting for it would time out.
            m_entered.release();
            m_released.acquire();
        });
    }
    // The order matters. A read still held would make waitForDone() block forever, so it is
    // released first; then the hook is taken away, and the wait keeps the semaphores alive until
    // the pool's threads have left them.
    ~HeldDigest()
    {
        Release();
        HttpDownloadTask::SetHashWatchForTest({});
        QThreadPool::globalInstance()->waitForDone();
    }
    // The held digest's reading has begun.
    bool Entered() const { return m_entered.available() > 0; }
    // May be called repeatedly: only the call that turns m_done from 0 to 1 gives the permit.
    // Called before the read has begun, it leaves the permit in the semaphore and the later hold
    // passes straight through.
    void Release()
    {
        if (!m_done.fetchAndStoreOrdered(1))
            m_released.release();
    }
    // Released, and whatever the reading thread answered has been handled.
    void ReleaseAndSettle()
    {
        // The pool is waited for before events are processed, so an answer queued to this thread
        // by a worker is already in the queue when processEvents() delivers it.
        Release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

private:
    // 1 until a read has claimed the hold, 0 from then on; it is not set back, so one object holds
    // one read.
    QAtomicInt m_holds{1};
    QAtomicInt m_done{0};
    QSemaphore m_entered;
    QSemaphore m_released;
};

// Gives one entry per installer request in the order received, so its size also counts the
// fetches. Requests for the offer itself go to another path and are left out.
QList<QByteArray> InstallerRanges(FakeService &service)
{
    QList<QByteArray> ranges;
    for (const FakeRequest &request : service.Requests()) {
        if (request.path.startsWith("/client/"))
            ranges.append(request.Header("Range"));
    }
    return ranges;
}
} // namespace

// The object, its fake host and the hooks set by initTestCase() are shared by all cases, while
// init() resets the host, folder and remembered installer before each case and each data row. The
// dialog states compared below are 3 up to date, 4 offer, 5 downloading, 6 paused, 7 failed and 8
// downloaded.
class TestInstallerDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Paths handed to the revealer, in call order, whether or not the desktop is said to have
    // shown them. Emptied before each case, and by cases that look at a later start alone.
    QStringList m_revealed;
    // What the desktop answers when asked to show the installer.
    bool m_desktopShows = true;

    // The name goes into the address as given, without escaping, so a test can pass
    // percent-encoded letters such as "%2F".
    QString Url(const QString &name = QStringLiteral("setup.exe")) const
    {
        return ServiceHosts::Url(ServiceHosts::kUpdate, QStringLiteral("/client/") + name);
    }

    // Runs the task until it ends; the end's success and error text.
    QPair<bool, QString> RunToEnd(HttpDownloadTask &task)
    {
        // The spy is connected before the start, so an early end is recorded too.
        QSignalSpy finished(&task, &HttpDownloadTask::downloadFinished);
        task.Start();
        // QSignalSpy::wait() counts only signals emitted while it waits. The helper thus depends
        // on a task ending through the event loop and not inside Start().
        if (!finished.wait(kWaitMs))
            return {false, QStringLiteral("no end")};
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }

    // Type 2 makes the start-up dialog download without a click, which is what the cases using
    // RunStartup() depend on. The default version lies above the application version set in
    // initTestCase(), so the offer counts as newer.
    FakeUpgradeOffer ForcedOffer(bool withDigest, const QString &version = QStringLiteral("2.1"))
    {
        FakeUpgradeOffer offer;
        offer.version = version;
        offer.type = 2;
        offer.withDigest = withDigest;
        return offer;
    }

    // What one start-up run left behind, copied out because the dialog and the box are gone by the
    // time a test looks.
    struct ForcedRun
    {
        // Stays -1 when the dialog had no need to show, which differs from both QDialog::Rejected
        // (0) and QDialog::Accepted (1).
        int result = -1;
        // The tip of the box shown on the way; empty when none showed.
        QString told;
        // Whether the offer was still open, not yet ended, while the box showed.
        bool offerOpenWhileTold = false;
    };

    // The start-up dialog of the offer run as start-up runs it, until it ends;
    // a box that shows on the way is read and acknowledged.
    ForcedRun RunStartup()
    {
        // Each call builds a new dialog, so two calls in a row act as two starts of the program:
        // only what was written to the settings and the download folder passes from one to the
        // next.
        ForcedRun run;
        UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
        if (!dialog.NeedShow())
            return run;
        // Lets the timer below tell whether the offer had already ended when the box came up.
        QSignalSpy finished(&dialog, &QDialog::finished);
        // exec() blocks here until the dialog ends, and a box on the way runs its own loop inside
        // it. A timer still fires in those nested loops, so it can find the box and answer it.
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            // While no box is up, the active modal widget is the offer itself; the cast then gives
            // null and the timer simply tries again 20 ms later.
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that a later tick cannot find the same box again while
            // it closes. One box per run is answered.
            watch.stop();
            // Text and visibility are read before the confirm button is clicked, because the click
            // lets the box end and the offer continue.
            run.told = Child<QLabel>(box, "tipLabel")->text();
            run.offerOpenWhileTold = dialog.isVisible() && finished.isEmpty();
            Click(Child<QWidget>(box, "confirmButton"));
        });
        // Must run before exec(), which returns only after the dialog, and with it any box, has
        // ended.
        watch.start();
        run.result = dialog.exec();
        return run;
    }

    // QDir::System is needed to list dangling links, which QDir::Files alone leaves out. Temporary
    // files count as well, so an empty list also proves that no partial download stayed.
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files | QDir::System); }

    // Touches only GET requests below "/client/", so the version request still succeeds and a
    // dialog gets its offer even while the installer download fails.
    void SetFault(const FakeFault &fault)
    {
        m_api->Service().SetFault(
            QStringLiteral("GET"), QString::fromLatin1(ServiceHosts::kUpdate), "/client/*", fault);
    }

private slots:
    void initTestCase()
    {
        // Font, pictures and widget hooks are set up once, ahead of the first dialog that a case
        // builds.
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // Replaces the desktop for the whole run. m_desktopShows is read at each call and not
        // copied here, so a case can change the answer after this point.
        UpgradeDlg::SetRevealerForTest([this](const QString &path) {
            m_revealed.append(path);
            return m_desktopShows;
        });
        // The main windows of the placement test end without ending the process.
        MainWindow::Environment().terminate = [] {
        };
    }

    // Qt Test runs this before every test function and every data row, so rows of one table cannot
    // see each other's files, faults or requests.
    void init()
    {
        // The folder is removed whole and made again, since file names left by an earlier case
        // would push the next download to a numbered name.
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        m_api->Service().ClearFaults();
        m_api->Service().ClearRequests();
        m_api->Upgrade().SetIgnoreRange(false);
        // A negative count turns the stall off.
        m_api->Upgrade().SetStallAfter(-1);
        // 307200 bytes, more than one network read is likely to bring and cheap to compare.
        m_api->Upgrade().SetInstaller(QByteArray(300 * 1024, 'v'));
        m_api->Upgrade().SetOffer(FakeUpgradeOffer());
        m_revealed.clear();
        m_desktopShows = true;
        // No installer remembered from an earlier case.
        SettingManager::GetInstance()->SetValue(QStringLiteral("installer_download"), QString());
    }

    void wholeDownloadLandsUnderItsName()
    {
        HttpDownloadTask task(nullptr, Url());
        // The temporary name is fixed before the start, so it can be noted now and looked for
        // after the file has been moved to its final name.
        const QString temporary = task.GetTemporaryPath();
        // A UUID in braces: 36 hexadecimal digits and dashes, then ".tmp". Such a name keeps two
        // tasks in one folder from writing to the same file.
        QVERIFY(QFileInfo(temporary).fileName().contains(
            QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}\\.tmp$"))));
        const auto end = RunToEnd(task);
        QVERIFY2(end.first, qPrintable(end.second));
        QCOMPARE(task.GetFilePath(), Folder() + QStringLiteral("setup.exe"));
        QCOMPARE(Read(task.GetFilePath()), m_api->Upgrade().Installer());
        QVERIFY(task.IsDownloaded());
        QVERIFY(!QFile::exists(temporary));
        // The first request already carries a range, from byte 0, although nothing is held yet.
        QCOMPARE(InstallerRanges(m_api->Service()), QList<QByteArray>{"bytes=0-"});
    }

    void pauseAndResume()
    {
        const QByteArray installer = BigInstaller();
        m_api->Upgrade().SetInstaller(installer);
        HttpDownloadTask task(nullptr, Url());
        // Watched across both runs: the pause must not count as an end, so the list has to stay
        // empty until the resumed run completes.
        QSignalSpy finished(&task, &HttpDownloadTask::downloadFinished);
        QSignalSpy progress(&task, &HttpDownloadTask::downloadProgress);
        m_api->Upgrade().SetStallAfter(kStallBytes);
        task.Start();
        // The host sends exactly 100000 bytes and then falls silent, so the count rests at that
        // value and the pause hits a known offset.
        QTRY_COMPARE_WITH_TIMEOUT(task.GetReceived(), kStallBytes, kWaitMs);
        task.Stop();
        // Lifted before the second start, otherwise the resumed request would stall as well.
        m_api->Upgrade().SetStallAfter(-1);
        QVERIFY(finished.isEmpty());
        const qint64 held = task.GetReceived();
        // What the task counts as received must already be in the temporary file when it is
        // paused: the resume offset comes from one and the bytes are appended to the other.
        QCOMPARE(QFileInfo(task.GetTemporaryPath()).size(), held);

        // Forgets the first run's progress, so that the last entry read below must come from the
        // resumed request.
        progress.clear();
        task.Start();
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
        const QList<QByteArray> ranges = InstallerRanges(m_api->Service());
        QCOMPARE(ranges.size(), 2);
        // With 100000 bytes held the second request reads "bytes=100000-".
        QCOMPARE(ranges.at(1), "bytes=" + QByteArray::number(held) + '-');
        // Counted against the whole size learnt from the first request.
        QVERIFY(!progress.isEmpty());
        // The resumed reply carries only the remaining 948586 bytes, yet the total reported must
        // still be 1048586, or the progress bar would jump.
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(installer.size()));
        QCOMPARE(Read(task.GetFilePath()), installer);
    }

    void aHostIgnoringRangeRestartsTheFile()
    {
        const QByteArray installer = BigInstaller();
        m_api->Upgrade().SetInstaller(installer);
        HttpDownloadTask task(nullptr, Url());
        QSignalSpy finished(&task, &HttpDownloadTask::downloadFinished);
        // Brings the task to the same paused point as pauseAndResume(), with 100000 bytes held.
        m_api->Upgrade().SetStallAfter(kStallBytes);
        task.Start();
        QTRY_COMPARE_WITH_TIMEOUT(task.GetReceived(), kStallBytes, kWaitMs);
        task.Stop();
        m_api->Upgrade().SetStallAfter(-1);
        QVERIFY(finished.isEmpty());
        // From here the host answers a range request with the whole body from byte 0. Appending
        // that to the held part would give 1148586 bytes instead of 1048586, so the task has to
        // start its file over.
        m_api->Upgrade().SetIgnoreRange(true);
        task.Start();
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
        // The whole file once, never appended to what was held.
        QCOMPARE(Read(task.GetFilePath()), installer);
    }

    void refusedDownloads_data()
    {
        QTest::addColumn<int>("case_");
        QTest::newRow("cut-off body") << 0;
        QTest::newRow("wrong size") << 1;
        QTest::newRow("wrong digest") << 2;
        QTest::newRow("server error") << 3;
    }

    // Four ways for a download to end badly, with one outcome: an error text, no finished file and
    // no temporary file.
    void refusedDownloads()
    {
        QFETCH(int, case_);
        HttpDownloadTask task(nullptr, Url());
        // The cut-off and the status come from the host, while size and digest are demands on a
        // body that arrives complete. The size row asks for 307201 bytes when 307200 are sent, so
        // a single byte of difference must be enough to refuse.
        if (case_ == 0)
            SetFault(FakeFault::CutOff());
        else if (case_ == 1)
            task.SetRequiredSize(m_api->Upgrade().Installer().size() + 1);
        else if (case_ == 2)
            task.SetRequiredDigest(QString(64, QLatin1Char('0')));
        else
            SetFault(FakeFault::WithStatus(404));
        const auto end = RunToEnd(task);
        QVERIFY(!end.first);
        QVERIFY(!end.second.isEmpty());
        QVERIFY(!task.IsDownloaded());
        QVERIFY(!QFile::exists(Folder() + QStringLiteral("setup.exe")));
        // Unlike a pause, which keeps the partial file for resuming, a refusal removes it.
        QVERIFY(!QFile::exists(task.GetTemporaryPath()));
    }

    void theRightSizeAndDigestPass()
    {
        HttpDownloadTask task(nullptr, Url());
        const QByteArray installer = m_api->Upgrade().Installer();
        task.SetRequiredSize(installer.size());
        // The digest is given in capitals here and in small letters in the next test; both must
        // pass, so the comparison may not depend on letter case.
        task.SetRequiredDigest(QString::fromLatin1(
            QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toUpper()));
        const auto end = RunToEnd(task);
        QVERIFY2(end.first, qPrintable(end.second));
    }

    // The file kept is the file whose digest was read: one put at the
    // temporary name after the read is refused, and nothing is renamed.
    void aFileSwappedAfterItsDigestIsRefused()
    {
        HttpDownloadTask task(nullptr, Url());
        const QByteArray installer = m_api->Upgrade().Installer();
        task.SetRequiredDigest(QString::fromLatin1(
            QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));
        const QByteArray other = QByteArrayLiteral("not the installer that was read");
        // Called with the temporary path after the digest was read and before the file gets its
        // final name, which is the only gap in which a swap can go unnoticed by the digest.
        HttpDownloadTask::SetRenameWatchForTest([&](const QString &path) {
            // The other file is written beside the temporary one and renamed over it, so the path
            // then names a different file. Writing into the existing file would test changed
            // bytes, not a changed file.
            QFile swapped(path + QStringLiteral(".other"));
            QVERIFY(swapped.open(QIODevice::WriteOnly));
            swapped.write(other);
            swapped.close();
            QVERIFY(::rename(QFile::encodeName(swapped.fileName()).constData(),
                             QFile::encodeName(path).constData())
                    == 0);
        });
        // The hook is static and refers to local variables of this function. The guard clears it
        // on every way out, including the early return of a failing check.
        const auto unwatch = qScopeGuard([] { HttpDownloadTask::SetRenameWatchForTest({}); });
        const auto end = RunToEnd(task);
        QVERIFY(!end.first);
        QCOMPARE(end.second, QStringLiteral("下载的文件校验失败"));
        QVERIFY(!task.IsDownloaded());
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("setup.exe")));
        // The file put in its place is removed as well, so nothing of either stays under the
        // temporary name.
        QVERIFY(!QFileInfo::exists(task.GetTemporaryPath()));
    }

    void targetNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        // With "setup.exe" and "setup(1).exe" taken, the count goes on to the first free number,
        // 2.
        QTest::newRow("numbered after two taken")
            << Url() << QStringList{"setup.exe", "setup(1).exe"} << "setup(2).exe";
        // An address ending in "/client/" gives no name at all, and "index" stands in for it.
        QTest::newRow("empty last segment") << Url(QString()) << QStringList() << "index.exe";
        QTest::newRow("no extension") << Url("setup") << QStringList() << "setup.exe";
        // A foreign extension is replaced and not kept in front: "setup.sh" becomes "setup.exe",
        // not "setup.sh.exe".
        QTest::newRow("another extension") << Url("setup.sh") << QStringList() << "setup.exe";
        // The encoded slashes, the dots before them and the space all disappear, leaving
        // "evilname.exe" directly in the download folder and not two levels above it.
        QTest::newRow("unsafe letters dropped")
            << Url("..%2F..%2Fevil%20name.exe") << QStringList() << "evilname.exe";
        // Nothing usable remains of "...", so it is treated like the empty name.
        QTest::newRow("only dots") << Url("...") << QStringList() << "index.exe";
    }

    void targetNames()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        for (const QString &file : existing)
            Touch(file);
        // Nothing is requested in this test. The name is worked out from the address and the files
        // present at the call, so the files have to be created first.
        HttpDownloadTask task(nullptr, url);
        QCOMPARE(task.MakeTargetPath(), Folder() + name);
    }

    void aFolderWithPercentSignsKeepsItsName()
    {
        // The download folder lies under the home folder, here one named with "%1%2".
        const QByteArray home = qgetenv("HOME");
        // "%1" and "%2" are the place markers of QString::arg(). A path put together by calling
        // arg() on a string that already holds the folder would lose them or fill them with the
        // number.
        const QString odd = TestHome::Path() + QStringLiteral("/h%1%2");
        QDir().mkpath(odd);
        qputenv("HOME", odd.toLocal8Bit());
        // Kept in a variable because Folder() gives another answer once HOME is restored.
        const QString folder = Folder();
        QVERIFY(folder.startsWith(odd));
        // Occupies the plain name so that the numbered form has to be built, the step in which the
        // number is inserted.
        Touch(QStringLiteral("setup.exe"));
        HttpDownloadTask task(nullptr, Url());
        const QString target = task.MakeTargetPath();
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // the later cases with the odd home folder.
        qputenv("HOME", home);
        QCOMPARE(target, folder + QStringLiteral("setup(1).exe"));
    }

    void anEmptyAddressDoesNothing()
    {
        HttpDownloadTask task(nullptr, QString());
        QSignalSpy finished(&task, &HttpDownloadTask::downloadFinished);
        task.Start();
        QVERIFY(!task.IsRunning());
        // Gives an end signal sent late through the event loop time to arrive, so that the empty
        // list below means something.
        QTest::qWait(50);
        QVERIFY(finished.isEmpty());
        QVERIFY(!QFile::exists(task.GetTemporaryPath()));
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
    }

    void theDialogDownloadsAndShowsThePackage()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        offer.withDigest = true;
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        dialog.show();
        QCOMPARE(dialog.State(), 4);
        // One button, "confirm", drives every state: it starts, pauses, continues, retries and
        // finally installs, so each click's meaning depends on the state checked before it.
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(dialog.State(), 5);
        // The watch runs only while a download does: on in state 5, off again once state 8 is
        // reached.
        QVERIFY(dialog.IsWatching());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        QVERIFY(!dialog.IsWatching());
        QCOMPARE(Child<QPushButton>(&dialog, "confirm")->text(), QStringLiteral("立即安装"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        // The second click shows the installer through the revealer and ends the dialog as
        // accepted within the click itself, so no waiting is needed before the checks.
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(m_revealed, QStringList{Folder() + QStringLiteral("Vyn-setup.exe")});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    void dialogsAppearCentred_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("mainWindow");
        // Held as int because the "mode" column has that type, and QTest requires the type
        // streamed in to match the column.
        const int settings = UpgradeDlg::SettingsMode;
        QTest::newRow("up to date") << settings << "2.0.10.2" << 3 << "shown";
        QTest::newRow("offer") << settings << "2.1" << 4 << "shown";
        QTest::newRow("downloaded") << settings << "2.1" << 8 << "shown";
        QTest::newRow("main window minimised") << settings << "2.1" << 8 << "minimised";
        QTest::newRow("main window hidden") << settings << "2.1" << 4 << "hidden";
        QTest::newRow("start-up offer") << int(UpgradeDlg::StartupMode) << "2.1" << 4 << "none";
        QTest::newRow("start-up downloaded")
            << int(UpgradeDlg::StartupMode) << "2.1" << 8 << "none";
    }

    // Each look of the dialog sits in the middle of the main window, or of
    // the screen when that window does not show; a look of another size
    // keeps the middle.
    void dialogsAppearCentred()
    {
        QFETCH(int, mode);
        QFETCH(QString, offered);
        QFETCH(int, state);
        QFETCH(QString, mainWindow);
        // Declared before the dialog, so it is destroyed after it and the dialog never outlives
        // the window it is placed over.
        std::unique_ptr<MainWindow> main;
        if (mainWindow != QLatin1String("none")) {
            main = std::make_unique<MainWindow>();
            // Away from the screen's middle, so that the two differ, with the
            // dialog's place over it still on the screen: the window is no
            // wider than the screen, and the widest look is 500 pixels.
            main->move(-100, 23);
            main->show();
            if (mainWindow == QLatin1String("minimised"))
                main->showMinimized();
            else if (mainWindow == QLatin1String("hidden"))
                main->hide();
        }
        FakeUpgradeOffer offer;
        offer.version = offered;
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, mode);
        dialog.show();
        // State 8 is reached by a real download, so the dialog changes its size while visible and
        // the check below covers the move that must go with it.
        if (state == 8) {
            Click(Child<QPushButton>(&dialog, "confirm"));
            QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
            QCOMPARE(dialog.size(), QSize(400, 170));
        }
        QCOMPARE(dialog.State(), state);
        // Only a window that really shows counts as the owner; for the minimised, hidden and
        // absent ones the middle of the free screen area is expected.
        const QRect owner = mainWindow == QLatin1String("shown")
                                ? main->frameGeometry()
                                : QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint off = dialog.frameGeometry().center() - owner.center();
        // QRect::center() rounds to whole pixels, so two rectangles of odd and even width can be
        // centred and still differ by one.
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 off the middle").arg(off.x()).arg(off.y())));
    }

    void theDialogPausesFailsAndRetries()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        m_api->Upgrade().SetOffer(offer);
        // Fails the first installer request only; the retry later meets whatever fault is set
        // then.
        SetFault(FakeFault::WithStatus(500).Times(1));
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        dialog.show();
        Click(Child<QPushButton>(&dialog, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 7, kWaitMs);
        QVERIFY(Child<QLabel>(&dialog, "tip")->text().startsWith(QStringLiteral("下载出错")));
        QCOMPARE(Child<QPushButton>(&dialog, "confirm")->text(), QStringLiteral("重试"));

        // The host drops off while downloading: the watch reports the network.
        SetFault(FakeFault::Hanging());
        // The hanging host keeps the download from finishing, so the dialog is surely still in
        // state 5 at the next click, which therefore means a pause.
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(dialog.State(), 5);
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(dialog.State(), 6);
        QVERIFY(!dialog.Task()->IsRunning());
        QCOMPARE(Child<QPushButton>(&dialog, "confirm")->text(), QStringLiteral("继续"));
        // The fault must go before the click, otherwise the continued request would hang like the
        // one before.
        m_api->Service().ClearFaults();
        Click(Child<QPushButton>(&dialog, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
    }

    void theWatchReportsALostNetwork()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        SetFault(FakeFault::Hanging());
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(dialog.State(), 5);
        // Set only now, after the dialog has its offer, because the same address serves the offer
        // and the watch's test of the network.
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(ServiceHosts::kUpdate),
                                  "/1/pc/1.0/api/getVer",
                                  FakeFault::WithStatus(503));
        // Called directly instead of waiting for the watch's timer. The state is compared right
        // after, so the tick has to have its answer by the time it returns.
        dialog.WatchTick();
        QCOMPARE(dialog.State(), 7);
        QCOMPARE(Child<QLabel>(&dialog, "tip")->text(),
                 QStringLiteral("下载出错，错误原因是:网络异常"));
        QVERIFY(!dialog.IsWatching());
        // Retry stops the request still running before it asks again.
        m_api->Service().ClearFaults();
        Click(Child<QPushButton>(&dialog, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        // Shows that the request abandoned by the retry left nothing of its own in the file.
        QCOMPARE(Read(dialog.Task()->GetFilePath()), m_api->Upgrade().Installer());
    }

    void aFinishedDownloadIsOfferedAgain()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        // The dialog is used without being shown; its states do not depend on being visible.
        Click(Child<QPushButton>(&dialog, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        dialog.close();
        m_api->Service().ClearRequests();
        // The new check goes back to state 4 instead of 8, but the finished download is kept,
        // which the changed button text tells the user.
        dialog.Recheck();
        QCOMPARE(dialog.State(), 4);
        QCOMPARE(Child<QPushButton>(&dialog, "confirm")->text(),
                 QStringLiteral("重启软件完成更新"));
        // The longer text needs a wider button.
        QCOMPARE(Child<QPushButton>(&dialog, "confirm")->width(), 120);
        // One click is enough here: it shows the file kept from before, without passing through a
        // second download.
        Click(Child<QPushButton>(&dialog, "confirm"));
        QCOMPARE(m_revealed.size(), 1);
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
    }

    void aForcedDownloadFailingGoesOnWithTheLogin()
    {
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        offer.type = 2;
        m_api->Upgrade().SetOffer(offer);
        // Given without a count, so the failure lasts for the whole case and a repeated request
        // would not succeed.
        SetFault(FakeFault::WithStatus(500));
        UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
        QVERIFY(dialog.NeedShow());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        // Nobody clicks: the forced download starts by itself, fails and closes the dialog.
        // Rejected is the result with which start-up goes on, whereas a finished forced upgrade
        // ends with Accepted.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWaitMs);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(m_revealed.isEmpty());
    }

    void aForcedUpgradeTellsWhereTheInstallerIs_data()
    {
        QTest::addColumn<bool>("desktopShows");
        QTest::newRow("a desktop without a file manager") << false;
        QTest::newRow("a file manager shows the file") << true;
    }

    // The program ends once the forced upgrade's installer is downloaded; where
    // nothing could show that file, a box names it first and the offer waits
    // for it.
    void aForcedUpgradeTellsWhereTheInstallerIs()
    {
        QFETCH(bool, desktopShows);
        m_api->Upgrade().SetOffer(ForcedOffer(true));
        m_desktopShows = desktopShows;
        const ForcedRun run = RunStartup();
        QCOMPARE(run.result, int(QDialog::Accepted));
        const QString path = Folder() + QStringLiteral("Vyn-setup.exe");
        // The desktop is asked in both rows; the box is a reply to its refusal, not a replacement
        // for asking.
        QCOMPARE(m_revealed, QStringList{path});
        QCOMPARE(Read(path), m_api->Upgrade().Installer());
        if (desktopShows) {
            QCOMPARE(run.told, QString());
            return;
        }
        // The box must come while the offer is still open. Shown after the end, it could vanish
        // with the program before it was read.
        QVERIFY(run.offerOpenWhileTold);
        // Two lines are expected, the file name and then its folder in the platform's own
        // notation.
        const QStringList lines = run.told.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("文件：Vyn-setup.exe"));
        QCOMPARE(lines.at(1),
                 QStringLiteral("文件夹：")
                     + QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    }

    void anInstallerDownloadedBeforeIsShownAgain_data()
    {
        QTest::addColumn<bool>("withDigest");
        QTest::newRow("the offer gives a digest") << true;
        QTest::newRow("the offer gives none") << false;
    }

    // Each start of a forced upgrade used to fetch one more copy.
    void anInstallerDownloadedBeforeIsShownAgain()
    {
        QFETCH(bool, withDigest);
        m_api->Upgrade().SetOffer(ForcedOffer(withDigest));
        // The first start fetches the installer and leaves a record of it in the settings;
        // everything after this builds on that record.
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        const QString path = Folder() + QStringLiteral("Vyn-setup.exe");
        QCOMPARE(m_revealed, QStringList{path});
        QCOMPARE(InstallerRanges(m_api->Service()).size(), 1);

        m_api->Service().ClearRequests();
        m_revealed.clear();
        // A second dialog object, so it can know of the file only through the settings and the
        // folder, as a new start of the program would.
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        QCOMPARE(m_revealed, QStringList{path});
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
        // No second copy under a numbered name and no temporary file either.
        QCOMPARE(Files(), QStringList{QStringLiteral("Vyn-setup.exe")});

        // The offer in the settings finds it too: downloaded at once.
        FakeUpgradeOffer offer = ForcedOffer(withDigest);
        // An optional offer of the same version, so here the download waits for a click, unlike
        // the forced one.
        offer.type = 0;
        m_api->Upgrade().SetOffer(offer);
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        dialog.show();
        Click(Child<QPushButton>(&dialog, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        Click(Child<QPushButton>(&dialog, "confirm"));
        // The list was emptied after the first start, so these two are the second start and the
        // settings dialog.
        QCOMPARE(m_revealed, (QStringList{path, path}));
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
    }

    void aFileNotProvenIsNeitherTakenNorOverwritten_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("withDigest");
        QTest::addColumn<QString>("fetchedAs");
        QTest::newRow("same size, other bytes") << "other bytes" << false << "Vyn-setup(1).exe";
        QTest::newRow("same size, other bytes, digest offered")
            << "other bytes" << true << "Vyn-setup(1).exe";
        QTest::newRow("another size") << "longer" << false << "Vyn-setup(1).exe";
        QTest::newRow("a link to an equal copy") << "link" << false << "Vyn-setup(1).exe";
        QTest::newRow("another version offered") << "version" << false << "Vyn-setup(1).exe";
        // The only row that gets the plain name back: with the file gone the name is free, and its
        // record alone must not count as an installer.
        QTest::newRow("removed") << "removed" << false << "Vyn-setup.exe";
        // The bytes are right, but no download wrote them, so without a record the file is neither
        // shown nor replaced.
        QTest::newRow("a file of that name never downloaded")
            << "foreign" << false << "Vyn-setup(1).exe";
    }

    void aFileNotProvenIsNeitherTakenNorOverwritten()
    {
        QFETCH(QString, change);
        QFETCH(bool, withDigest);
        QFETCH(QString, fetchedAs);
        const QString path = Folder() + QStringLiteral("Vyn-setup.exe");
        const QByteArray installer = m_api->Upgrade().Installer();
        m_api->Upgrade().SetOffer(ForcedOffer(withDigest));
        if (change == QLatin1String("foreign")) {
            // The block closes the file at its end, so the content is on disk before the start-up
            // run looks at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(installer);
        } else {
            QCOMPARE(RunStartup().result, int(QDialog::Accepted));
            QCOMPARE(m_revealed, QStringList{path});
        }
        if (change == QLatin1String("other bytes") || change == QLatin1String("longer")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The changed file has the same 307200 bytes in length but another letter, so only
            // reading it reveals the change; "longer" adds one byte and already differs in size.
            file.write(QByteArray(installer.size(), 'u')
                       + (change == QLatin1String("longer") ? "u" : ""));
        } else if (change == QLatin1String("link")) {
            // After this the name leads to exactly the right bytes, but through a link. Size and
            // digest both match, so only a look at the link itself can tell the difference.
            QVERIFY(QFile::rename(path, Folder() + QStringLiteral("kept.bin")));
            QVERIFY(QFile::link(Folder() + QStringLiteral("kept.bin"), path));
        } else if (change == QLatin1String("version")) {
            m_api->Upgrade().SetOffer(ForcedOffer(withDigest, QStringLiteral("2.2")));
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        }
        // Taken just before the second start, to prove afterwards that the file left in place was
        // not written to. For a link this reads the file behind it.
        const QByteArray before = Read(path);
        m_api->Service().ClearRequests();
        m_revealed.clear();
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        // The unproven file makes the program fetch once more, to the name the row gives.
        QCOMPARE(InstallerRanges(m_api->Service()).size(), 1);
        QCOMPARE(m_revealed, QStringList{Folder() + fetchedAs});
        QCOMPARE(Read(Folder() + fetchedAs), installer);
        if (change != QLatin1String("removed"))
            QCOMPARE(Read(path), before);
        // Reading through the link gives the same bytes as a regular copy would, so the comparison
        // above cannot notice a replaced link.
        if (change == QLatin1String("link"))
            QVERIFY(QFileInfo(path).isSymLink());
    }

    void theDigestIsReadOffTheWindowsThread_data()
    {
        QTest::addColumn<bool>("withDigest");
        QTest::newRow("the offer gives a digest") << true;
        QTest::newRow("the offer gives none") << false;
    }

    // An installer of tens of megabytes read whole would stall the window:
    // once when the download ends (its check, or the digest kept for a later
    // start), once when the next start looks at it again.
    void theDigestIsReadOffTheWindowsThread()
    {
        QFETCH(bool, withDigest);
        // The watch runs on reading threads, possibly not the same one each time, so the list
        // needs a lock.
        QMutex mutex;
        QList<QThread *> readers;
        HttpDownloadTask::SetHashWatchForTest([&](const QString &) {
            QMutexLocker lock(&mutex);
            readers.append(QThread::currentThread());
        });
        // Declared after the mutex and the list, so it runs before they are destroyed and the hook
        // cannot reach them afterwards.
        const auto unwatch = qScopeGuard([] { HttpDownloadTask::SetHashWatchForTest({}); });
        m_api->Upgrade().SetOffer(ForcedOffer(withDigest));
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        // The second start fetched nothing: the first one's file was shown again.
        QCOMPARE(InstallerRanges(m_api->Service()).size(), 1);
        const QString path = Folder() + QStringLiteral("Vyn-setup.exe");
        QCOMPARE(m_revealed, (QStringList{path, path}));
        QMutexLocker lock(&mutex);
        // One read per start: at the end of the download in the first, and of the file found in
        // the second. This holds with and without a digest in the offer, since without one the
        // digest is still computed for the record.
        QCOMPARE(readers.size(), 2);
        for (QThread *reader : qAsConst(readers))
            QVERIFY(reader != QCoreApplication::instance()->thread());
    }

    void aHeldCheckEndsAsTheUserDecides_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("paused, then continued") << "pause";
        QTest::newRow("its file removed") << "remove";
        QTest::newRow("the dialog deleted") << "delete";
    }

    // The downloaded file is read on a worker before it is kept; what the
    // user does meanwhile still decides, and only a whole check keeps it.
    void aHeldCheckEndsAsTheUserDecides()
    {
        QFETCH(QString, meanwhile);
        FakeUpgradeOffer offer;
        offer.version = QStringLiteral("2.1");
        offer.withDigest = true;
        m_api->Upgrade().SetOffer(offer);
        // Declared before the dialog, so on an early return the dialog is destroyed first, while
        // the read is still held, and the read is let go after it.
        HeldDigest held;
        auto dialog = std::make_unique<UpgradeDlg>(nullptr, UpgradeDlg::SettingsMode);
        dialog->show();
        Click(Child<QPushButton>(dialog.get(), "confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(held.Entered(), kWaitMs);
        QCOMPARE(dialog->State(), 5);
        // Copied now, because the "delete" row destroys the task along with the dialog.
        const QString temporary = dialog->Task()->GetTemporaryPath();
        // The body is complete on disk but still under its temporary name: it gets the final one
        // only after the check.
        QCOMPARE(Read(temporary), m_api->Upgrade().Installer());
        if (meanwhile == QLatin1String("pause")) {
            Click(Child<QPushButton>(dialog.get(), "confirm"));
            QCOMPARE(dialog->State(), 6);
            QVERIFY(!dialog->Task()->IsRunning());
            // The answer of the read begun before the pause arrives now and must be dropped,
            // leaving the dialog paused and the temporary file in place.
            held.ReleaseAndSettle();
            QCOMPARE(dialog->State(), 6);
            QVERIFY(QFile::exists(temporary));
            // Continued: the whole body held is checked again, not fetched again.
            Click(Child<QPushButton>(dialog.get(), "confirm"));
            QTRY_COMPARE_WITH_TIMEOUT(dialog->State(), 8, kWaitMs);
            // Still the one request from the beginning. The second read is not held, because the
            // holder stops only the first.
            QCOMPARE(InstallerRanges(m_api->Service()).size(), 1);
            QCOMPARE(Read(dialog->Task()->GetFilePath()), m_api->Upgrade().Installer());
            QCOMPARE(Files(), QStringList{QStringLiteral("Vyn-setup.exe")});
        } else if (meanwhile == QLatin1String("remove")) {
            // The reading is held, so the file goes away after the download ended and before it
            // could be kept; the dialog has to report an error and not claim success.
            QVERIFY(QFile::remove(temporary));
            held.Release();
            QTRY_COMPARE_WITH_TIMEOUT(dialog->State(), 7, kWaitMs);
            QVERIFY(
                Child<QLabel>(dialog.get(), "tip")->text().startsWith(QStringLiteral("下载出错")));
            QVERIFY(Files().isEmpty());
        } else {
            // The dialog goes while the worker is still held, so its answer finds no one to
            // receive it. The empty folder shows that the temporary file was removed too.
            dialog.reset();
            held.ReleaseAndSettle();
            QVERIFY(Files().isEmpty());
        }
    }

    void aHeldLookEndsAsTheUserDecides_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("paused, then continued") << "pause";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("the download dropped by a new check") << "recheck";
    }

    // The earlier installer is read on a worker while the dialog shows its
    // download: nothing is fetched meanwhile, and a pause, a cancel or a new
    // check in between is not undone by the answer.
    void aHeldLookEndsAsTheUserDecides()
    {
        QFETCH(QString, meanwhile);
        m_api->Upgrade().SetOffer(ForcedOffer(false));
        // Run before the holder exists; otherwise the digest read at the end of this first
        // download would be the one held, and the run would never end.
        QCOMPARE(RunStartup().result, int(QDialog::Accepted));
        const QString path = Folder() + QStringLiteral("Vyn-setup.exe");
        FakeUpgradeOffer offer = ForcedOffer(false);
        offer.type = 0;
        m_api->Upgrade().SetOffer(offer);
        m_api->Service().ClearRequests();
        m_revealed.clear();
        // Created after the first start, so the read it catches is the look at the earlier
        // installer.
        HeldDigest held;
        UpgradeDlg dialog(nullptr, UpgradeDlg::SettingsMode);
        dialog.show();
        QPushButton *confirm = Child<QPushButton>(&dialog, "confirm");
        Click(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(held.Entered(), kWaitMs);
        // The dialog already shows a download although only the earlier file is being read.
        QCOMPARE(dialog.State(), 5);
        if (meanwhile == QLatin1String("pause")) {
            Click(confirm);
            QCOMPARE(dialog.State(), 6);
        } else if (meanwhile == QLatin1String("cancel")) {
            // Cancelling hides the dialog but leaves its state at 5, which the check further down
            // relies on.
            Click(Child<QPushButton>(&dialog, "cancel"));
            QVERIFY(!dialog.isVisible());
        } else if (meanwhile == QLatin1String("recheck")) {
            dialog.Recheck();
            QCOMPARE(dialog.State(), 4);
        }
        // The answer arrives after the user's action in every row but the first, where nothing was
        // done meanwhile.
        held.ReleaseAndSettle();
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
        if (meanwhile == QLatin1String("nothing")) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        } else if (meanwhile == QLatin1String("cancel")) {
            // The answer must not turn the cancelled download into a finished one, so the state
            // stays where the cancel left it.
            QCOMPARE(dialog.State(), 5);
            QVERIFY(!dialog.Task()->IsRunning());
            return;
        } else {
            // A pause stays at 6 and a new check at 4; the next click looks at the file again,
            // unheld this time, and reaches 8 without a request.
            QCOMPARE(dialog.State(), meanwhile == QLatin1String("pause") ? 6 : 4);
            Click(confirm);
            QTRY_COMPARE_WITH_TIMEOUT(dialog.State(), 8, kWaitMs);
        }
        Click(confirm);
        // A single entry: the file is shown by the last click alone, not by any answer arriving on
        // its own.
        QCOMPARE(m_revealed, QStringList{path});
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
    }

    // A symbolic link at the installer's name, naming nothing or a file
    // outside the download folder, holds its name like a file: the installer
    // goes to the next free one, and nothing outside is created or changed.
    void aLinkAtTheNameIsNeverFollowed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<QString>("name");
        // QFile::exists() follows links and says no for a dangling one, so a test for existence
        // alone would take this name as free.
        QTest::newRow("dangling") << QStringList() << "setup.exe" << true << "setup(1).exe";
        // Here the plain name is held by a file and the first numbered one by the link, so the
        // numbering loop has to respect links too and goes on to 2.
        QTest::newRow("dangling, at the first numbered name")
            << QStringList{"setup.exe"} << "setup(1).exe" << true << "setup(2).exe";
        QTest::newRow("to a file") << QStringList() << "setup.exe" << false << "setup(1).exe";
    }

    void aLinkAtTheNameIsNeverFollowed()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, linkName);
        QFETCH(bool, dangling);
        QFETCH(QString, name);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        // "gone.exe" is never created, which leaves the link dangling; "kept.exe" is written below
        // before the link is made.
        const QString target = outside.path() + (dangling ? "/gone.exe" : "/kept.exe");
        if (!dangling) {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept");
        }
        for (const QString &file : files)
            Touch(file);
        QVERIFY(QFile::link(target, Folder() + linkName));
        HttpDownloadTask task(nullptr, Url());
        const auto end = RunToEnd(task);
        QVERIFY2(end.first, qPrintable(end.second));
        QCOMPARE(task.GetFilePath(), Folder() + name);
        QCOMPARE(Read(task.GetFilePath()), m_api->Upgrade().Installer());
        // The link must still be there and lead to the same place, so it was neither replaced nor
        // removed.
        QCOMPARE(QFileInfo(Folder() + linkName).symLinkTarget(), target);
        // Had the download been written through the dangling link, "gone.exe" would now exist in
        // this folder.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 dangling ? QStringList() : QStringList{"kept.exe"});
        if (!dangling)
            QCOMPARE(Read(target), QByteArray("kept"));
    }

    // A task given a finished file ends through the event loop, once per
    // start, and not at all once stopped or deleted first.
    void aTakenOverFileEndsOnceThroughTheEventLoop()
    {
        // An ordinary download, only to obtain a finished file for the tasks below.
        HttpDownloadTask first(nullptr, Url());
        QVERIFY(RunToEnd(first).first);
        m_api->Service().ClearRequests();

        HttpDownloadTask task(nullptr, Url());
        // From this point the task counts as downloaded, although it has made no request and
        // Start() has not been called.
        task.AdoptFinished(first.GetFilePath());
        QVERIFY(task.IsAdopted());
        QVERIFY(task.IsDownloaded());
        QSignalSpy finished(&task, &HttpDownloadTask::downloadFinished);
        task.Start();
        // The end may not come from inside Start(), so a caller that connects or updates itself
        // right after starting still sees it.
        QVERIFY(finished.isEmpty());
        // Withdraws the end that is already due; the event loop then has nothing to deliver.
        task.Stop();
        QCoreApplication::processEvents();
        QVERIFY(finished.isEmpty());

        task.Start();
        // A second start while the first one's end is still pending must not add another.
        task.Start();
        QVERIFY(finished.wait(kWaitMs));
        // Gives a wrongly queued second end the chance to show up before the signals are counted.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(task.GetFilePath(), first.GetFilePath());

        auto *doomed = new HttpDownloadTask(nullptr, Url());
        doomed->AdoptFinished(first.GetFilePath());
        // Deleted with its end still pending. If that end were not tied to the task's lifetime,
        // processEvents() would call into a destroyed object.
        doomed->Start();
        delete doomed;
        QCoreApplication::processEvents();
        QVERIFY(InstallerRanges(m_api->Service()).isEmpty());
    }
};

// Supplies the program's main() for this test class. The moc output is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
VYN_TEST_MAIN(TestInstallerDownload)
#include "tst_installerdownload.moc"
