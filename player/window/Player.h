#pragma once

#include "PlayReply.h"
#include "player/controls/PlayerWindow.h"

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class Communication;
class QLabel;
class QMovie;
struct PlayerListInfo;
class WindowStyle;

namespace player {

class CBottomBar;
class CFileUrlThread;
class CLyricWnd;
class CSiderBar;
class CTopBar;
class XVideoWidget;

// The video player's main window: title bar, bottom bar, side bar with the
// play list, the video, the subtitle overlay and the tips. Its timers drive
// the play sequence (check 300 ms, start 200 ms, wait 100 ms, watchdog 5 s),
// the full-screen bars and the watch over the main client; the main client's
// list records arrive on its local channel. Closing it ends the process.
class Player : public QMainWindow, public PlayerWindow
{
    Q_OBJECT
public:
    explicit Player(QWidget *parent = nullptr);
    ~Player() override;

    // PlayerWindow.
    QWidget *Widget() override { return this; }
    bool IsFullScreen() override;
    void ToggleFullScreen() override;
    void LayoutChildren(bool switching) override;
    QStringList GetAudioTracks() override { return m_trackTitles; }
    void SelectAudioTrack(int index) override;
    void Replay() override;
    void SendSelectSubtitle() override;
    void SendUploadSubtitle(const QString &path) override;
    void SendActivate() override;
    void ShowTips(const QString &text, bool refresh) override;
    void ShowSpeedTip(float speed) override;
    void ShowPlayStateIcon(bool playing) override;
    void ShowLoading(bool show) override;
    void ShowSubtitleText(const QString &text) override { ShowSubtitle(text, true); }
    void RecordSubtitlePosition() override { UpdateSubtitlePos(); }
    void RunTranscodeDialog(const QString &fileId) override;
    void RunSubtitleSettings() override;

    void ShowSubtitle(const QString &text, bool keepRatio);
    void UpdateSubtitlePos();
    void OpenLocalFile();
    void OpenLocalPath(const QString &path);
    void SendDownload(const QString &fileId);
    void SendOpenUrl(const QString &address);
    void OpenAppealPage(const QString &link);
    bool IsMainAppRunning() const;
    void ResetHandledFile() { m_handledFileId.clear(); }
    void SeekBy(int seconds);
    // The open video's size: the video widget is fitted to it and prepared for it.
    void SetPictureSize(int width, int height);

    // The play sequence.
    void CheckPlay();
    bool StartPlay(const QString &reply, qint64 time);
    bool ParsePlayReply(const QString &reply);
    void SwitchDisplay(int definition, bool keepPosition);
    bool LoadSubtitles(const QString &subtitleId);
    void Watchdog();
    // One pass of the 500 ms full-screen check: the bars under the pointer
    // show, the others hide unless the bottom bar is in use.
    void FullScreenBars();

    static QString DefinitionName(int width, int height);
    // The size and place the window opens with on a screen's available area.
    static QRect InitialGeometry(const QRect &available);

    // What tests and the gallery look at.
    CTopBar *TopBar() const { return m_topBar; }
    CBottomBar *BottomBar() const { return m_bottomBar; }
    CSiderBar *SiderBar() const { return m_siderBar; }
    CLyricWnd *Subtitle() const { return m_subtitle; }
    XVideoWidget *Video() const { return m_video; }
    QLabel *Tips() const { return m_tips; }
    QLabel *PlayIcon() const { return m_playIcon; }
    int CurrentDefinition() const { return m_currentDefinition; }
    QString PlayAddress() const { return m_playAddress; }
    QString HandledFileId() const { return m_handledFileId; }
    int AudioTrack() const { return m_audioTrack; }
    bool IsStarting() const { return m_startTimer != 0 || m_waitTimer != 0; }
    // Replaces how the window ends the process (at once, by default).
    static void SetExitForTest(std::function<void()> exit);
    // Stops or restarts the 5 s watchdog, so that a test alone drives it.
    void SetWatchdogRunningForTest(bool running);

signals:
    void newData(QString id);

public slots:
    void onChangeDisplay(int type);
    void onClickAlbum();
    void onClickHistory();
    void onNext();
    void onMenuCommand(int command);
    void OnHideTips();
    void onReadyRead(QByteArray ba);
    void onConnected();
    void onDisconnected();
    void onChangeSubtitleColor(QColor color);
    void OnChangeSubtitleSize(int size);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    void CreateChildren();
    void PlaceVideo(const QRect &area, bool switching);
    void HandleRecord(const PlayerListInfo &record);
    void HandleUploadSuccess(const QString &text);
    void MergeListChunk(const PlayerListInfo &record);
    void StartPlayRequest(const PlayerListInfo &record);
    void Reply(int command, const QString &textA, const QString &textB, int count);
    void StartMainIfNeeded();
    void RelayAccountNotices();
    void StartTick();
    void WaitTick();
    // Ends the start of the file before and its open on the media thread.
    void EndOpening();
    void LateSizeCheck();
    void RestorePosition();
    void ShowDefinitions();
    void ToggleSideBar();
    void ToggleMute();
    void CloseSoon();

    // Layout.
    bool m_childrenReady = false;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    QString m_subtitleText;
    float m_subtitleRatio = 0;
    int m_subtitleSize = 25;
    bool m_wasMaximized = false;

    // Play sequence.
    QMap<int, QString> m_definitionTitles;
    QMap<int, QString> m_definitionAddresses;
    QStringList m_trackTitles;
    int m_currentDefinition = -1;
    QString m_playAddress;
    QString m_fileName;
    QString m_handledFileId;
    qint64 m_addressTime = 0;
    bool m_reopenPending = false;
    int m_reopenPosition = 0;
    int m_audioTrack = -1;
    int m_startRetries = 0;

    // Records.
    QString m_currentFolderId;
    QString m_currentFileId;
    CFileUrlThread *m_urlThread = nullptr;

    int m_watchdogTimer = 0;
    int m_barsTimer = 0;
    int m_checkTimer = 0;
    int m_mainWatchTimer = 0;
    int m_startTimer = 0;
    int m_waitTimer = 0;
    int m_iconTimer = 0;

    Communication *m_channel = nullptr;
    WindowStyle *m_style = nullptr;
    CTopBar *m_topBar = nullptr;
    CBottomBar *m_bottomBar = nullptr;
    CSiderBar *m_siderBar = nullptr;
    XVideoWidget *m_video = nullptr;
    QLabel *m_tips = nullptr;
    QLabel *m_loadingBackground = nullptr;
    QLabel *m_loading = nullptr;
    QMovie *m_loadingMovie = nullptr;
    QLabel *m_playIcon = nullptr;
    CLyricWnd *m_subtitle = nullptr;
    QLabel *m_labelTips = nullptr;
};

// The application's first top-level main window, or null.
QMainWindow *FindMainWindow();

} // namespace player
