#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class Communication;
class QLabel;
struct PlayerListInfo;
class WindowStyle;

namespace music {

class CBottomBar;
class CContentWnd;
class CFileUrlThread;
class CLabelImage;
class CTopBar;

// The music player's window: the title bar, the play list pane and the
// transport bar, the channel to the main client with its list records, the
// 500 ms track tick that opens the current track, and the watchdog that
// ends the player once the main client is gone.
class Player : public QMainWindow
{
    Q_OBJECT
public:
    explicit Player(QWidget *parent = nullptr);
    ~Player() override;

    // Red for an error, grey otherwise; hidden 3000 ms after the last text.
    void ShowTips(const QString &text, bool error);
    // Opens the address on the media thread; an empty one only closes.
    void OpenTrack(const QString &address);
    void CheckTrack();
    void SkipFailedTrack();
    void NotifyNewData();

    CBottomBar *BottomBar() const { return m_bottomBar; }
    CContentWnd *Content() const { return m_content; }
    QLabel *Tips() const { return m_tips; }
    QString OpenedTrackForTest() const { return m_openedId; }
    // A track is being opened; the engine may still play the one before.
    bool IsOpening() const { return m_opening; }
    CFileUrlThread *UrlThreadForTest() const { return m_urlThread; }
    void CheckMainClientForTest() { Watch(); }
    // Replaces how the window ends the process (at once, by default).
    static void SetExitForTest(std::function<void()> exit);

signals:
    void newData(QString fileId);

public slots:
    void onReadyRead(QByteArray ba);
    void onConnected() {}
    void onDisconnected() {}
    void OnHideTips();
    void OnTipsLinkActivated(const QString &link);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildForm();
    void SetWindowGeometry();
    void HandleRecord(const PlayerListInfo &record);
    void StartPlayRequest(const PlayerListInfo &record);
    void Reply(int command, const QString &textA, const QString &textB);
    bool OpenFinished();
    void AfterOpen();
    void OpenCurrent();
    void Watch();
    void CleanUp();

    bool m_childrenReady = false;
    QString m_lastFolderId;
    QString m_lastFileId;
    QString m_openedId;
    // An open runs on the media thread; its result is taken at the next tick.
    bool m_opening = false;
    CFileUrlThread *m_urlThread = nullptr;
    int m_trackTimer = 0;
    int m_cleanTimer = 0;
    int m_watchTimer = 0;
    int m_tipTimer = 0;
    Communication *m_channel = nullptr;
    WindowStyle *m_style = nullptr;
    CLabelImage *m_picture = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_tips = nullptr;
    CTopBar *m_topBar = nullptr;
    CBottomBar *m_bottomBar = nullptr;
    CContentWnd *m_content = nullptr;
};

// The application's first top-level main window, or null.
QMainWindow *FindMainWindow();

} // namespace music
