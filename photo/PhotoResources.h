#pragma once

// The photo viewer's pictures: registers the ones every program compiles in
// and its own (the panel's and title strip's buttons, the warning mark, the
// refused-picture placeholder and the loading animation), and points the
// shared widgets at them. main calls it before the first window.
void InitPhotoResources();
