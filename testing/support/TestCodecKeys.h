#pragma once

// The fake service's codec key. Programs know only its public half, which is
// the codec library's default service key; the private half exists only here.
namespace TestCodecKeys {
inline constexpr const char kServicePrivateKey[]
    = "98fbee5d7a6dcbdaeb8acd51f12b43cf3410e2757b3e774938c1583579572f5c";
} // namespace TestCodecKeys
