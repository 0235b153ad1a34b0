#pragma once

#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The user id of a login reply as decimal text: a positive whole number, sent
// as a JSON number or as digits. Empty when the value is anything else.
QString UserIdFromJson(const QJsonValue &value);

// Reads a successful login reply: the cookie pairs after baseCookie, the user
// id and password-reset flag into *login (its other cookie keys stay), the
// name and phone flag into *user. A reply without a valid user id, or with a
// cookie value that SessionCookie::IsSafe refuses, is a failed sign-in:
// nothing is filled and false is returned.
bool ReadLoginReply(const QJsonObject &reply,
                    const QString &baseCookie,
                    LoginInfo *login,
                    UserInfo *user);

// Stores what a successful login reply carries, the new pairs after the
// stored cookie text: the login record in the login model, the name and phone
// flag in the user model. False, with nothing stored, as ReadLoginReply.
bool StoreLoginReply(QJsonObject reply);
