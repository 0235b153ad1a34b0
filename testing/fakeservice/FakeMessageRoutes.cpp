/*
 * Answers the message server list from m_servers, which SetServers replaces; both hold m_mutex, so
 * a reply carries either the old list or the new one. The handler captures this object, which must
 * outlive its use.
 */
#include "FakeMessageRoutes.h"

#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

void FakeMessageRoutes::AddRoutes(FakeService &service)
{
    service.AddRoute(
        "POST",
        QString::fromLatin1(ServiceHosts::kMessage),
        "/get_tcp_server",
        [this](const FakeRequest &, FakeReply &reply) {
            QMutexLocker lock(&m_mutex);
            reply.SetJson(
                {{"state", 1},
                 {"data", QJsonObject{{"server", QJsonArray::fromStringList(m_servers)}}}});
        },
        FakeService::Access::Open);
}

void FakeMessageRoutes::SetServers(const QStringList &servers)
{
    QMutexLocker lock(&m_mutex);
    m_servers = servers;
}
