// A codec library that hands bodies back as they came, loaded by the message
// frames' target in place of the real one: the fuzzer's bodies then reach the
// inflater and the length checks behind the codec. The real codec's decoding
// has a target of its own.

#include <cstring>

#define IDENTITY_API extern "C" __attribute__((visibility("default")))

IDENTITY_API int ecVyn_init()
{
    return 0;
}

IDENTITY_API int mVyn_edinit()
{
    return 0;
}

IDENTITY_API int ecVyn_encode_len(int size)
{
    return size < 0 ? -512 : size;
}

IDENTITY_API int ecVyn_decode_len(const char *, int size)
{
    return size;
}

IDENTITY_API int ecVyn_decode(const char *in, int size, char *out, int *outLength)
{
    if (size < 0 || !outLength || *outLength < size)
        return 2;
    if (size > 0)
        std::memcpy(out, in, size);
    *outLength = size;
    return 0;
}
