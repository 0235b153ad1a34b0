#pragma once

#include <QMainWindow>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineDownloadItem;
class QWebEngineView;

namespace docviewer {

// A page's new window. It stays hidden for a moment: a play link goes to the
// main client and the window closes unseen, a download closes it, anything
// else shows it after a second.
class MyMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // fromService: whether the page that opened it is one of the service's,
    // whose play links count.
    MyMainWindow(QWidget *parent, bool fromService);

    void SetWebView(QWebEngineView *view);
    QWebEngineView *WebView() const { return m_view; }

    static constexpr int kShowDelayMs = 1000;

public slots:
    void onLoadStarted();
    void onShowWin();
    void onDownloadRequested(QWebEngineDownloadItem *pItem);
    void onUrlChanged(QUrl url);
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWebEngineView *m_view = nullptr;
    bool m_downloadRequested = false;
    bool m_fromService;
};

} // namespace docviewer
