#pragma once

#include "platform/ecVyn/EcService.h"

#include <QByteArray>

// The server's side of the frames, written apart from the client's codec so
// that each checks the other.
namespace FakeMsgWire {
constexpr quint32 kHeartbeat = 0x534F4F47; // "GOOS"
constexpr quint32 kLogin = 0x534F4F48;     // "HOOS"
constexpr quint32 kQuery = 0x534F4F49;     // "IOOS"
constexpr quint32 kResponse = 0x534F4F4A;  // "JOOS"
constexpr quint32 kNotice = 0x534F4F4C;    // "LOOS"
constexpr int kLoginHead = 80;
constexpr int kQueryHead = 16;
constexpr int kMaxBody = 16 * 1024 * 1024;

quint32 Le32(const QByteArray &bytes, int at);
quint16 Le16(const QByteArray &bytes, int at);
void PutLe32(QByteArray *out, quint32 value);

QByteArray Heartbeat();
QByteArray Notice(quint32 id, quint32 upperHalf);
// "JOOS", the sequence, the compressed flag, and the body sealed for the client.
QByteArray Response(const EcService &codec,
                    const EcService::Client &client,
                    quint32 sequence,
                    const QByteArray &plain,
                    bool compress);
} // namespace FakeMsgWire
