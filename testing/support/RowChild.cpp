/*
 * Starts this same test binary again with the current row's name as its argument and turns the way
 * it ended into one bool. An environment variable marks the child. A row has to ask IsChild before
 * it calls Run, or each child would start another.
 */
#include "RowChild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace {
const char kChildVariable[] = "VYN_TEST_ROW_CHILD";
} // namespace

bool RowChild::IsChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool RowChild::Run(const QProcessEnvironment &extra, int timeoutMs, const Starter &start)
{
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    // Set after extra, so that extra cannot replace the mark.
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (start)
        start(child, QCoreApplication::applicationFilePath(), {row});
    else
        child.start(QCoreApplication::applicationFilePath(), {row});
    const bool ended = child.waitForFinished(timeoutMs);
    if (!ended) {
        // The second wait lets the killed child end before its output is read and the QProcess is
        // destroyed.
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    if (!output.isEmpty())
        qInfo().noquote() << "the row's child:\n" << output;
    if (!ended)
        qWarning("the row's child did not end within %d ms", timeoutMs);
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
