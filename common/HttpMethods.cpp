#include "HttpMethods.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

QNetworkReply *HttpMethods::Send(QNetworkAccessManager *manager,
                                 const QNetworkRequest &request,
                                 int method,
                                 const QByteArray &body)
{
    switch (method) {
    case 0:
        return manager->get(request);
    case 1:
        return manager->post(request, body);
    case 3:
        return manager->head(request);
    case 4:
        return manager->deleteResource(request);
    default:
        return nullptr;
    }
}
