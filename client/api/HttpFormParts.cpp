#include "HttpFormParts.h"

#include <QNetworkRequest>

namespace {
// Names go inside a quoted header value: a quote, backslash or line break in
// a file name must not end it or start another header.
QString Quoted(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return text;
}
} // namespace

QHttpPart CreateTextPart(QString name, QString value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(Quoted(name)));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart CreateFilePart(QString fileName, QIODevice *device)
{
    QHttpPart part;
    part.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(Quoted(fileName)));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setBodyDevice(device);
    return part;
}
