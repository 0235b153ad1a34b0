#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

constexpr int LOG_DEBUG = 1;
constexpr int LOG_INFO = 3;
constexpr int LOG_ERROR = 4;

// Where a program's log goes and how loud it is. The main client reads both
// from its settings store; companions supply their own.
struct LoggerConfig
{
    std::function<QString()> folder;
    std::function<int()> level;
    QString fileEnding = QStringLiteral("_Vyn.log");
    qint64 replacePeriodSecs = 86400;
};

// Process-wide levelled logger: one file per start, each line also shown
// through LogOutput once set up, the file replaced under the same name once it
// gets old.
class Logger
{
public:
    static Logger *GetInstance();
    // 0 turns logging off; otherwise lines of at least this level are written.
    static int Threshold();

    void Configure(const LoggerConfig &config);
    // Applies the configured level and, when it is above 0, starts a new file.
    // A folder or file that does not open leaves only the shown lines until
    // the next Init, which tries again.
    void Init();
    void Write(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // Hands buffered lines to the system, for an exit that skips clean-up.
    void Flush();
    QString FileName() const;

private:
    Logger();
    QByteArray FormatLine(const char *format, va_list args) const;
    void WriteToFile(const QByteArray &line);
    LoggerConfig Config() const;
    // Whether the file opened for writing.
    bool OpenFile();

    static std::atomic<int> s_threshold;

    QString m_fileName;
    QFile m_file;
    bool m_headerPending = false;
    int m_openCount = 0;
    qint64 m_lastReset = 0;
    mutable QMutex m_mutex;
    bool m_closed = true;
    LoggerConfig m_config;
};
