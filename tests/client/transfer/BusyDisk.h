#pragma once

#include "testing/support/SystemFilesFixture.h"

#include <QElapsedTimer>
#include <QSaveFile>

#include <atomic>
#include <chrono>
#include <thread>

// Kernel disk counters whose I/O time grows as fast as the clock while busy
// is set: a disk that is 100 % busy for the child's probes.
class BusyDisk
{
public:
    explicit BusyDisk(SystemFilesFixture *system)
        : m_system(system)
    {
        m_clock.start();
        // A quarter of the memory in use, little of it modified: no pressure but the disk's.
        m_system->Write("/proc/meminfo",
                        "MemTotal: 16000000 kB\nMemAvailable: 12000000 kB\nDirty: 1000 kB\n"
                        "Writeback: 0 kB\n");
        Write(0);
        m_thread = std::thread([this] {
            qint64 ticks = 0;
            qint64 last = m_clock.elapsed();
            while (!m_stop) {
                const qint64 now = m_clock.elapsed();
                if (busy)
                    ticks += now - last;
                last = now;
                Write(ticks);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~BusyDisk()
    {
        m_stop = true;
        m_thread.join();
    }

    std::atomic_bool busy{false};

private:
    // Replaced whole, never seen half written: a probe that cannot read the
    // counters stops probing for good.
    void Write(qint64 ticks)
    {
        QSaveFile file(m_system->Root() + QStringLiteral("/proc/diskstats"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("   8       0 sda 0 0 0 0 0 0 0 0 0 " + QByteArray::number(ticks) + " 0\n");
            file.commit();
        }
    }

    SystemFilesFixture *m_system;
    QElapsedTimer m_clock;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};
