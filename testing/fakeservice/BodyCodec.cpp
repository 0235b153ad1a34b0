/*
 * Reports success without changing the caller's buffers, so bodies pass through as they are.
 * DecodeMessage alone has to copy, because its input and output are separate. Session and key
 * outputs are left as the caller set them.
 */
#include "BodyCodec.h"

BodyCodec::~BodyCodec() = default;

bool BodyCodec::DecodeRequest(const QByteArray &,
                              const QByteArray &,
                              QByteArray *,
                              QByteArray *) const
{
    return true;
}

bool BodyCodec::EncodeReply(const QByteArray &, QByteArray *) const
{
    return true;
}

bool BodyCodec::DecodeMessage(const QByteArray &data, QByteArray *plain, QByteArray *) const
{
    *plain = data;
    return true;
}

bool BodyCodec::EncodeMessage(const QByteArray &, QByteArray *) const
{
    return true;
}

QByteArray BodyCodec::MessageSecondKey(const QByteArray &) const
{
    return QByteArray();
}

bool BodyCodec::CheckUploadToken(const QByteArray &token, const UploadFields &) const
{
    return !token.isEmpty();
}
