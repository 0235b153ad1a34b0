#pragma once

// Gives the thread registry the file browser's worker class: the file-system
// thread (0x10) that loads every listing. Called once at start-up, before the
// first sign-in.
void RegisterBrowserThreads();
