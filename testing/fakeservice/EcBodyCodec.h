#pragma once

#include "BodyCodec.h"
#include "platform/ecVyn/EcService.h"

// The fake service's side of the real codec: opens what the client's ecVyn
// sealed and seals replies only that client process can open.
class EcBodyCodec : public BodyCodec
{
public:
    // By default the private half of the key the client's settings name.
    EcBodyCodec();
    explicit EcBodyCodec(const QByteArray &privateKeyHex);

    bool DecodeRequest(const QByteArray &signedText,
                       const QByteArray &token,
                       QByteArray *body,
                       QByteArray *session) const override;
    bool EncodeReply(const QByteArray &session, QByteArray *body) const override;
    bool DecodeMessage(const QByteArray &data, QByteArray *plain, QByteArray *key) const override;
    bool EncodeMessage(const QByteArray &key, QByteArray *data) const override;
    QByteArray MessageSecondKey(const QByteArray &key) const override;
    bool CheckUploadToken(const QByteArray &token, const UploadFields &fields) const override;

private:
    EcService m_service;
};
