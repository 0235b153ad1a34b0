#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the suites that drive the runner share: their waits on a busy
// machine, and the two-block file the download suites fetch.
namespace RunnerSuite {
constexpr qint64 kMiB = 1024 * 1024;
// Downloads are cut into segments of this size and files above it taken as
// two blocks, as with the real 200 MiB: a file of two blocks is 16 MiB.
constexpr qint64 kSegment = 8 * kMiB;
// One step of a run: a line the test waits for.
constexpr int kStepWaitMs = 120000;
// A run of the runner to its end.
constexpr int kRunWaitMs = 600000;
const QString kFile = QStringLiteral("big.bin");

// The block files under that folder and its subfolders, by their generated names.
QStringList BlockFiles(const QString &folder);
} // namespace RunnerSuite

// Fails the test function where the runner did not say that line ("done 1":
// the run ended with its tasks done), showing the run's lines.
#define VYN_VERIFY_RUNNER_SAID(runner, line) \
    QVERIFY2((runner).Lines().contains(QString(line)), \
             qPrintable((runner).Lines().join(QLatin1Char('\n'))))
