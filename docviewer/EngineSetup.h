#pragma once

class QStringList;
class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;

namespace docviewer {

// Whether the program's arguments (the program first) ask for logging: a
// "--l=" switch with a level above 0.
bool HasLogSwitch(const QStringList &arguments);

// The web engine's command-line flags, set before the engine starts: GPU
// rasterisation, the engine's own messages to the terminal only at their
// fatal level unless a log switch is given, and no sandbox for root, whom
// the engine refuses to run sandboxed. Remote debugging stays off: it would let any local process
// drive the signed-in pages.
void ApplyEngineFlags();

// The interceptor runs on the window's thread, in order with the pages'
// address changes; it must not wait there.
void InstallInterceptor(QWebEngineProfile *profile, QWebEngineUrlRequestInterceptor *interceptor);

} // namespace docviewer
