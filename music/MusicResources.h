#pragma once

// The music player's pictures: registers the ones every program compiles in
// and its own (its buttons, the cover and the playing mark, and the title
// bar's pictures under the names it opens), and points the shared widgets at
// them. main calls it before the first window.
void InitMusicResources();
