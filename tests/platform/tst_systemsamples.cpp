#include "platform/DiskActivity.h"
#include "platform/MemoryStatus.h"
#include "testing/support/TestMain.h"

using Percent = QMap<QString, int>;
using Ticks = QMap<QString, qint64>;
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
        QTest::newRow("current kernel")
            << QByteArray("MemTotal:       8388608 kB\nMemFree:  100 kB\n"
                          "MemAvailable:   2097152 kB\nDirty:  51200 kB\nWriteback: 1024 kB\n")
            << true << 75 << qint64(2048) << qint64(8192) << qint64(51);
        QTest::newRow("without MemAvailable")
            << QByteArray("MemTotal: 4194304 kB\nMemFree: 1048576 kB\nBuffers: 0 kB\n"
                          "Cached: 1048576 kB\n")
            << true << 50 << qint64(2048) << qint64(4096) << qint64(0);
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

    void diskTicksOfMountedDevicesOnly()
    {
        const QByteArray stats = "   8       0 sda 10 0 0 0 5 0 0 0 0 1500 0\n"
                                 "   8       1 sda1 10 0 0 0 5 0 0 0 0 1200 0 0 0 0 0\n"
                                 " 253       0 dm-0 1 0 0 0 1 0 0 0 0 300 0\n"
                                 "   7       0 loop0 1 0 0 0 1 0 0 0 0 999 0\n";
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
        QTest::newRow("clamped to 100") << Ticks{{"sda1", 0}} << Ticks{{"sda1", 3000}}
                                        << qint64(1000) << Percent{{"sda1", 100}};
        QTest::newRow("new device waits a round")
            << Ticks{} << Ticks{{"sdb1", 50}} << qint64(1000) << Percent{};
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
