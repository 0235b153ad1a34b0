/*
 * Runs nginx as a child process from a temporary prefix that holds its configuration, pid file,
 * logs and scratch folders. Start picks a port, writes the configuration for it, launches the
 * program and polls until a connection succeeds, trying again with a new port if that fails. Url
 * then builds addresses for the two locations, and AccessLog reads back what nginx wrote. The port
 * in m_port links these steps, so addresses are good only after Start has returned true.
 */
#include "NginxServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {
constexpr int kStartTries = 5;
constexpr int kStartWaitMs = 10000;

// Looks in PATH first, then in /usr/sbin, which an ordinary user's PATH often leaves out. Empty
// when neither has it.
QString NginxProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
}

// Listening on port 0 makes the system choose a free port. The probe closes on return, so nginx
// can bind the port, but nothing reserves it in between. Returns 0 when listening fails.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Started as root, nginx would hand its workers to an unprivileged user that
// cannot read the test's private folders: they keep the test's own user.
QString UserLine()
{
    if (geteuid() != 0)
        return QString();
    const passwd *user = getpwuid(geteuid());
    const group *grp = getgrgid(getegid());
    if (!user || !grp)
        return QString();
    return QStringLiteral("user %1 %2;\n")
        .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(grp->gr_name));
}
} // namespace

NginxServer::NginxServer(const QString &root)
    : m_root(root)
{}

NginxServer::~NginxServer()
{
    Stop();
}

bool NginxServer::IsInstalled()
{
    return !NginxProgram().isEmpty();
}

bool NginxServer::Start()
{
    if (!m_prefix.isValid() || !IsInstalled())
        return false;
    // Each try takes a fresh port and rewrites the configuration for it. A port or file failure
    // gives up at once, as another try would not cure it.
    for (int attempt = 0; attempt < kStartTries; ++attempt) {
        m_port = FreePort();
        if (m_port == 0 || !WriteConfig())
            return false;
        const QString prefix = m_prefix.path() + QLatin1Char('/');
        // Messages nginx prints to stderr show up in the test's own output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The -e option sets the error log used before the configuration is read; without it nginx
        // would try its built-in path, which may not be writable.
        m_process.start(NginxProgram(),
                        {QStringLiteral("-p"),
                         prefix,
                         QStringLiteral("-c"),
                         prefix + QStringLiteral("nginx.conf"),
                         QStringLiteral("-e"),
                         prefix + QStringLiteral("error.log")});
        if (m_process.waitForStarted() && WaitForListening(kStartWaitMs))
            return true;
        // Another program took the port between the probe and the start.
        Stop();
    }
    return false;
}

// A successful connect is the sign of readiness, since a started process may not have bound its
// port yet. The socket closes at the end of each round.
bool NginxServer::WaitForListening(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return false;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void NginxServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM is nginx's fast shutdown.
    m_process.terminate();
    // Waiting lets the process end and free its port before the next try; after five seconds it is
    // killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool NginxServer::WriteConfig()
{
    const QString prefix = m_prefix.path() + QLatin1Char('/');
    QString root = m_root;
    // With alias, nginx puts the rest of the address straight after this path: for "/files/a.bin"
    // the root "/srv/x" would give "/srv/xa.bin", while "/srv/x/" gives "/srv/x/a.bin".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // With "daemon off" nginx stays the direct child, so QProcess can watch and stop it. The
    // temporary paths sit under the prefix because the built-in ones may need root. In the text,
    // %1 is the prefix, %2 the port and %3 the served folder; the user line is added outside these
    // replacements.
    const QString config
        = UserLine()
          + QStringLiteral("daemon off;\n"
                           "worker_processes 1;\n"
                           "pid %1nginx.pid;\n"
                           "error_log %1error.log;\n"
                           "events { worker_connections 256; }\n"
                           "http {\n"
                           "  log_format plain '$request|$status|$http_range|$http_cookie';\n"
                           "  access_log %1access.log plain;\n"
                           "  client_body_temp_path %1body;\n"
                           "  proxy_temp_path %1proxy;\n"
                           "  fastcgi_temp_path %1fastcgi;\n"
                           "  uwsgi_temp_path %1uwsgi;\n"
                           "  scgi_temp_path %1scgi;\n"
                           "  default_type application/octet-stream;\n"
                           "  sendfile on;\n"
                           "  server {\n"
                           "    listen 127.0.0.1:%2;\n"
                           "    location /files/ { alias %3; }\n"
                           "    location /whole/ { alias %3; max_ranges 0; }\n"
                           "  }\n"
                           "}\n")
                .arg(prefix, QString::number(m_port), root);
    QFile file(prefix + QStringLiteral("nginx.conf"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(config.toUtf8()) > 0;
}

QString NginxServer::Url(const QString &relativePath, bool ranges) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    // For "a b.bin" with ranges false the path is "/whole/a b.bin", and the full encoding below
    // turns the space into "%20". The relative path must not start with a slash of its own.
    url.setPath((ranges ? QStringLiteral("/files/") : QStringLiteral("/whole/")) + relativePath);
    return url.toString(QUrl::FullyEncoded);
}

// One entry per finished request, oldest first; empty when the log cannot be opened. nginx logs a
// request as it ends, so a line may appear slightly after the client has its answer.
QStringList NginxServer::AccessLog() const
{
    QFile file(m_prefix.path() + QStringLiteral("/access.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void NginxServer::ClearAccessLog()
{
    // The file is cut to nothing rather than removed: nginx keeps it open and would go on writing
    // to a deleted file.
    QFile::resize(m_prefix.path() + QStringLiteral("/access.log"), 0);
}
