#pragma once

#include <QString>

// One remembered account: its user id and password digest (40 lower-case hex
// digits of SHA-1, password-equivalent, so never logged).
struct AccountRecord
{
    QString userId;
    QString password;
};
