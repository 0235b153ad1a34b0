#pragma once

#include <QString>

namespace support {

// The login frame's 64-bit message id: milliseconds since 2017-12-31
// 16:00:00 UTC in the upper bits, then the device number and a random number.
namespace MessageId {
// The id for a time in milliseconds since 1970, a device number and a
// random number below 4095.
quint64 Make(qint64 ms, quint32 device, quint32 random);
// The device number a hardware address gives: its digits without ":" read
// in base 2, the last ten decimal digits of that; 0 when it does not fit.
quint32 DeviceNumber(const QString &hardwareAddress);
// Of the first interface that is up, running and not the loopback one.
quint32 ThisDevice();
// The id for now, with this device and a fresh random number.
quint64 Now();
} // namespace MessageId

} // namespace support
