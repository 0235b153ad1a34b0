// A stand-in for the codec library with fixed, readable output, so frame
// heads can be checked byte for byte and odd token sizes tried. Built twice:
// with the message functions, and bare (only the start-up functions).
#include <cstring>

#define STUB_API extern "C" __attribute__((visibility("default")))

STUB_API int ecVyn_init(void)
{
    return 0;
}

STUB_API int mVyn_edinit(void)
{
    return 0;
}

#ifdef STUB_MESSAGE_FUNCTIONS
namespace {
int s_tokenLength = 48;
} // namespace

STUB_API void stub_set_token_length(int length)
{
    s_tokenLength = length;
}

// "Enciphering" prefixes the plain bytes with "E:".
STUB_API int ecVyn_encode_len(int size)
{
    return size < 0 ? -512 : size + 2;
}

static int Seal(const char *in, int size, char *out, int *outLength)
{
    if (*outLength < size + 2)
        return 2;
    std::memcpy(out, "E:", 2);
    std::memcpy(out + 2, in, size_t(size));
    *outLength = size + 2;
    return 0;
}

STUB_API int ecVyn_encode_data(const char *in, int size, char *out, int *outLength)
{
    return Seal(in, size, out, outLength);
}

STUB_API int ecVyn_msg_encode(unsigned int userId,
                              const char *in,
                              int size,
                              char *out,
                              int *outLength,
                              char *token,
                              int *tokenLength)
{
    if (*tokenLength < s_tokenLength)
        return 2;
    for (int i = 0; i < s_tokenLength; ++i)
        token[i] = char('A' + (i + int(userId)) % 26);
    *tokenLength = s_tokenLength;
    return Seal(in, size, out, outLength);
}
#endif
