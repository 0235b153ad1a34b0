/*
 * Checks how readings of memory, processor, disks, mounts and the kind of machine are worked out
 * from Linux text files and raw counters. Some tests hand text or numbers straight to a parser;
 * others build a SystemFilesFixture, which supplies system files such as /proc/diskstats to the
 * code that reads them. Qt Test calls a slot ending in _data first and then its partner once per
 * row, where QFETCH and QTEST look the columns up by name. The process time read and the
 * comparison with df use no fixture and take what the running machine gives.
 */
#include "platform/CpuUsage.h"
#include "platform/DiskActivity.h"
#include "platform/DiskSpace.h"
#include "platform/MemoryStatus.h"
#include "platform/MountTable.h"
#include "platform/VirtualMachine.h"
#include "testing/support/SystemFilesFixture.h"
#include "testing/support/TestMain.h"

#include <QProcess>
#include <QTemporaryDir>

using Percent = QMap<QString, int>;
using Ticks = QMap<QString, qint64>;
// The aliases hide the comma in QMap<QString, int>, which a macro with one parameter would take
// for the start of a second argument. The declarations let both maps serve as columns of a data
// table.
Q_DECLARE_METATYPE(Percent)
Q_DECLARE_METATYPE(Ticks)

class TestSystemSamples : public QObject
{
    Q_OBJECT

private slots:
    void memory_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("modified");
        // In use is what is not available: (8192 - 2048) / 8192 is 75 percent. Modified adds Dirty
        // and Writeback, 51200 + 1024 = 52224 kB, which is 51 MiB.
        QTest::newRow("current kernel")
            << QByteArray("MemTotal:       8388608 kB\nMemFree:  100 kB\n"
                          "MemAvailable:   2097152 kB\nDirty:  51200 kB\nWriteback: 1024 kB\n")
            << true << 75 << qint64(2048) << qint64(8192) << qint64(51);
        // Without MemAvailable the sum of MemFree, Buffers and Cached takes its place: 1048576 + 0
        // + 1048576 kB is 2048 MiB, half of the total.
        QTest::newRow("without MemAvailable")
            << QByteArray("MemTotal: 4194304 kB\nMemFree: 1048576 kB\nBuffers: 0 kB\n"
                          "Cached: 1048576 kB\n")
            << true << 50 << qint64(2048) << qint64(4096) << qint64(0);
        // memory() compares the four numbers even when parsing is refused, so a refusal has to
        // leave them at zero.
        QTest::newRow("unreadable")
            << QByteArray("garbage") << false << 0 << qint64(0) << qint64(0) << qint64(0);
    }

    void memory()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(bool, ok);
        MemoryStatus status;
        QCOMPARE(MemoryStatus::Parse(meminfo, &status), ok);
        QTEST(status.percentInUse, "percent");
        QTEST(status.availableMiB, "available");
        QTEST(status.totalMiB, "total");
        QTEST(status.modifiedMiB, "modified");
    }

    void processMemory()
    {
        MemoryStatus::Process process;
        // Text with none of the Vm lines is refused rather than read as a process that uses no
        // memory.
        QVERIFY(!MemoryStatus::ParseProcess("Name: x\n", &process));
        // The sizes come in kB, so 102400 becomes 100 MiB. VmHWM is the peak of VmRSS as VmPeak is
        // that of VmSize, and the four numbers differ so that a mix-up shows.
        QVERIFY(MemoryStatus::ParseProcess("VmPeak:  4194304 kB\nVmSize:  2097152 kB\n"
                                           "VmHWM:   204800 kB\nVmRSS:   102400 kB\n",
                                           &process));
        QCOMPARE(process.residentMiB, qint64(100));
        QCOMPARE(process.residentPeakMiB, qint64(200));
        QCOMPARE(process.virtualMiB, qint64(2048));
        QCOMPARE(process.virtualPeakMiB, qint64(4096));
    }

    void virtualMemoryAddsSwap()
    {
        MemoryStatus status;
        QVERIFY(MemoryStatus::Parse("MemTotal: 4194304 kB\nMemAvailable: 1048576 kB\n"
                                    "SwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n",
                                    &status));
        // Swap counts on both sides: 4096 + 2048 MiB in total, and 1024 + 1024 MiB available.
        QCOMPARE(status.virtualTotalMiB, qint64(6144));
        QCOMPARE(status.virtualAvailableMiB, qint64(2048));
    }

    void mountHoldingPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("network");
        QTest::newRow("root") << "/home/u/Downloads/a.iso"
                              << "/"
                              << "ext4" << false;
        QTest::newRow("second disk") << "/data/x"
                                     << "/data"
                                     << "xfs" << false;
        QTest::newRow("mount point itself") << "/data"
                                            << "/data"
                                            << "xfs" << false;
        // "/database/x" starts with the text "/data" but does not lie below it, so a mount point
        // may match only up to a slash or the end of the path.
        QTest::newRow("name sharing the prefix") << "/database/x"
                                                 << "/"
                                                 << "ext4" << false;
        // The mount table writes a space in a mount point as an octal escape, which has to be
        // decoded before it can match a path.
        QTest::newRow("escaped space, nfs4") << "/mnt/team share/docs"
                                             << "/mnt/team share"
                                             << "nfs4" << true;
        // The path has to be cleaned before the search: it means /mnt/other, which no longer lies
        // on the share although its text begins with the share's mount point.
        QTest::newRow("climbing out with ..") << "/mnt/team share/../other"
                                              << "/"
                                              << "ext4" << false;
    }

    void mountHoldingPath()
    {
        QFETCH(QString, path);
        // Not used by name, yet it must live through the lookup: the rows expect the fixture's
        // mounts, not those of the machine that runs the test.
        SystemFilesFixture root;
        MountTable::Entry entry;
        QVERIFY(MountTable::Find(path, &entry));
        QTEST(entry.mountPoint, "mountPoint");
        QTEST(entry.fsType, "fsType");
        QTEST(MountTable::IsNetworkFileSystem(entry.fsType), "network");
    }

    void networkFileSystems_data()
    {
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("network");
        for (const char *type : {"nfs",
                                 "nfs4",
                                 "cifs",
                                 "smb3",
                                 "smbfs",
                                 "fuse.sshfs",
                                 "9p",
                                 "ceph",
                                 "glusterfs",
                                 "davfs"})
            QTest::newRow(type) << QString(type) << true;
        // Plain "fuse" says nothing about a network, unlike "fuse.sshfs" above, so a match on the
        // prefix alone would be wrong. An empty type counts as local.
        for (const char *type : {"ext4", "btrfs", "tmpfs", "fuse", "overlay", ""})
            QTest::newRow(qPrintable(QStringLiteral("local %1").arg(type)))
                << QString(type) << false;
    }

    void networkFileSystems()
    {
        QFETCH(QString, fsType);
        QTEST(MountTable::IsNetworkFileSystem(fsType), "network");
    }

    void diskOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("disk");
        // Activity is sampled for whole disks, so a path on a partition has to lead to the disk
        // that holds the partition.
        QTest::newRow("partition's parent disk") << "/home/u"
                                                 << "sda";
        QTest::newRow("whole-disk file system") << "/data/x"
                                                << "nvme0n1";
        // An empty name is the answer for a mount with no local disk behind it, here and in the
        // row below.
        QTest::newRow("network share has none") << "/mnt/team share/x"
                                                << "";
        QTest::newRow("memory file system has none") << "/tmp/ram/x"
                                                     << "";
    }

    void diskOfPath()
    {
        QFETCH(QString, path);
        SystemFilesFixture root;
        QTEST(DiskActivity::DiskForPath(path), "disk");
    }

    // Whole disks only, named as the path lookup names them; a disk whose
    // samples are asked for by "sda" must not be mixed with "sdaa".
    void diskSamplesOnFixture()
    {
        SystemFilesFixture root;
        QVERIFY(root.Write("/proc/diskstats",
                           "   8  0 sda 1 0 0 0 1 0 0 0 0 1000 0\n"
                           "   8  1 sda1 1 0 0 0 1 0 0 0 0 900 0\n"
                           " 259  0 nvme0n1 1 0 0 0 1 0 0 0 0 0 0\n"
                           "   7  0 loop0 1 0 0 0 1 0 0 0 0 0 0\n"));
        DiskActivity activity;
        QMap<QString, int> busy;
        QVERIFY(activity.Sample(10000, &busy));
        // The tick counts only ever grow from an unknown start, so the first sample succeeds but
        // has nothing to compare with and yields no percentages.
        QCOMPARE(busy, Percent());
        QVERIFY(root.Write("/proc/diskstats",
                           "   8  0 sda 1 0 0 0 1 0 0 0 0 3500 0\n"
                           "   8  1 sda1 1 0 0 0 1 0 0 0 0 3400 0\n"
                           " 259  0 nvme0n1 1 0 0 0 1 0 0 0 0 500 0\n"
                           "   7  0 loop0 1 0 0 0 1 0 0 0 0 5000 0\n"));
        QVERIFY(activity.Sample(15000, &busy));
        // In the 5000 ms between the samples sda was busy for 3500 - 1000 = 2500 ms, so 50
        // percent, and nvme0n1 for 500 ms, so 10. The partition and the loop device moved too but
        // are left out. The outer parentheses keep the commas of the braces from splitting the
        // macro's arguments.
        QCOMPARE(busy, (Percent{{"sda", 50}, {"nvme0n1", 10}}));
        QVERIFY(!DiskActivity::SampleName("sdaa").contains(DiskActivity::SampleName("sda")));

        QVERIFY(root.Remove("/proc/diskstats"));
        // An unreadable file makes the sample fail, even though an earlier one is there to compare
        // with.
        QVERIFY(!activity.Sample(20000, &busy));
    }

    void cpuUsage_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<QList<qint64>>("samples"); // now, process time, now, ...
        QTest::addColumn<QList<int>>("usage");
        // Times are counted in steps of 100 ns, ten million to the second.
        const qint64 second = 10000000;
        // Ten seconds of process time within ten seconds on two processors use 10 of 20 possible
        // seconds, hence 50. The first sample has no predecessor and gives -1.
        QTest::newRow("first is -1, then half of one of two")
            << 2 << QList<qint64>{10 * second, 4 * second, 20 * second, 14 * second}
            << QList<int>{-1, 50};
        // The process ran for 6666667 of 30000000 steps, which is 22.2 percent and shown as 22.
        QTest::newRow("rounded to the nearest percent")
            << 1 << QList<qint64>{second, second, 4 * second, second + 2 * second / 3 + 1}
            << QList<int>{-1, 22};
        // With no time between the samples there is nothing to divide by, so the answer is -1 and
        // not 0 or 100.
        QTest::newRow("no time passed")
            << 1 << QList<qint64>{second, second, second, 2 * second} << QList<int>{-1, -1};
        // The -1 in the first pair means unknown. It must not serve as a start value, so the valid
        // second pair still has nothing to be measured against.
        QTest::newRow("process time unknown")
            << 1 << QList<qint64>{second, -1, 2 * second, second} << QList<int>{-1, -1};
    }

    void cpuUsage()
    {
        QFETCH(int, processors);
        QFETCH(QList<qint64>, samples);
        QFETCH(QList<int>, usage);
        // One object takes the whole row, since a sample is measured against the one before it.
        CpuUsage cpu(processors);
        QList<int> got;
        for (int i = 0; i + 1 < samples.size(); i += 2)
            got.append(cpu.Sample(samples.at(i), samples.at(i + 1)));
        QCOMPARE(got, usage);
    }

    void processTimeFromStat()
    {
        // The program name may itself hold spaces and parentheses, so the fields can be counted
        // only from the last closing one. User and system time, 250 + 150 ticks at 100 a second,
        // make 4 seconds.
        const QByteArray stat = "4242 (a (b) c) S 1 1 1 0 -1 4194304 100 0 0 0 250 150 0 0 20 0 "
                                "1 0 100 0 0\n";
        QCOMPARE(CpuUsage::ParseProcessTime(stat, 100), qint64(4 * 10000000));
        QCOMPARE(CpuUsage::ParseProcessTime("garbage", 100), qint64(-1));
        QVERIFY(CpuUsage::ReadProcessTime() >= 0);
    }

    void virtualMachine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("virtualMachine");
        QTest::newRow("VMware vendor") << "sys_vendor" << QByteArray("VMware, Inc.\n") << true;
        QTest::newRow("VirtualBox product") << "product_name" << QByteArray("VirtualBox\n") << true;
        QTest::newRow("any case") << "product_name" << QByteArray("VIRTUAL MACHINE\n") << true;
        QTest::newRow("cloud machine")
            << "product_name" << QByteArray("Standard PC (Q35)\n") << false;
        // An empty file name tells the test to write nothing; a machine that gives no names is not
        // taken for a virtual one.
        QTest::newRow("no firmware names") << "" << QByteArray() << false;
    }

    void virtualMachine()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        SystemFilesFixture root;
        if (!file.isEmpty())
            QVERIFY(root.Write("/sys/class/dmi/id/" + file, text));
        QTEST(VirtualMachine::Detect(), "virtualMachine");
    }

    // What df reports as available, not the free space the root reserve
    // still holds; the two reads are apart in time on a busy disk, hence the margin.
    void freeSpaceBesideDf()
    {
        QTemporaryDir dir;
        qint64 total = 0, free = 0, used = 0;
        // The folder does not exist, so the answer has to come from the file system that would
        // hold it, the same one df is asked about below.
        QVERIFY(DiskSpace::Query(dir.path() + "/not/yet/made", &total, &free, &used));
        QProcess df;
        df.start("df", {"--output=avail,size", "-B1", dir.path()});
        QVERIFY(df.waitForFinished(30000));
        const QStringList lines = QString::fromLatin1(df.readAllStandardOutput()).split('\n');
        QVERIFY(lines.size() >= 2);
        // The first line is df's header. The columns are padded with spaces, which simplified()
        // reduces to one before the split.
        const QStringList values = lines.at(1).simplified().split(' ');
        const qint64 dfAvail = values.value(0).toLongLong();
        const qint64 dfSize = values.value(1).toLongLong();
        // The larger of 64 MiB and half a percent of the disk: 512 MiB for 100 GiB, while 64 MiB
        // holds up to 12.5 GiB.
        const qint64 margin = qMax<qint64>(64 << 20, dfSize / 200);
        QVERIFY2(qAbs(free - dfAvail) < margin,
                 qPrintable(QStringLiteral("%1 vs %2").arg(free).arg(dfAvail)));
        QCOMPARE(total, dfSize);
        // Since free is what df calls available, used also takes in the blocks reserved for root.
        QCOMPARE(used, total - free);
        QVERIFY(!DiskSpace::Query(QString(), &total, &free, &used));
    }

    void diskTicksOfMountedDevicesOnly()
    {
        // The busy time is the tenth number after the name. It is counted from the front, as the
        // sda1 line has more numbers after it than the others.
        const QByteArray stats = "   8       0 sda 10 0 0 0 5 0 0 0 0 1500 0\n"
                                 "   8       1 sda1 10 0 0 0 5 0 0 0 0 1200 0 0 0 0 0\n"
                                 " 253       0 dm-0 1 0 0 0 1 0 0 0 0 300 0\n"
                                 "   7       0 loop0 1 0 0 0 1 0 0 0 0 999 0\n";
        // Names must match in full: asking for sda1 brings in neither sda nor its 1500 ticks.
        QCOMPARE(DiskActivity::ParseIoTicks(stats, {"sda1", "dm-0"}),
                 (Ticks{{"sda1", 1200}, {"dm-0", 300}}));
    }

    void diskActivePercent_data()
    {
        QTest::addColumn<Ticks>("before");
        QTest::addColumn<Ticks>("after");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<Percent>("percent");
        QTest::newRow("half busy") << Ticks{{"sda1", 1000}} << Ticks{{"sda1", 1500}} << qint64(1000)
                                   << Percent{{"sda1", 50}};
        // 3000 busy ms within 1000 ms would come to 300 percent.
        QTest::newRow("clamped to 100") << Ticks{{"sda1", 0}} << Ticks{{"sda1", 3000}}
                                        << qint64(1000) << Percent{{"sda1", 100}};
        // A device without an earlier count is left out instead of being shown as 0, for its 50
        // ticks may date from long before.
        QTest::newRow("new device waits a round")
            << Ticks{} << Ticks{{"sdb1", 50}} << qint64(1000) << Percent{};
        // With no time elapsed the map stays empty, which also avoids a division by zero.
        QTest::newRow("no time passed")
            << Ticks{{"sda1", 0}} << Ticks{{"sda1", 10}} << qint64(0) << Percent{};
    }

    void diskActivePercent()
    {
        QFETCH(Ticks, before);
        QFETCH(Ticks, after);
        QFETCH(qint64, elapsedMs);
        QFETCH(Percent, percent);
        QCOMPARE(DiskActivity::ActivePercent(before, after, elapsedMs), percent);
    }
};

VYN_TEST_MAIN(TestSystemSamples)
#include "tst_systemsamples.moc"
