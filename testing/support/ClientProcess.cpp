#include "ClientProcess.h"

#include "TestHome.h"
#include "common/AppIds.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>

QProcessEnvironment ClientProcess::Environment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", TestHome::Path());
    env.insert("TMPDIR", runtimeDir);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

bool ClientProcess::LockHeldBy(const QString &runtimeDir, const QProcess &process)
{
    QLockFile lock(runtimeDir + "/Vyn_" + AppIds::kMain + "-lockfile");
    qint64 pid = 0;
    QString host;
    QString app;
    return lock.getLockInfo(&pid, &host, &app) && pid == process.processId();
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
