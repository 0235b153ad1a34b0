#pragma once

#include <QString>

namespace TestHome {
// Points HOME at a fresh temporary folder, gives it a private runtime folder
// and clears the XDG overrides, so settings, logs, lock files and downloads of
// a test never touch the real user's files or another test's.
// Call before the application object exists.
void Isolate();
QString Path();
} // namespace TestHome
