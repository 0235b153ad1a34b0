#pragma once

#include <QWebEngineView>

namespace docviewer {

// The web view of the main window and of every pop-up: a page's request for
// a new window gets a hidden pop-up of the main window.
class MyWebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit MyWebEngineView(QWidget *parent = nullptr);

    // Plugins on, no context menu, as every view of the viewer.
    static void ApplySettings(QWebEngineView *view);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
};

} // namespace docviewer
