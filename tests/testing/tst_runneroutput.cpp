#include "testing/support/TestMain.h"
#include "testing/transferrunner/RunnerOutput.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
// A stream whose every write to its sink is kept apart, so that a test
// sees how the lines reached it.
class SinkStream
{
public:
    explicit SinkStream(bool buffered)
    {
        cookie_io_functions_t functions = {};
        functions.write = &SinkStream::Write;
        m_stream = fopencookie(this, "w", functions);
        if (m_stream && !buffered)
            std::setvbuf(m_stream, nullptr, _IONBF, 0);
    }
    ~SinkStream()
    {
        if (m_stream)
            std::fclose(m_stream);
    }
    SinkStream(const SinkStream &) = delete;
    SinkStream &operator=(const SinkStream &) = delete;

    std::FILE *Stream() const { return m_stream; }
    const QList<QByteArray> &Writes() const { return m_writes; }
    QByteArray All() const
    {
        QByteArray all;
        for (const QByteArray &write : m_writes)
            all += write;
        return all;
    }

private:
    // Called with the stream's lock held, so it takes none of its own.
    static ssize_t Write(void *cookie, const char *data, size_t size)
    {
        static_cast<SinkStream *>(cookie)->m_writes.append(QByteArray(data, int(size)));
        return ssize_t(size);
    }

    std::FILE *m_stream = nullptr;
    QList<QByteArray> m_writes;
};
} // namespace

class TestRunnerOutput : public QObject
{
    Q_OBJECT

private slots:
    // Unbuffered, each write goes to the sink as it is made: a line and its
    // newline in two writes would let another thread's line in between.
    void eachLineInOneWrite()
    {
        SinkStream sink(false);
        QVERIFY(sink.Stream());
        RunnerOutput::Say(sink.Stream(), "renamed {block}");
        RunnerOutput::Say(sink.Stream(), "removing");
        RunnerOutput::Say(sink.Stream(), QByteArray());
        QCOMPARE(sink.Writes(), (QList<QByteArray>{"renamed {block}\n", "removing\n", "\n"}));
    }

    // Threads saying lines at once, as the block threads and the main
    // thread of the runner do: every line arrives whole.
    void threadsKeepTheirLines()
    {
        constexpr int kThreads = 8;
        constexpr int kLines = 2000;
        SinkStream sink(true);
        QVERIFY(sink.Stream());
        std::atomic_bool go{false};
        std::vector<std::thread> threads;
        QList<QByteArray> expected;
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < kLines; ++i)
                expected << "thread " + QByteArray::number(t) + " line " + QByteArray::number(i);
            threads.emplace_back([&sink, &go, t] {
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < kLines; ++i) {
                    RunnerOutput::Say(sink.Stream(),
                                      "thread " + QByteArray::number(t) + " line "
                                          + QByteArray::number(i));
                }
            });
        }
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        QList<QByteArray> lines = sink.All().split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(lines, expected);
    }
};

VYN_TEST_MAIN(TestRunnerOutput)
#include "tst_runneroutput.moc"
