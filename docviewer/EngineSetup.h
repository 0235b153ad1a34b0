#pragma once

class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;

namespace docviewer {

// The web engine's command-line flags, set before the engine starts: GPU
// rasterisation, and no sandbox for root, whom the engine refuses to run
// sandboxed. Remote debugging stays off: it would let any local process
// drive the signed-in pages.
void ApplyEngineFlags();

// The interceptor runs on the window's thread, in order with the pages'
// address changes; it must not wait there.
void InstallInterceptor(QWebEngineProfile *profile, QWebEngineUrlRequestInterceptor *interceptor);

} // namespace docviewer
