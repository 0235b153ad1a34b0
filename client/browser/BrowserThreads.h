#pragma once

// Gives the thread registry the file browser's worker classes: the file-system
// thread (0x10) that loads every listing and the thumbnail threads (0x20).
// Called once at start-up, before the first sign-in.
void RegisterBrowserThreads();
