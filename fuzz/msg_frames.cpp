// The message server's byte stream: the frame reader with its magic and length
// checks, then each frame's decoding and LZ4 inflation. The stream arrives in
// chunks whose lengths the input gives.

#include "FuzzSupport.h"
#include "common/StringEncrypt.h"
#include "msgclient/FrameReader.h"
#include "msgclient/MsgCodec.h"

#include <cstdlib>

using support::FrameReader;

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

StringEncrypt *IdentityCodec()
{
    static StringEncrypt *codec = [] {
        StringEncryptConfig config;
        config.libraryFolder = QStringLiteral(IDENTITY_CODEC_DIR);
        auto *binding = new StringEncrypt(config);
        binding->Init();
        return binding;
    }();
    return codec;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    support::SetCodecBindingForTest(IdentityCodec());
    FuzzSupport::Input input(data, size);
    FrameReader reader;
    while (!input.AtEnd()) {
        reader.Append(input.Take(input.Byte() + 1));
        FrameReader::Frame frame;
        FrameReader::Result result;
        while ((result = reader.Next(&frame)) == FrameReader::Ready) {
            Check(frame.body.size() <= support::kMaxBodyLength);
            QByteArray message;
            if (support::rsp_decode(frame.head, frame.body, message) == 0)
                Check(message.size() <= support::kMaxBodyLength);
        }
        if (result == FrameReader::Broken)
            Check(reader.GetFault() != FrameReader::None);
    }
    return 0;
}
