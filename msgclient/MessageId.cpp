/*
 * Packs the time, a number taken from a network interface and a random number into one 64-bit id.
 * Now() gathers the three and Make() places them, with the time spread over both 32-bit halves.
 */
#include "MessageId.h"

#include "common/Clock.h"

#include <QNetworkInterface>
#include <QRandomGenerator>

namespace support {
namespace {
constexpr quint32 kEpochShifted = 1479234375; // 2017-12-31 16:00:00 UTC, in units of 1024 ms
} // namespace

quint64 MessageId::Make(qint64 ms, quint32 device, quint32 random)
{
    const auto time = quint64(ms);
    const quint32 high = quint32(time >> 10) - kEpochShifted;
    // The 10 time bits dropped from the upper half land in bits 22 to 31 here. Device 3 and random
    // 7 add 3 * 4096 + 7 = 12295 below them.
    const quint32 low = quint32(time << 22) | quint32(device << 12) | random;
    return quint64(high) << 32 | low;
}

quint32 MessageId::DeviceNumber(const QString &hardwareAddress)
{
    QString digits = hardwareAddress;
    digits.remove(QLatin1Char(':'));
    bool ok = false;
    // "01:01" becomes "0101" and gives 5; a digit above 1 makes the reading fail and gives 0.
    const qulonglong binary = digits.toULongLong(&ok, 2);
    const QString decimal = QString::number(ok ? binary : 0);
    // Ten digits can still exceed 32 bits, as 4294967296 does, and then the result is 0.
    const uint number = decimal.right(10).toUInt(&ok);
    return ok ? number : 0;
}

quint32 MessageId::ThisDevice()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack)) {
            return DeviceNumber(interface.hardwareAddress());
        }
    }
    return 0;
}

quint64 MessageId::Now()
{
    // Scales 32 random bits to 0 through 4094, which fits the 12 bits below the device number:
    // 2147483648 gives 2047.
    const quint32 random = quint32((quint64(QRandomGenerator::system()->generate()) * 4095) >> 32);
    return Make(Clock::NowMs(), ThisDevice(), random);
}

} // namespace support
