#pragma once

#include <QMutex>
#include <QStringList>

class FakeService;

// The message host's server list: POST /get_tcp_server names the message
// servers a client connects to ("host:port" each).
class FakeMessageRoutes
{
public:
    void AddRoutes(FakeService &service);
    void SetServers(const QStringList &servers);

private:
    QMutex m_mutex;
    QStringList m_servers;
};
