#pragma once

// Fixed identifiers of the programs: they name each program's lock file and
// local server, and every program of the system uses the same values.
namespace AppIds {
inline constexpr const char *kMain = "5b1f0c3e9a7d42e8b6c1f0a9d3e7b2c4a8f6e1d0";
inline constexpr const char *kPlayer = "c2e7a9f1b3d54e6a8c0f2b4d6e8a1c3f5b7d9e0a";
inline constexpr const char *kMusic = "8d3b5f7a9c1e4b6d8f0a2c4e6b8d1f3a5c7e9b0d";
inline constexpr const char *kPhoto = "e4a6c8f0b2d45f7a9c1e3b5d7f9a2c4e6b8d0f1a";
inline constexpr const char *kDocViewer = "1f3d5b7e9a2c4f6b8d0e2a4c6f8b1d3e5a7c9f0b";
inline constexpr const char *kSupport = "a7c9e1b3d5f84a6c8e0b2d4f6a8c1e3b5d7f9a0c";
} // namespace AppIds
