#pragma once

#include <QString>

// What the passport host answered to the last sign-in or code request.
struct LoginErrorInfo
{
    // -1: no error from the service (success, a network failure or an unreadable reply).
    int code = -1;
    QString message;
    QString userId;
    QString mobile;
};
