// vyn-fakecompanion: run under a companion's program name (a link) it stands
// in for that companion.
#include "FakeCompanion.h"
#include "common/CompanionStartup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    for (CompanionProgram program : {CompanionProgram::Player,
                                     CompanionProgram::Music,
                                     CompanionProgram::Photo,
                                     CompanionProgram::DocViewer,
                                     CompanionProgram::Support}) {
        if (name != QLatin1String(CompanionInfoOf(program).name))
            continue;
        QLockFile lock(CompanionLockPath(program));
        if (!TakeCompanionLock(lock, program))
            return 0;
        FakeCompanion companion(program, [&lock] { lock.unlock(); });
        if (!companion.Listen())
            return 1;
        // Whoever started it holds the other end of stdin: when that process
        // ends, so does the stand-in.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input.setEnabled(false);
                QCoreApplication::quit();
            }
        });
        return app.exec();
    }
    return 2;
}
