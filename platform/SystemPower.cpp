/*
 * Sends logind one PowerOff request and waits for the answer while the event loop keeps running.
 */
#include "SystemPower.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {
// Long enough for a policy prompt to be answered; the caller's windows keep
// painting meanwhile.
constexpr int kCallTimeoutMs = 120000;
} // namespace

SystemPower::SystemPower(const QDBusConnection &bus)
    : m_bus(bus)
{}

bool SystemPower::PowerOff()
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PowerOff"));
    // This is PowerOff's own "interactive" argument; the next line sets the matching flag on the
    // D-Bus message itself.
    call << true;
    call.setInteractiveAuthorizationAllowed(true);
    // BlockWithGui runs a nested event loop, so other slots can run before this returns, and this
    // object must outlive the wait.
    const QDBusReply<void> reply = m_bus.call(call, QDBus::BlockWithGui, kCallTimeoutMs);
    return reply.isValid();
}
