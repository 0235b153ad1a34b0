#pragma once

#include "HttpRequestInfo.h"

#include <QByteArray>
#include <QHttpPart>
#include <QList>
#include <QMap>
#include <QString>

// One request of CRequestHttps::RequestMultipart.
struct MultipartRequestInfo
{
    QString url;
    int method = 0; // 0 GET, 1 POST
    QMap<QString, QString> headers;
    QByteArray body;
    QByteArray *out = nullptr;
    // When set, a POST is sent as multipart/form-data of these parts in order.
    QList<QHttpPart> *parts = nullptr;
    // As in HttpRequestInfo.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
};
