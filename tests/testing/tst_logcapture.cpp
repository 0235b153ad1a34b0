#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class TestLogCapture : public QObject
{
    Q_OBJECT

private slots:
    void linesFromEveryThread()
    {
        LogCapture capture;
        qInfo("from the test");
        std::unique_ptr<QThread> worker(QThread::create([] { qInfo("from a worker"); }));
        worker->start();
        QVERIFY(worker->wait());
        QCOMPARE(capture.Lines(), QStringList({"from the test", "from a worker"}));
        capture.Clear();
        QVERIFY(capture.Lines().isEmpty());
    }

    // A thread that goes on logging while captures end never writes into one
    // that is gone: each capture ends while the writer is logging into it
    // (ThreadSanitizer, scripts/run-sanitized --thread, sees the race where
    // the end does not wait for the writer).
    void endsWhileAThreadLogs()
    {
        // Keeps what the writer logs between the rounds' captures off the terminal.
        LogCapture outer;
        std::atomic<bool> stop{false};
        std::unique_ptr<QThread> writer(QThread::create([&stop] {
            while (!stop.load())
                qInfo("from the writer");
        }));
        writer->start();
        for (int round = 0; round < 200; ++round) {
            LogCapture capture;
            QStringList lines;
            while (lines.isEmpty()) {
                QThread::yieldCurrentThread();
                lines = capture.Lines();
            }
            QCOMPARE(lines.filter(QStringLiteral("from the writer")).size(), lines.size());
        }
        stop.store(true);
        QVERIFY(writer->wait());
    }
};

VYN_TEST_MAIN(TestLogCapture)
#include "tst_logcapture.moc"
