#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace docviewer {

// Keeps play links from loading in any page or frame; runs on the engine's
// network thread.
class TWebEngineUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // How long a blocked load waits for a pop-up to see its address.
    static constexpr int kSeenWaitMs = 500;
};

} // namespace docviewer
