#pragma once

#include "FakeLogind.h"

#include <QDBusConnection>
#include <QProcess>

// A private dbus-daemon standing for both the system and the session bus of
// the process, with a fake logind on it. Other fake services may be
// registered on Services().
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon, points the process's buses at it and registers logind.
    bool Start();
    QDBusConnection Services() const;
    FakeLogind &Logind() { return m_logind; }

private:
    QProcess m_daemon;
    QString m_address;
    FakeLogind m_logind;
};
