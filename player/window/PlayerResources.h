#pragma once

// The video player's pictures: registers the ones every program compiles in
// and its own (its control buttons, the large play and pause marks, the check
// box and the title bar's white buttons), fills the state holder's tables of
// file-type badges and points the shared widgets at them. main calls it
// before the first window.
void InitPlayerResources();
