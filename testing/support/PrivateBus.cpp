/*
 * Starts a dbus-daemon, reads its address and makes it both buses of the process through the
 * environment. The fakes sit on a separate named connection, so code under test reaches them over
 * the bus as it would a real service. Start must come before the process first uses its system or
 * session bus, because Qt keeps those connections once made.
 */
#include "PrivateBus.h"

#include <QTest>

namespace {
const QString kConnection = QStringLiteral("fakes");
} // namespace

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(kConnection);
    m_daemon.terminate();
    m_daemon.waitForFinished(10000);
}

bool PrivateBus::Start()
{
    // Without forking, the daemon stays the child that the destructor ends; its address comes as
    // one line on stdout.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"),
                    QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return false;
    // Runs the event loop while waiting, which lets QProcess take in the output.
    if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 20000))
        return false;
    const QByteArray address = m_daemon.readLine().trimmed();
    m_address = QString::fromLatin1(address);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection services = QDBusConnection::connectToBus(m_address, kConnection);
    return services.isConnected()
           && services.registerService(QStringLiteral("org.freedesktop.login1"))
           && services.registerObject(QStringLiteral("/org/freedesktop/login1"),
                                      &m_logind,
                                      QDBusConnection::ExportAllSlots);
}

QDBusConnection PrivateBus::Services() const
{
    return QDBusConnection(kConnection);
}
