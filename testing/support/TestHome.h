#pragma once

#include <QString>

namespace TestHome {
// Points HOME at a fresh temporary folder and clears the XDG overrides, so
// settings, logs and downloads of a test never touch the real user's files.
// Call before the application object exists.
void Isolate();
QString Path();
} // namespace TestHome
