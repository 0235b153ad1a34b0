// The body codec's decoding of what the service sends, through the binding
// the programs use and the real library behind it: bodies (first byte even)
// and message-codec "data" texts with their key (first byte odd, the key's
// length in the second).

#include "FuzzSupport.h"
#include "common/StringEncrypt.h"

#include <cstdlib>

namespace {
StringEncrypt *Codec()
{
    static StringEncrypt *codec = [] {
        StringEncryptConfig config;
        config.libraryFolder = QStringLiteral(CODEC_DIR);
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
    FuzzSupport::Input input(data, size);
    const quint8 choice = input.Byte();
    QByteArray plain;
    if (choice % 2 == 0) {
        const QByteArray sealed = input.Rest();
        // Never more plain text than cipher text.
        if (Codec()->Decode(sealed, plain) == 0 && plain.size() > sealed.size())
            std::abort();
    } else {
        const QString key = QString::fromLatin1(input.Take(input.Byte()));
        const QByteArray text = input.Rest();
        if (Codec()->MDecode(text, plain, key) == 0 && plain.size() > text.size())
            std::abort();
    }
    return 0;
}
