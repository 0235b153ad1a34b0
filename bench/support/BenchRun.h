#pragma once

#include <QString>
#include <QStringList>

// What the transfer benchmarks share: their source file and the timing of
// the anchor programs they are measured against.
class BenchRun
{
public:
    // Zeros with a stamp every 64 MiB, so that a misplaced range or part
    // shows in the SHA-1; sparse on disk.
    static bool WriteStampedFile(const QString &path, qint64 size);
    // Seconds the command takes; -1 when it fails or outlasts the limit.
    static double Seconds(const QString &program, const QStringList &args, int timeoutMs);
};
