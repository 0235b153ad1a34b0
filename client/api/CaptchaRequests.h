#pragma once

#include <QByteArray>
#include <QString>

// The captcha an abnormal account solves, without a window: the signature
// of a challenge from the captcha host and the answer sent to the API host.
namespace CaptchaRequests {
// The GET of a signature at a time. False without an answer (sign and error
// untouched) or as ParseSign reads the reply.
bool FetchSign(qint64 unixSeconds, QString *sign, QString *error);
// A signature reply: "state" true gives "sign"; a refusal its "error"; no
// JSON object leaves both alone.
bool ParseSign(const QByteArray &reply, QString *sign, QString *error);

// The answer with its signature for a user and device, as an encoded JSON
// body, tried twice at most. False without an answer (error untouched) or
// as ParseVerify reads the reply.
bool PostVerify(const QString &userId,
                const QString &code,
                const QString &sign,
                const QString &deviceId,
                QString *error);
// A verification reply: "state" true; a refusal gives its "error"; no JSON
// object leaves error alone.
bool ParseVerify(const QByteArray &reply, QString *error);
} // namespace CaptchaRequests
