#pragma once

// The fake service's codec key. Programs know only its public half, which is
// the codec library's default service key; the private half exists only here.
namespace TestCodecKeys {
inline constexpr const char kServicePrivateKey[]
    = "98fbee5d7a6dcbdaeb8acd51f12b43cf3410e2757b3e774938c1583579572f5c";
// Stand-ins for the video player's two play keys: tests put them into the
// player's settings, and the fake's play route takes only key B.
inline constexpr const char kPlayKeyA[] = "Tk4Plq9ZxW2mNc7R";
inline constexpr const char kPlayKeyB[] = "0f3a6c9e2b5d8f1a4c7e0b3d6f9a2c5e";
} // namespace TestCodecKeys
