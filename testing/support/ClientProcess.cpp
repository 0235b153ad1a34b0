/*
 * Prepares and inspects runs of the built client in separate processes. Environment gives the
 * variables for a child and UseRuntime brings the test process to the same runtime folder, while
 * RunLater runs one more start to its end. LockHeldBy and LogText read what the programs left on
 * disk. A test passes the same runtimeDir throughout, or the processes would not meet.
 */
#include "ClientProcess.h"

#include "OrdinaryUser.h"
#include "TestHome.h"
#include "common/AppIds.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

namespace {
// A later start hands its command line over and ends within its own waits.
constexpr int kLaterMs = 30000;
} // namespace

QProcessEnvironment ClientProcess::Environment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", TestHome::Path());
    env.insert("TMPDIR", runtimeDir);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void ClientProcess::UseRuntime(const QString &runtimeDir)
{
    // These three bits make mode 0700, which the XDG base directory specification asks of a
    // runtime folder.
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
}

bool ClientProcess::LockHeldBy(const QString &runtimeDir, const QProcess &process)
{
    QLockFile lock(runtimeDir + "/Vyn_" + AppIds::kMain + "-lockfile");
    qint64 pid = 0;
    QString host;
    QString app;
    // getLockInfo reads the file without taking the lock. If the file names pid 4100 and the
    // process is 4200, the answer is false.
    return lock.getLockInfo(&pid, &host, &app) && pid == process.processId();
}

QByteArray ClientProcess::RunLater(const QString &program,
                                   const QString &runtimeDir,
                                   const QStringList &args,
                                   bool ordinary)
{
    QProcess later;
    later.setProcessEnvironment(Environment(runtimeDir));
    later.setProcessChannelMode(QProcess::MergedChannels);
    OrdinaryUser::StartIf(ordinary, later, program, args);
    // A start that never ran or outlasts the wait also gives the marker, which cannot be mistaken
    // for empty output.
    if (!later.waitForFinished(kLaterMs) || later.exitCode() != 0)
        return QByteArrayLiteral("<the later start failed>");
    return later.readAll();
}

QString ClientProcess::LogText()
{
    QString text;
    const QDir folder(TestHome::Path() + QStringLiteral("/Documents/Vynlog"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
