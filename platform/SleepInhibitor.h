#pragma once

#include "SharedInhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

// A logind inhibitor lock in "block" mode for the given "what" ("idle",
// "sleep:idle", ...), held as the descriptor logind hands out: closing it ends
// the lock. A suspend the user asks for explicitly still happens.
class SleepInhibitor : public SharedInhibitor
{
public:
    SleepInhibitor(const QString &what,
                   const QString &who,
                   const QString &why,
                   const QDBusConnection &bus = QDBusConnection::systemBus());

protected:
    bool Take() override;
    void Drop() override;

private:
    QString m_what;
    QString m_who;
    QString m_why;
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
};
