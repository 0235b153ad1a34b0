/*
 * Builds the frames sent to the message server and decodes those that come from it. A request's
 * command and text form a payload that the StringEncrypt binding enciphers, and a little-endian
 * head is put in front. Decoding goes the other way: the head's size tells a notice from a
 * response, magic and length are checked, then the body is deciphered and, if flagged, inflated
 * with LZ4. Notices skip the cipher and become a short JSON text. The functions keep no state
 * between calls apart from the replaceable binding.
 */
#include "MsgCodec.h"

#include "common/Logger.h"
#include "common/StringEncrypt.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <lz4.h>

namespace support {
namespace {
// Null means the process's own instance is used. Atomic, so the pointer can be replaced while
// another thread loads it.
std::atomic<StringEncrypt *> s_bindingForTest{nullptr};

StringEncrypt *Binding()
{
    StringEncrypt *binding = s_bindingForTest.load();
    return binding ? binding : StringEncrypt::GetInstance();
}

// The command goes in front of the text and is enciphered with it. kCommandQuery with the text "0"
// gives the five bytes 02 10 00 01 30.
QByteArray Payload(quint32 command, const QString &text)
{
    QByteArray payload;
    AppendLe32(&payload, command);
    payload += text.toUtf8();
    return payload;
}

void AppendLe16(QByteArray *out, quint16 value)
{
    out->append(char(value & 0xff));
    out->append(char(value >> 8));
}

// One attempt with room for the most an LZ4 block can give (each of its bytes
// yields at most 255), never more than the bound. Retrying with ever larger
// room made every damaged body of a few bytes cost twice the bound in zeroed
// buffers. The room is left unfilled, so only what is written costs.
bool Inflate(const QByteArray &packed, QByteArray *out)
{
    // Multiplied in 64 bits because a 16 MiB body times 255 does not fit an int. Ten bytes get
    // 2550 bytes of room; from 65794 bytes on, the product passes kMaxBodyLength and the bound
    // applies.
    const qint64 room = std::min<qint64>(qint64(packed.size()) * 255, kMaxBodyLength);
    QByteArray buffer(int(room), Qt::Uninitialized);
    const int used
        = LZ4_decompress_safe(packed.constData(), buffer.data(), packed.size(), int(room));
    // A negative result means damaged data or too little room; a body that inflates to nothing is
    // refused as well.
    if (used <= 0)
        return false;
    *out = buffer.left(used);
    return true;
}
} // namespace

MSG_HEAD MSG_HEAD::Read(const QByteArray &head)
{
    MSG_HEAD parsed;
    // A short head gives all zeros, whose magic matches none of the known ones.
    if (head.size() < kSize)
        return parsed;
    parsed.magic_quote = ReadLe32(head.constData());
    parsed.sequence = ReadLe32(head.constData() + 4);
    // Only byte 8 is the flag; bytes 9 to 11 are not read.
    parsed.compressed = quint8(head[8]);
    // Signed, so an announced length of 0x80000000 or more turns negative and can never equal a
    // body's size in rsp_decode.
    parsed.length = qint32(ReadLe32(head.constData() + 12));
    return parsed;
}

// Needs four readable bytes but no alignment. The unsigned view matters: a plain char of 0x80 or
// more could be sign-extended and spoil the higher bytes. 47 4F 4F 53 gives 0x534F4F47.
quint32 ReadLe32(const char *data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
           | quint32(bytes[3]) << 24;
}

void AppendLe32(QByteArray *out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->append(char((value >> shift) & 0xff));
}

QByteArray NoticeText(const QByteArray &notice)
{
    // The bytes 05 00 00 00 at the front give the id "5", written as a JSON string; fewer than
    // four bytes give "0".
    const quint32 id = notice.size() >= 4 ? ReadLe32(notice.constData()) : 0;
    return QStringLiteral(R"({"data":{"notice_id":"%1","t":580001},"mt":50332160})")
        .arg(id)
        .toUtf8();
}

int heart_req_encode(QByteArray &out)
{
    out.clear();
    AppendLe32(&out, MAGIC_HEART);
    return 0;
}

int first_req_encode(quint8 code,
                     quint32 idLow,
                     quint32 idHigh,
                     quint32 userId,
                     quint32 sequence,
                     quint32 command,
                     const QString &text,
                     QByteArray &out)
{
    char token[128] = {};
    // Goes in as the room in token and comes back as the length written.
    int tokenLength = int(sizeof token);
    QByteArray body;
    const int result
        = Binding()->MsgEncode(userId, Payload(command, text), body, token, tokenLength);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_ERROR, "ecVyn_encode fail with return code [%d]", result);
        return -1;
    }
    // The head has a fixed place for the token, so another length would shift the fields behind
    // it.
    if (tokenLength != kLoginTokenSize) {
        Logger::GetInstance()->Write(LOG_ERROR, "token len [%d] err", tokenLength);
        return -1;
    }
    // The fields add up to kFirstHeadSize: 4 + 2 + 1 + 1, four words of 4, the 48-byte token and
    // two more words, 80 in all. The last word is the length of the enciphered body, not of the
    // text.
    QByteArray frame;
    AppendLe32(&frame, MAGIC_FIRST);
    AppendLe16(&frame, 1);
    frame.append(char(code));
    frame.append('\0');
    AppendLe32(&frame, idLow);
    AppendLe32(&frame, idHigh);
    AppendLe32(&frame, userId);
    AppendLe32(&frame, sequence);
    frame.append(token, kLoginTokenSize);
    AppendLe32(&frame, 0);
    AppendLe32(&frame, quint32(body.size()));
    // Assigned last, so the failures above leave the caller's buffer as it was.
    out = frame + body;
    return 0;
}

int normal_req_encode(quint32 sequence, quint32 command, const QString &text, QByteArray &out)
{
    QByteArray body;
    const int result = Binding()->EncodeData(Payload(command, text), body);
    if (result != 0) {
        qDebug() << "ecVyn_encode fail with return code [" << result << "]";
        return -1;
    }
    // Four words make kNormalHeadSize. Sequence and length sit at offsets 4 and 12, just where
    // MSG_HEAD::Read looks for them in a response.
    QByteArray frame;
    AppendLe32(&frame, MAGIC_NORMAL);
    AppendLe32(&frame, sequence);
    AppendLe32(&frame, 0);
    AppendLe32(&frame, quint32(body.size()));
    out = frame + body;
    return 0;
}

int rsp_decode(const QByteArray &head, const QByteArray &body, QByteArray &out)
{
    // A four-byte head is just a magic, and only a notice with an eight-byte body is accepted in
    // that form.
    if (head.size() == 4) {
        const quint32 magic = ReadLe32(head.constData());
        if (magic == MAGIC_NOTICE && body.size() == kNoticeSize) {
            out = NoticeText(body);
            return 0;
        }
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "decode get push notice data but in data len err [%d], "
                                     "required len [%d]magic_num [%d]",
                                     int(body.size()),
                                     kNoticeSize,
                                     int(magic));
        return -1;
    }
    if (head.size() != MSG_HEAD::kSize) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "length of headstring [%d] not confirmed to "
                                     "sizeof(MSG_HEAD) [%d]",
                                     int(head.size()),
                                     MSG_HEAD::kSize);
        return -1;
    }
    const MSG_HEAD parsed = MSG_HEAD::Read(head);
    if (parsed.magic_quote != MAGIC_RSP && parsed.magic_quote != MAGIC_PSH) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "head.magic_quote [%u] err, MAGIC_RSP [%d] MAGIC_PSH [%d]",
                                     parsed.magic_quote,
                                     int(MAGIC_RSP),
                                     int(MAGIC_PSH));
        return -1;
    }
    // The body must be exactly as long as announced, so a cut or overlong one is refused before it
    // reaches the cipher.
    if (parsed.length != body.size()) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "length err head.length = [%d], in.length() = [%d]",
                                     parsed.length,
                                     int(body.size()));
        return -1;
    }
    return rsp_body_decode(parsed.compressed, body, out);
}

// Undoes the packing in order: decipher first, then inflate, because the LZ4 data lies inside the
// enciphered body. Any non-zero flag means compressed. The eight-byte test comes before both, so
// the flag has no effect on a notice.
int rsp_body_decode(quint8 compressed, const QByteArray &body, QByteArray &out)
{
    // An eight-byte body is a notice riding in a response frame: never enciphered.
    if (body.size() == kNoticeSize) {
        out = NoticeText(body);
        return 0;
    }
    StringEncrypt *binding = Binding();
    QByteArray plain;
    if (binding->Decode(body, plain) != 0) {
        qDebug() << "ecVyn_decode fail";
        return -1;
    }
    if (compressed == 0) {
        out = plain;
        return 0;
    }
    if (!Inflate(plain, &out)) {
        out.clear();
        return -1;
    }
    return 0;
}

// Only the pointer is stored and it is never deleted here, so the binding must outlive the codec
// calls that use it.
void SetCodecBindingForTest(StringEncrypt *binding)
{
    s_bindingForTest = binding;
}

} // namespace support
