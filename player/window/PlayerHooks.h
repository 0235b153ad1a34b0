#pragma once

namespace player {

// Installs what the shared code reads from the video player: the engine
// behind the controls and the subtitle store behind the hub. Called once at
// start-up, before the window exists.
void InstallPlayerHooks();

} // namespace player
