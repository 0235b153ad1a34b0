#pragma once

// Gives the thread registry the worker classes of sign-in and account: the
// QR-code poller (0x8) and the user-information thread (0x100). Called once
// at start-up, before the first sign-in.
void RegisterLoginThreads();
