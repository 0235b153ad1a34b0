#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The user id of a login reply as decimal text: a positive whole number, sent
// as a JSON number or as digits. Empty when the value is anything else.
QString UserIdFromJson(const QJsonValue &value);

// Stores what a successful login reply carries: the cookie pairs, user id and
// password-reset flag in the login model, the name and phone flag in the user
// model. A reply without a valid user id is a failed sign-in: nothing is stored
// and false is returned.
bool StoreLoginReply(QJsonObject reply);
