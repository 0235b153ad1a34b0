/*
 * Reads headers, cookies and form text out of a received request without changing it.
 */
#include "FakeRequest.h"

QByteArray FakeRequest::Header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QMap<QByteArray, QByteArray> FakeRequest::Cookies() const
{
    QMap<QByteArray, QByteArray> cookies;
    for (const QByteArray &piece : Header("Cookie").split(';')) {
        const int at = piece.indexOf('=');
        // Without "=" the index is -1 and both halves hold the whole piece; the test on the index
        // below drops it.
        const QByteArray name = piece.left(at).trimmed();
        const QByteArray value = piece.mid(at + 1).trimmed();
        if (at > 0 && !name.isEmpty() && !value.isEmpty())
            cookies.insert(name, value);
    }
    return cookies;
}

QMap<QString, QString> FakeRequest::ParseForm(const QByteArray &text)
{
    QMap<QString, QString> fields;
    for (QByteArray pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        // Must come before the percent escapes are undone, so that "%2B" stays a plus sign.
        pair.replace('+', ' ');
        const int at = pair.indexOf('=');
        const QByteArray name = at < 0 ? pair : pair.left(at);
        const QByteArray value = at < 0 ? QByteArray() : pair.mid(at + 1);
        // A repeated name keeps its last value.
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}
