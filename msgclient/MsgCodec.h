#pragma once

#include <QByteArray>
#include <QString>

class StringEncrypt;

// The message server's binary frames. Every integer is little-endian; every
// frame starts with a four-letter magic. Functions return 0 or -1 and write
// their result into out only on success.
namespace support {

constexpr quint32 MAGIC_HEART = 0x534F4F47;  // "GOOS", both ways, alone
constexpr quint32 MAGIC_FIRST = 0x534F4F48;  // "HOOS", login request, 80-byte head
constexpr quint32 MAGIC_NORMAL = 0x534F4F49; // "IOOS", request, 16-byte head
constexpr quint32 MAGIC_RSP = 0x534F4F4A;    // "JOOS", response, MSG_HEAD
constexpr quint32 MAGIC_PSH = 0x534F4F4B;    // "KOOS", taken by rsp_decode only
constexpr quint32 MAGIC_NOTICE = 0x534F4F4C; // "LOOS", push notice: 8 bytes, no head

constexpr int kFirstHeadSize = 80;
constexpr int kNormalHeadSize = 16;
constexpr int kLoginTokenSize = 48;
constexpr int kNoticeSize = 8;
constexpr quint32 kCommandLogin = 0;
constexpr quint32 kCommandQuery = 0x01001002;
// The largest body a frame may announce, and the largest a body may inflate
// to: the length comes from the network, so it bounds what is allocated.
constexpr int kMaxBodyLength = 16 * 1024 * 1024;

struct MSG_HEAD
{
    quint32 magic_quote = 0;
    quint32 sequence = 0;
    quint8 compressed = 0;
    qint32 length = 0;

    static constexpr int kSize = 16;
    // Reads the 16 bytes of a response head.
    static MSG_HEAD Read(const QByteArray &head);
};

quint32 ReadLe32(const char *data);
void AppendLe32(QByteArray *out, quint32 value);
// The push notice's text; only the first four of its bytes name it.
QByteArray NoticeText(const QByteArray &notice);

int heart_req_encode(QByteArray &out);
int first_req_encode(quint8 code,
                     quint32 idLow,
                     quint32 idHigh,
                     quint32 userId,
                     quint32 sequence,
                     quint32 command,
                     const QString &text,
                     QByteArray &out);
int normal_req_encode(quint32 sequence, quint32 command, const QString &text, QByteArray &out);
// head: the 16 bytes of a response head, or the 4 bytes of a notice's magic.
int rsp_decode(const QByteArray &head, const QByteArray &body, QByteArray &out);
int rsp_body_decode(quint8 compressed, const QByteArray &body, QByteArray &out);

// The binding the codec calls; null restores the process's own.
void SetCodecBindingForTest(StringEncrypt *binding);

} // namespace support
