/*
 * Forks an Xvfb server and learns its display number through a pipe. Start returns once the server
 * has reported that number, and only then changes DISPLAY, keeping the old value for Stop. The
 * process id in m_pid says whether there is a server to end.
 */
#include "PrivateScreen.h"

#include <QStandardPaths>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = 10000;

// The display number Xvfb writes to the pipe once it accepts clients.
QByteArray ReadDisplay(int fd)
{
    QByteArray number;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    // The time limit applies to each byte. A timeout or a closed pipe before the newline gives an
    // empty number, which Start takes as failure.
    while (poll(&ready, 1, kStartMs) > 0 && read(fd, &c, 1) == 1) {
        if (c == '\n')
            return number;
        number.append(c);
    }
    return QByteArray();
}
} // namespace

PrivateScreen::~PrivateScreen()
{
    Stop();
}

bool PrivateScreen::Start(QSize size, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int pipeFds[2];
    if (program.isEmpty() || pipe(pipeFds) != 0) {
        *error = QStringLiteral("no Xvfb");
        return false;
    }
    // Everything the child needs is made before the fork.
    const QByteArray path = program.toLocal8Bit();
    // Xvfb gets the pipe's write end by number, and the screen as width, height and depth: 1920 by
    // 1080 becomes "1920x1080x24".
    const QByteArray fd = QByteArray::number(pipeFds[1]);
    const QByteArray screen
        = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
    char *const argv[] = {const_cast<char *>(path.constData()),
                          const_cast<char *>("-displayfd"),
                          const_cast<char *>(fd.constData()),
                          const_cast<char *>("-screen"),
                          const_cast<char *>("0"),
                          const_cast<char *>(screen.constData()),
                          const_cast<char *>("-nolisten"),
                          const_cast<char *>("tcp"),
                          nullptr};
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The signal is sent only for a parent that dies after this call. One that died between
        // the fork and here shows as a changed parent id, so the child leaves by itself.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(pipeFds[0]);
        execv(argv[0], argv);
        // Reached only when execv fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    // The parent must drop its write end, or the read would not see the pipe close when the server
    // dies early.
    close(pipeFds[1]);
    const QByteArray number = m_pid > 0 ? ReadDisplay(pipeFds[0]) : QByteArray();
    close(pipeFds[0]);
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb did not come up");
        Stop();
        return false;
    }
    m_oldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ':' + number);
    return true;
}

void PrivateScreen::Stop()
{
    // Covers a server never started, one already stopped and a failed fork, which leaves -1; kill
    // with -1 would signal every process it may reach.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Collects the ended child, so no zombie stays and the server is gone when Stop returns.
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
    qputenv("DISPLAY", m_oldDisplay);
}
