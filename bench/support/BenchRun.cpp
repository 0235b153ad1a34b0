/*
 * Lays out a benchmark's input file and times an outside command, from just before its launch
 * until it has exited, so process start-up counts too.
 */
#include "BenchRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

bool BenchRun::WriteStampedFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    // The stamp spells its own offset: at 67108864 it is those eight digits a hundred times, 800
    // bytes.
    for (qint64 at = 0; at < size; at += 64LL * 1024 * 1024) {
        if (!file.seek(at) || file.write(QByteArray::number(at).repeated(100)) <= 0)
            return false;
    }
    return true;
}

double BenchRun::Seconds(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}
