#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real nginx on 127.0.0.1 serving one folder, started on a free port with
// a configuration of its own: "/files/" answers ranges, "/whole/" answers
// every range with the whole file (max_ranges 0). Each request is logged as
// "request|status|range|cookie". Stopped when the object goes.
class NginxServer
{
public:
    explicit NginxServer(const QString &root);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Whether the nginx program is there at all.
    static bool IsInstalled();
    bool Start();
    quint16 Port() const { return m_port; }
    // The address of a file below the root; ranges false picks "/whole/".
    QString Url(const QString &relativePath, bool ranges = true) const;
    QStringList AccessLog() const;
    void ClearAccessLog();

private:
    bool WriteConfig();
    bool WaitForListening(int timeoutMs);
    void Stop();

    QString m_root;
    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
};
