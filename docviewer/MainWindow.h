#pragma once

#include "DocHistory.h"
#include "DownloadCookieGate.h"
#include "PageCookies.h"
#include "common/CompanionRecords.h"

#include <QMainWindow>
#include <QNetworkCookie>
#include <QWebEnginePage>

#include <memory>

class CLabelButton;
class CTipWindow;
class Communication;
class QFrame;
class QLabel;
class QWebEngineDownloadItem;
class QWebEngineProfile;
class WindowStyle;

namespace docviewer {

class CPreviewThread;
class MyWebEngineView;
class TWebEngineUrlRequestInterceptor;

// The viewer's window: a frameless web view with a title bar, fed by the
// main client's records over the local server. It opens previews, web pages
// and local PDF files, and hands the pages' requests back to the main client.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool LoadUrl(const QString &address);
    void ShowMessage(const QString &text, int kind);
    void BringToFront();
    void ToggleMaximize();

    void NotifyDownload(const SubAppInfo &record);
    void NotifyPlay(const QString &pickCode);
    void NotifyUpload(const SubAppInfo &record);

    MyWebEngineView *WebView() const { return m_view; }
    const DocHistory &History() const { return m_history; }
    CTipWindow *Toast() const { return m_toast; }

signals:
    // Every toast, as the user sees it pop up.
    void messageShown(const QString &text, int kind);

public slots:
    void OnBtnClick();
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                   int exitCode);
    void onDownloadRequested(QWebEngineDownloadItem *pItem);
    void onReadyRead(QByteArray ba);
    void onConnected();
    void onDisconnected();
    void onMenuCommand(int command);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onDownloadFinished();
    void onCookieAdded(QNetworkCookie cookie);
    void onCookieRemoved(QNetworkCookie cookie);
    void onExitFullScreen();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void SetWindowGeometry();
    void CreateButtons();
    void SetUpProfile();
    void ConnectSignals();
    void SetMaximizeImages(bool maximized);
    // The title bar's drag area ends this far from the window's right edge.
    void SetDragMargin(int margin);

    void HandleRecord(const DocViewerInfo &record);
    void AddHistory(const DocEntry &entry);
    void ShowEntry(const DocEntry &entry);
    void Navigate(const QUrl &url);
    void PutCookies(const QString &cookieText);
    void PollPreview();
    void CheckLocalFile();
    void RestartTimer(int *timer, int ms);
    void StopTimer(int *timer);

    void SendDownloadUrl(QWebEngineDownloadItem *item);
    void SendToMainClient(const SubAppInfo &record);

    Communication *m_server;
    QLabel *m_title = nullptr;
    QFrame *m_frame = nullptr;
    WindowStyle *m_style = nullptr;
    MyWebEngineView *m_view = nullptr;
    CTipWindow *m_toast = nullptr;
    CLabelButton *m_refresh = nullptr;
    CLabelButton *m_minimize = nullptr;
    CLabelButton *m_maximize = nullptr;
    CLabelButton *m_close = nullptr;
    // The window's own profile in memory: every page of the viewer, pop-ups
    // included, lives in it, and it goes with the window.
    QWebEngineProfile *m_profile = nullptr;
    TWebEngineUrlRequestInterceptor *m_interceptor = nullptr;

    int m_previewTimer = 0;
    int m_localFileTimer = 0;
    int m_watchTimer = 0;

    QString m_fileId;
    QString m_pickCode;
    QString m_url;
    QString m_lastMessage;
    QString m_name;
    std::unique_ptr<CPreviewThread> m_preview;
    DocHistory m_history;
    PageCookies m_cookies;
    DownloadCookieGate m_downloadCookie;
    QString m_pageUserAgent;
    QString m_pageData;
    QString m_recordUrl;
    bool m_clearing = false;
    QUrl m_afterClear;
};

// The viewer's main window among the top-level widgets; null when there is none.
MainWindow *FindMainWindow();

} // namespace docviewer
