/*
 * Fills in SharedInhibitor's two hooks with blocking D-Bus calls. Take sends Inhibit and keeps the
 * cookie from the reply, and Drop hands that cookie back through UnInhibit. Both run under the
 * base class's lock, so a slow service holds up other users of the same object until the timeout.
 */
#include "ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {
constexpr int kCallTimeoutMs = 3000;

QDBusMessage Call(const char *method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QLatin1String(method));
}
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QString &application,
                                           const QString &reason,
                                           const QDBusConnection &bus)
    : m_application(application)
    , m_reason(reason)
    , m_bus(bus)
{}

bool ScreenSaverInhibitor::Take()
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = Call("Inhibit");
    call << m_application << m_reason;
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // An error, a timeout and a reply of another type all end here; the base class then stays not
    // held and the next Acquire tries again.
    if (!reply.isValid())
        return false;
    m_cookie = reply.value();
    return true;
}

void ScreenSaverInhibitor::Drop()
{
    QDBusMessage call = Call("UnInhibit");
    call << m_cookie;
    // The reply is not looked at: the base class marks the inhibit as given up either way.
    m_bus.call(call, QDBus::Block, kCallTimeoutMs);
}
