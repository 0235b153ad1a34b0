#pragma once

// Registers the photo viewer's own pictures: the panel's and title strip's
// buttons, the warning mark, the refused-picture placeholder and the loading
// animation.
void InitPhotoResources();
