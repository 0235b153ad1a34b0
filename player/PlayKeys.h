#pragma once

// The built-in values of the player's settings "play_key_a" and "play_key_b":
// key A (16 letters and digits) is the message key of the play request and
// its reply, key B (32 lower-case hex digits) tells the service the request
// comes from the player. The local fake service's program accepts key B.
namespace player::PlayKeys {
inline constexpr char kDefaultKeyA[] = "Vq7mR2xKp9LwT4sZ";
inline constexpr char kDefaultKeyB[] = "5c1e9b0a47d26f83e1b4c07a9d3f2e68";
} // namespace player::PlayKeys
