#pragma once

// Registers the video player's own pictures: its control buttons, the large
// play and pause marks, the check box and the title bar's white buttons.
void InitPlayerResources();
