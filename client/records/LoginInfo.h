#pragma once

#include <QMap>
#include <QString>

// The signed-in state every API call carries. Signed in means userId is set.
struct LoginInfo
{
    // One entry, "cookie": the cookie text, name=value pairs each ending in ";".
    QMap<QString, QString> cookies;
    QString userId = QStringLiteral("");
    int passwdReset = 0;

    // Reads the saved-sign-in JSON; true when it names a user and a cookie.
    bool FromJson(QString json);
    QString ToJson() const;
};
