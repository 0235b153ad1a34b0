/*
 * Answers a page's request for a new window with a hidden MyMainWindow around another view of this
 * class, so a pop-up can open pop-ups in turn.
 */
#include "MyWebEngineView.h"

#include "MainWindow.h"
#include "MyMainWindow.h"
#include "common/ServiceHosts.h"

#include <QWebEngineSettings>

namespace docviewer {

MyWebEngineView::MyWebEngineView(QWidget *parent)
    : QWebEngineView(parent)
{}

void MyWebEngineView::ApplySettings(QWebEngineView *view)
{
    view->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    view->setContextMenuPolicy(Qt::NoContextMenu);
}

QWebEngineView *MyWebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    // The opener's address is judged, not the one about to load, which is not passed in here.
    Q_UNUSED(type)
    const bool fromService = ServiceHosts::IsServiceHost(page()->url().host());
    auto *popup = new MyMainWindow(FindMainWindow(), fromService);
    auto *view = new MyWebEngineView(popup);
    // The pop-up shares the opener's profile: its cookies, scripts and interceptor.
    view->setPage(new QWebEnginePage(page()->profile(), view));
    popup->setWindowTitle(QStringLiteral("Vyn"));
    // Must follow setPage: the channel and the download signal are bound to the page the view has
    // now.
    popup->SetWebView(view);
    popup->setCentralWidget(view);
    popup->resize(1400, 600);
    // The engine loads the requested address into the returned view, whose address changes then
    // decide whether the pop-up is shown.
    return view;
}

} // namespace docviewer
