#pragma once

#include <QByteArray>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The HTTP methods the programs' clients name by number: 0 GET, 1 POST, 3 HEAD, 4 DELETE.
namespace HttpMethods {
// Starts the request; null for any other number. A POST with a body and no
// content type is sent as a form.
QNetworkReply *Send(QNetworkAccessManager *manager,
                    const QNetworkRequest &request,
                    int method,
                    const QByteArray &body);
} // namespace HttpMethods
