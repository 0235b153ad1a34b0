/*
 * Checks the memory, disk and CPU probes, the path and free-space helpers and the waits for
 * transfer threads. The probes put their figures into the shared DataCenter or the log, and the
 * tests read them back from there. Faked /proc files and a stepped clock make the memory and disk
 * figures exact, while the waits run against a manager thread that stays up until a flag is set.
 * Qt Test runs the slots in the order declared, and the CPU test has to be the first to call its
 * probe.
 */
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferQuitWait.h"
#include "common/CBaseThread.h"
#include "common/Clock.h"
#include "testing/support/LogCapture.h"
#include "testing/support/SystemFilesFixture.h"
#include "testing/support/TestMain.h"

#include <atomic>

namespace {
// Used memory is (8388608 - 2097152) / 8388608 = 75 %. Dirty and Writeback add up to 52224 kB,
// which is 51 MB; Dirty alone would give 50.
const QByteArray kMeminfo = "MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\n"
                            "Dirty: 51200 kB\nWriteback: 1024 kB\n";
// Between two samples 5 s apart the first disk is busy all the time (more
// than the time passed counts as 100 %); the second did no I/O.
const QByteArray kDiskstatsBefore = "8 0 sda 1 0 0 0 1 0 0 0 0 0 0\n"
                                    "259 0 nvme0n1 1 0 0 0 1 0 0 0 0 7 0\n";
// The tenth number after the name is the time spent on I/O in ms: sda's grows by 999999999,
// nvme0n1's stays at 7.
const QByteArray kDiskstatsAfter = "8 0 sda 1 0 0 0 1 0 0 0 0 999999999 0\n"
                                   "259 0 nvme0n1 1 0 0 0 1 0 0 0 0 7 0\n";

// A manager thread that does not react to being told to stop until released.
class StubbornThread : public CBaseThread
{
    Q_OBJECT
public:
    // Atomic because the test thread sets it while the manager thread polls it.
    static std::atomic<bool> s_release;

protected:
    void run() override
    {
        CBaseThread::run();
        while (!s_release)
            msleep(5);
    }
};
std::atomic<bool> StubbornThread::s_release{false};
} // namespace

class TestTransferProbes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                      [] { return new StubbornThread; });
        TransferQuitWait::SetPassMsForTest(1);
    }

    void probesStoreTheirSamples()
    {
        SystemFilesFixture root;
        QVERIFY(root.Write("/proc/meminfo", kMeminfo));
        QVERIFY(root.Write("/proc/diskstats", kDiskstatsBefore));
        DataCenter *data = DataCenter::GetInstance();
        qint64 now = 1000000;
        // Every reading moves the clock on by 5000 ms, so the two disk samples never fall on the
        // same time.
        Clock::SetSourceForTest([&now] { return now += 5000; });
        LogCapture log;
        CUtility::InitWmi();
        CUtility::ProbeMemory();
        CUtility::ProbeModifiedMemory();
        CUtility::ProbeDiskActivity();
        QVERIFY(root.Write("/proc/diskstats", kDiskstatsAfter));
        CUtility::ProbeDiskActivity();
        QCOMPARE(data->GetMemoryPercent(), 75);
        // 8192 is MemTotal in MB; MemAvailable would be 2048.
        QCOMPARE(data->GetAvailableMemory(), qint64(8192));
        QCOMPARE(data->GetModifiedMemory(), qint64(51));
        QCOMPARE(data->GetDiskBusyCount(TransferPacing::DriveText("/home/u/a.iso")), 100);
        QCOMPARE(data->GetDiskBusyCount(TransferPacing::DriveText("/data/b")), 0);
        // Exactly one line, as the first disk probe has no earlier sample to measure against.
        QCOMPARE(log.Matching("name:[sda] active:100").size(), 1);

        // Without its counters the disk probe closes the readers for good;
        // the memory probe goes on.
        QVERIFY(root.Remove("/proc/diskstats"));
        CUtility::ProbeDiskActivity();
        QVERIFY(root.Write("/proc/diskstats", kDiskstatsBefore));
        // Read again, this would give (512000 + 1024) / 1024 = 501, so the 51 below shows that the
        // old sample stayed.
        QVERIFY(root.Write("/proc/meminfo", QByteArray(kMeminfo).replace("51200", "512000")));
        CUtility::ProbeModifiedMemory();
        CUtility::ProbeDiskActivity();
        QCOMPARE(data->GetModifiedMemory(), qint64(51));
        CUtility::ProbeMemory();
        QCOMPARE(data->GetMemoryPercent(), 75);
        CUtility::UninitWmi();
        Clock::SetSourceForTest({});
    }

    void firstCpuSampleIsUnknown()
    {
        LogCapture log;
        CUtility::ProbeCpuUsage();
        CUtility::ProbeCpuUsage();
        // A CPU share needs the difference of two samples, so the first call in the process logs
        // -1.
        const QStringList lines = log.Matching("cpu uage:");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith("cpu uage:-1"));
    }

    void pathsOnTheFixture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("drive");
        // The drive is the name of the whole disk in brackets, even for a path on a partition, and
        // is empty for a network share.
        QTest::newRow("local partition") << "/home/u/Downloads" << false << "[sda]";
        QTest::newRow("nfs share") << "/mnt/team share/x" << true << "";
        QTest::newRow("whole disk") << "/data" << false << "[nvme0n1]";
    }

    void pathsOnTheFixture()
    {
        QFETCH(QString, path);
        SystemFilesFixture root;
        QTEST(CUtility::IsNetworkPath(path), "network");
        QTEST(TransferPacing::DriveText(path), "drive");
    }

    void freeSpaceOfAFolderToBe()
    {
        qint64 total = 0, free = 0, used = 0;
        CUtility::GetDiskFreeSpace(&total, &free, &used, TestHome::Path() + "/not/made/yet");
        QVERIFY(total > 0);
        QCOMPARE(used, total - free);
        QCOMPARE(CUtility::GetAvailableSpace(TestHome::Path()) > 0, true);
    }

    // The waits ask again and give up; the thread is never ended by force.
    void waitGivesUpOnAThreadIgnoringQuit()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        QThread *thread = threads->StartThread(THREAD_TYPE_TRANSFER_MANAGE, "T_0");
        QVERIFY(thread);
        threads->StopThread(THREAD_TYPE_TRANSFER_MANAGE, "T_0");
        LogCapture log;
        CUtility::WaitTransferQuit("T_0");
        // other_0 was never started, so this wait adds just the one time-out line of T_0, the
        // second of the two counted.
        CUtility::WaitAllTransferQuit({"other_0", "T_0"});
        QCOMPARE(log.Matching("wait thread quit time out").size(), 2);
        QVERIFY(thread->isRunning());

        int asked = 0;
        // The callback says no at 1, 2 and 3 and yes at 4, which ends the wait although the thread
        // still runs.
        CUtility::WaitSameTransferQuit("T_0", [&asked] { return ++asked > 3; });
        QCOMPARE(asked, 4);
        QVERIFY(thread->isRunning());

        StubbornThread::s_release = true;
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 30000);
        threads->ClearFinishedThreads();
        QVERIFY(threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, "T_0"));
    }

    void waitForAnEndedThreadReturnsAtOnce()
    {
        LogCapture log;
        CUtility::WaitTransferQuit("never-started_0");
        CUtility::WaitAllTransferQuit({});
        QCOMPARE(log.Matching("time out").size(), 0);
    }
};

VYN_TEST_MAIN(TestTransferProbes)
#include "tst_transferprobes.moc"
