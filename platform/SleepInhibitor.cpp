/*
 * Fills in SharedInhibitor's two hooks with a logind lock whose lifetime is that of a file
 * descriptor. Take asks for it over D-Bus and stores the descriptor in m_lock; Drop makes no call
 * and just lets the descriptor go. If the process dies, the kernel closes the descriptor and the
 * lock ends with it.
 */
#include "SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {
constexpr int kCallTimeoutMs = 3000;
} // namespace

SleepInhibitor::SleepInhibitor(const QString &what,
                               const QString &who,
                               const QString &why,
                               const QDBusConnection &bus)
    : m_what(what)
    , m_who(who)
    , m_why(why)
    , m_bus(bus)
{}

bool SleepInhibitor::Take()
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("Inhibit"));
    call << m_what << m_who << m_why << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply
        = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A reply of the right type can still carry no usable descriptor, so both are checked.
    if (!reply.isValid() || !reply.value().isValid())
        return false;
    // This copy keeps the descriptor open once reply goes out of scope.
    m_lock = reply.value();
    return true;
}

void SleepInhibitor::Drop()
{
    // The last copy of the descriptor closes it, which ends the lock.
    m_lock = QDBusUnixFileDescriptor();
}
