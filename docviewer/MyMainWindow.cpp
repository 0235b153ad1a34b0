/*
 * Decides what becomes of a window that a page opens. SetWebView wires the view's signals to the
 * slots. Each address change then either closes the window as a play link or starts the timer
 * whose slot shows it. A download request that comes first sets m_downloadRequested, and the
 * timer's slot then leaves the window hidden. Closing also frees the window.
 */
#include "MyMainWindow.h"

#include "JsInterface.h"
#include "MainWindow.h"
#include "MyWebEngineView.h"
#include "PlayLink.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace docviewer {

MyMainWindow::MyMainWindow(QWidget *parent, bool fromService)
    : QMainWindow(parent)
    , m_fromService(fromService)
{
    // A pop-up of the main window is a window of its own, not a widget inside it.
    setWindowFlag(Qt::Window);
}

void MyMainWindow::SetWebView(QWebEngineView *view)
{
    m_view = view;
    // The channel is a child of the page, and the profile below is taken from it too, so the view
    // must already have its final page here.
    auto *channel = new QWebChannel(view->page());
    view->page()->setWebChannel(channel);
    channel->registerObject(QStringLiteral("JsInterface"), new JsInterface(view->page(), channel));
    MyWebEngineView::ApplySettings(view);
    connect(view, &QWebEngineView::urlChanged, this, &MyMainWindow::onUrlChanged);
    connect(view,
            &QWebEngineView::renderProcessTerminated,
            this,
            &MyMainWindow::OnRenderProcessTerminated);
    connect(view->page()->profile(),
            &QWebEngineProfile::downloadRequested,
            this,
            &MyMainWindow::onDownloadRequested);
}

void MyMainWindow::onLoadStarted() {}

void MyMainWindow::onShowWin()
{
    // Several address changes start several timers; the isHidden test makes the later ones do
    // nothing.
    if (!m_downloadRequested && isHidden())
        show();
}

void MyMainWindow::onDownloadRequested(QWebEngineDownloadItem *pItem)
{
    Q_UNUSED(pItem)
    m_downloadRequested = true;
    // A window already on show keeps its page when a download starts. Close events reach hidden
    // windows too, so closeEvent also frees one that was never shown.
    if (!isVisible())
        close();
}

void MyMainWindow::onUrlChanged(QUrl url)
{
    const QString address = url.toString();
    if (PlayLink::IsPlayLink(address)) {
        // Only the service's own pages may have the main client play something.
        MainWindow *main = FindMainWindow();
        // For an address ending in "pickcode=abc&n=1" the main window is given "abc". The pop-up
        // closes even when nobody is told.
        if (m_fromService && main)
            main->NotifyPlay(PlayLink::PickCode(address));
        close();
        return;
    }
    // A redirect to a play link within the delay still closes the window unseen. With this as the
    // context, the call is dropped if the window is deleted first.
    QTimer::singleShot(kShowDelayMs, this, &MyMainWindow::onShowWin);
}

void MyMainWindow::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                             int code)
{
    // The zero timer puts the reload off until the engine's signal has returned, and drops it if
    // the view is gone by then.
    Q_UNUSED(status)
    Q_UNUSED(code)
    QTimer::singleShot(0, m_view, &QWebEngineView::reload);
}

void MyMainWindow::closeEvent(QCloseEvent *event)
{
    // Deletion waits for the event loop, so a slot that called close() can still return through
    // this object.
    deleteLater();
    QMainWindow::closeEvent(event);
}

} // namespace docviewer
