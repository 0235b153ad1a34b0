// The signing library's key blob as the service issues it: the blob is
// decoded, the key gathered from the material and a request signed with it.

#include "signing/KeyBlob.h"

#include "signing/SigningKey.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> material;
    const int length = KeyBlob::Decode(data, size, &material);
    // A refusal leaves the material alone; a success gives exactly its length.
    if (length < 0 ? !material.empty() : size_t(length) != material.size())
        std::abort();
    if (length < 0)
        return 0;
    SigningKey key;
    key.Load(material.data(), material.size());
    static const char request[] = "user_id=1&file_id=2";
    if (key.HasKey())
        key.Sign(request, sizeof request - 1);
    return 0;
}
