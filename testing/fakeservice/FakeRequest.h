#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// One part of a multipart/form-data body, in the order the client sent it.
struct FakePart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray content;
};

// A request as the fake service received it, and as its handlers see it once
// the encoded forms are undone. Tests read the same record back.
struct FakeRequest
{
    // As received.
    QString method;
    QString host;  // lower case, without port
    QString label; // host label under the main or test domain, else the whole host
    QByteArray path;
    QByteArray query; // raw text after "?", k_ec included
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<FakePart> parts;
    // False when the client went before its whole body had come.
    bool bodyComplete = true;

    // As decoded.
    bool encoded = false;        // the query carried k_ec
    bool messageEncoded = false; // the body was one "data" field, as a form or a multipart part
    QByteArray plainBody;
    QMap<QString, QString> params; // query without k_ec, form-decoded
    QMap<QString, QString> form;   // form fields of the plain body
    QByteArray codecSession;       // what the codec needs to encode the reply
    QByteArray messageKey;         // key of a "data=" body, for message-encoded reply fields
    QByteArray messageSecondKey;   // the second key sealed beside it, empty for none
    qint64 userId = 0;             // account of a valid session cookie, else 0

    // First header of that name, compared without regard to case.
    QByteArray Header(const QByteArray &name) const;
    // Pairs of the cookie header; an empty name or value stays out.
    QMap<QByteArray, QByteArray> Cookies() const;
    // Form or query text into a map: "+" is a blank and escapes are undone.
    static QMap<QString, QString> ParseForm(const QByteArray &text);
};
