#pragma once

// Registers the music player's own pictures: its buttons, the cover and the
// playing mark, and the title bar's pictures under the names it opens.
void InitMusicResources();
