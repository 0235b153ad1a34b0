#pragma once

#include "SharedInhibitor.h"

#include <QDBusConnection>
#include <QString>

// Keeps the display awake through the desktop's org.freedesktop.ScreenSaver
// service, which hands out a cookie per inhibit.
class ScreenSaverInhibitor : public SharedInhibitor
{
public:
    ScreenSaverInhibitor(const QString &application,
                         const QString &reason,
                         const QDBusConnection &bus = QDBusConnection::sessionBus());

protected:
    bool Take() override;
    void Drop() override;

private:
    QString m_application;
    QString m_reason;
    QDBusConnection m_bus;
    uint m_cookie = 0;
};
