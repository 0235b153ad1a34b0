#pragma once

// The two exports of the request-signing library, loaded by name at run time.

#define SIGVYN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// 0: the key is in force; -1: a malformed blob, or a key header that could not be gathered
// whole (that key is in force all the same); -99: key material above 65,536 bytes.
SIGVYN_EXPORT int sig_init(const char *blob, unsigned length);

// Writes 42 hexadecimal digits and a NUL to out (43 bytes at least) with a key in force,
// 32 random digits without one, and returns their number; 0 for unusable arguments.
SIGVYN_EXPORT int sig_calc(const char *data, int length, char *out);

#ifdef __cplusplus
}
#endif
