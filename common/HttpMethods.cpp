/*
 * Turns a method number into the matching QNetworkAccessManager call and returns the reply it
 * starts. The body goes out only with a POST.
 */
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
    case 1: {
        if (body.isEmpty() || request.header(QNetworkRequest::ContentTypeHeader).isValid())
            return manager->post(request, body);
        // Qt would send the form type anyway, with a warning on the terminal each time.
        QNetworkRequest typed(request);
        // Set on a copy, since the caller's request is const; a content type the caller chose
        // never gets here.
        typed.setHeader(QNetworkRequest::ContentTypeHeader,
                        QByteArrayLiteral("application/x-www-form-urlencoded"));
        return manager->post(typed, body);
    }
    case 3:
        return manager->head(request);
    case 4:
        return manager->deleteResource(request);
    // The number 2 also lands here, so callers must be ready for null.
    default:
        return nullptr;
    }
}
