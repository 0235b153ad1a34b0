#include "OrdinaryUser.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {
const char kChildVariable[] = "VYN_TEST_ORDINARY_USER_CHILD";

bool Own(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), OrdinaryUser::kId, OrdinaryUser::kId) == 0;
}
} // namespace

bool OrdinaryUser::Available()
{
    return ::geteuid() == 0;
}

bool OrdinaryUser::Give(const QString &path)
{
    bool ok = Own(path);
    QDirIterator it(path,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = Own(it.next()) && ok;
    return ok;
}

void OrdinaryUser::Start(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString id = QString::number(kId);
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id,
                              QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"),
                              QStringLiteral("--"),
                              program}
                      + arguments);
}

bool OrdinaryUser::IsChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool OrdinaryUser::RunRow(const QProcessEnvironment &extra, int timeoutMs)
{
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    Start(child, QCoreApplication::applicationFilePath(), {row});
    const bool ended = child.waitForFinished(timeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    if (!output.isEmpty())
        qInfo().noquote() << "ordinary user's run:\n" << output;
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
