#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace docviewer {

// Keeps play links from loading in any page or frame; runs on the window's
// thread.
class TWebEngineUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

} // namespace docviewer
