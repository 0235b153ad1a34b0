#pragma once

#include <QString>

// Set once when the service ends the sign-in; a logout restarts the program.
// Each new login record clears it.
struct LogoutInfo
{
    bool logout = false;
    QString reason;
};
