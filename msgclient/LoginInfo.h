#pragma once

#include <QMap>
#include <QString>

namespace support {

// The signed-in user as the main client handed it over: the cookie map holds
// one entry, "cookie", with the login cookie text.
struct LoginInfo
{
    QMap<QString, QString> cookies;
    QString userId;
};

} // namespace support
