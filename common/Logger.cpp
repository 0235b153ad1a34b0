#include "Logger.h"

#include "Clock.h"
#include "LogOutput.h"
#include "LogQuiet.h"
#include "PrivateFile.h"
#include "ScopedFlag.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <cstdarg>
#include <cstdio>

std::atomic<int> Logger::s_threshold{1};

namespace {
constexpr int kPrefixSize = 512;
constexpr int kMessageSize = 2048;

// Set while this thread holds the logger's lock. Qt's messages are routed into
// the log, so a file call that warns would come back to the lock this thread
// holds and wait on it for ever: such a line is shown, never written. The
// other mark that drops lines, LogQuiet (LogQuiet.h), is the caller's choice
// and drops the whole line, shown or written; this one is the logger's own
// guard against waiting on itself and drops only the file's copy.
thread_local bool t_holdsLock = false;

LoggerConfig DefaultConfig()
{
    LoggerConfig config;
    config.folder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
               + QStringLiteral("/Vynlog/");
    };
    config.level = [] {
        return 0;
    };
    return config;
}

QDateTime Now()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::NowMs());
}
} // namespace

Logger::Logger()
    : m_config(DefaultConfig())
{}

Logger *Logger::GetInstance()
{
    static Logger *instance = new Logger;
    return instance;
}

int Logger::Threshold()
{
    return s_threshold.load(std::memory_order_relaxed);
}

void Logger::Configure(const LoggerConfig &config)
{
    QMutexLocker lock(&m_mutex);
    m_config = config;
}

LoggerConfig Logger::Config() const
{
    QMutexLocker lock(&m_mutex);
    return m_config;
}

void Logger::Init()
{
    // The settings behind the folder and the level may log or warn themselves:
    // asked before the lock is taken.
    const LoggerConfig config = Config();
    const QString folder = config.folder();
    const int level = config.level();
    s_threshold.store(level, std::memory_order_relaxed);
    LogOutput::SetShown(level > 0);
    // Logs tell what the user did and where: private like the settings.
    const bool folderMade = level > 0 && PrivateFile::MakeFolder(folder);
    QMutexLocker lock(&m_mutex);
    ScopedFlag holding(&t_holdsLock);
    m_file.close();
    m_closed = true;
    if (level == 0)
        return;
    const QString name = Now().toString(QStringLiteral("MMdd_hhmmss_"))
                         + QString::number(QCoreApplication::applicationPid()) + config.fileEnding;
    m_fileName = QDir(folder).filePath(name);
    // A file that does not open keeps the file log off until the next Init.
    m_closed = !folderMade || !OpenFile();
    m_headerPending = true;
    m_openCount = 0;
}

QString Logger::FileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileName;
}

void Logger::Write(int level, const char *format, ...)
{
    const int threshold = Threshold();
    if (threshold == 0 || level < threshold || LogQuiet::IsQuiet())
        return;
    va_list args;
    va_start(args, format);
    const QByteArray line = FormatLine(format, args);
    va_end(args);
    LogOutput::Show(line);
    WriteToFile(line);
}

void Logger::Flush()
{
    QMutexLocker lock(&m_mutex);
    ScopedFlag holding(&t_holdsLock);
    if (!m_closed)
        m_file.flush();
}

QByteArray Logger::FormatLine(const char *format, va_list args) const
{
    char prefix[kPrefixSize];
    const QByteArray time = Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz  ")).toLatin1();
    const auto threadId
        = static_cast<unsigned long long>(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    std::snprintf(prefix, sizeof prefix, "[%05llu]%s", threadId, time.constData());

    char message[kMessageSize] = {};
    std::vsnprintf(message, sizeof message, format, args);
    return QByteArray(prefix) + QByteArray(message);
}

void Logger::WriteToFile(const QByteArray &line)
{
    if (t_holdsLock)
        return;
    QMutexLocker lock(&m_mutex);
    ScopedFlag holding(&t_holdsLock);
    if (m_closed)
        return;
    QByteArray out;
    const qint64 now = Clock::NowSecs();
    if (m_headerPending) {
        ++m_openCount;
        m_lastReset = now;
        m_headerPending = false;
        out = QByteArray::number(m_openCount) + "!!!\n";
    } else if (now - m_lastReset > m_config.replacePeriodSecs) {
        // The old file is dropped, not rotated: a long run keeps one bounded file.
        m_headerPending = true;
        m_file.remove();
        if (!OpenFile()) {
            m_closed = true;
            return;
        }
    }
    out += line;
    out += '\n';
    m_file.write(out);
    m_file.flush();
}

bool Logger::OpenFile()
{
    m_file.setFileName(m_fileName);
    // Only a file of ours: a link or another user's file in its place is refused.
    return PrivateFile::Restrict(m_fileName)
           && m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}
