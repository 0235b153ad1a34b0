#pragma once

#include <QDBusConnection>

// Turns the machine off through logind. The call is interactive, so the
// session's policy may ask the user before it agrees.
class SystemPower
{
public:
    explicit SystemPower(const QDBusConnection &bus = QDBusConnection::systemBus());
    virtual ~SystemPower() = default;

    // False when logind could not be reached or refused.
    virtual bool PowerOff();

private:
    QDBusConnection m_bus;
};
