/*
 * Turns a login reply into the account data the client keeps. ReadLoginReply finishes its checks
 * before it writes to its outputs, and StoreLoginReply works on local records that reach
 * DataCenter only after a true result, so a refused reply changes nothing. Ids sent as numbers and
 * ids sent as text come out in the same decimal form.
 */
#include "LoginReply.h"

#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "common/SessionCookie.h"

#include <cmath>

namespace {
// Above 2^53 a JSON number no longer holds every whole value exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;

QString DigitsOnly(const QString &text)
{
    if (text.isEmpty())
        return QString();
    for (const QChar c : text) {
        // isDigit also accepts the digits of other scripts, which the second test keeps out.
        if (!c.isDigit() || c.unicode() > 127)
            return QString();
    }
    // Digits too many for 64 bits fail here, zero is refused, and leading zeros go: 007 becomes 7.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return (ok && id > 0) ? QString::number(id) : QString();
}
} // namespace

QString UserIdFromJson(const QJsonValue &value)
{
    if (value.isString())
        return DigitsOnly(value.toString());
    if (!value.isDouble())
        return QString();
    const double number = value.toDouble();
    // 2^53 itself is refused because 2^53 + 1 rounds to it as a double; 12.5 fails the floor test.
    if (number < 1 || number >= kMaxExactInteger || std::floor(number) != number)
        return QString();
    return QString::number(static_cast<qint64>(number));
}

bool ReadLoginReply(const QJsonObject &reply,
                    const QString &baseCookie,
                    LoginInfo *login,
                    UserInfo *user)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString userId = UserIdFromJson(data.value(QStringLiteral("user_id")));
    if (userId.isEmpty())
        return false;

    QString text = baseCookie;
    const QJsonObject cookie = data.value(QStringLiteral("cookie")).toObject();
    for (const char *name : {"UID", "SEID", "CID"}) {
        const QString value = cookie.value(QLatin1String(name)).toString();
        // The text becomes the Cookie header of every later request and is
        // saved for the next start: a line break in it would add headers.
        if (!SessionCookie::IsSafe(value))
            return false;
        text += QLatin1String(name) + QLatin1Char('=') + value + QLatin1Char(';');
    }
    // With an empty base, values a, b and c and user id 42 give UID=a;SEID=b;CID=c;user_id=42; and
    // a base text stands in front of that.
    text += QStringLiteral("user_id=") + userId + QLatin1Char(';');
    login->cookies.insert(QStringLiteral("cookie"), text);
    login->userId = userId;
    login->passwdReset = data.value(QStringLiteral("passwd_reset")).toInt();

    user->userName = data.value(QStringLiteral("user_name")).toString();
    user->bindMobile = data.value(QStringLiteral("bind_mobile")).toInt() == 1;
    return true;
}

bool StoreLoginReply(QJsonObject reply)
{
    DataCenter *center = DataCenter::GetInstance();
    LoginInfo info;
    // Starting from the stored record keeps its other cookie keys in the map that is handed back
    // below.
    center->GetLoginInfo(&info);
    const QString base
        = info.cookies.isEmpty() ? QString() : info.cookies.value(QStringLiteral("cookie"));
    UserInfo user;
    if (!ReadLoginReply(reply, base, &info, &user))
        return false;
    center->SetLoginInfo(info.cookies, info.userId, info.passwdReset);
    center->SetUserInfo(user, false, false);
    return true;
}
