#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace player {

class AudioTrackWnd;
class CAudioControl;
class CLabelButton;
class MySlider;

// The control strip along the bottom of the player window: seek slider and
// time, play, next, full screen, volume, and the album, speed, audio-track,
// definition and subtitle buttons with their menus and pop-ups. An 800 ms
// tick follows playback (progress, loading, subtitles, notices) and, while a
// file plays, a 30 s tick reports the watch position.
class CBottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit CBottomBar(QWidget *parent);
    ~CBottomBar() override;

    void Relayout();
    void UpdatePlayState(bool notify);
    void ResetTime();
    void SetDefinitions(const QString &current, const QMap<int, QString> &definitions);
    void SetProgress(int seconds);
    bool IsSliderDown() const { return m_sliderHeld; }
    // A menu or pop-up of the bar is open or the seek slider is held: the bar must stay.
    bool IsBusy() const;
    void PlayPause();
    void ChangeSpeed(int step);
    void ChangeVolume(bool up);
    void UpdateVolumeIcon();
    void ToggleFullScreen();
    void SetAlbumExpanded(bool expanded);
    void HidePopup();
    void SaveProgress();
    void ShowPlayError();

    // The menus as their buttons run them (the caller owns and runs them).
    QMenu *CreateDefinitionMenu();
    QMenu *CreateSpeedMenu();
    QMenu *CreateSubtitleMenu(int *widest);
    // The pop-ups the pointer opens over the volume and audio-track buttons.
    void ShowVolumePopup();
    void ShowAudioTrackPopup();
    CAudioControl *VolumePopup() const { return m_volumePopup; }
    AudioTrackWnd *AudioTrackPopup() const { return m_audioTrackWnd; }

    // One pass of the 800 ms tick.
    void Tick();
    bool IsTickRunning() const { return m_tickTimer != 0; }
    bool IsReportRunning() const { return m_reportTimer != 0; }
    void SetReportPeriodForTest(int ms) { m_reportPeriod = ms; }

    enum Button { Play, Next, Speed, Album, Definition, Subtitle, Volume, FullScreen, AudioTrack };
    CLabelButton *GetButton(Button button) const { return m_buttons[button]; }
    QLabel *TimeLabel() const { return m_time; }
    MySlider *Slider() const { return m_slider; }

signals:
    void changeDisplay(int type);
    void clickAlbum();
    void next();

public slots:
    void OnBtnClick();
    void onMenuTrig(QAction *action);
    void onSpeedMenuTrig(QAction *action);
    void onSubtitleMenuTrig(QAction *action);
    void OnValueChanged(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnSliderMoved(int value);
    void OnUpdateAudio();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateForm();
    void CreateButtons();
    CLabelButton *MakeButton(Button button, const QString &tip);
    void SetImages(Button button, const QString &name);
    // ▶ on a stopped media.
    void PlayStopped();
    void TickPlaying();
    void TickSeeking();
    void TickSubtitle();
    void SetLoading(bool show);
    void StartTick();
    void StopTimer(int *timer);
    void StartReport();
    void RunMenu(QMenu *menu, const QPoint &at);
    void ShowSpeed(float speed);
    void WatchPopups(int timer);
    bool HasFileOrTitle() const;

    QLabel *m_time = nullptr;
    MySlider *m_slider = nullptr;
    CLabelButton *m_buttons[AudioTrack + 1] = {};
    QMap<int, QString> m_definitions;
    bool m_laidOut = false;
    bool m_sliderHeld = false;
    int m_stalledTicks = 0;
    int m_seekingTicks = 0;
    int m_lastPosition = -1;
    bool m_seekLoading = false;
    QString m_shownSubtitle;
    int m_tickTimer = 0;
    int m_reportTimer = 0;
    int m_reportPeriod = 30000;
    int m_volumeWatch = 0;
    int m_trackWatch = 0;
    QPointer<QMenu> m_menu;
    CAudioControl *m_volumePopup = nullptr;
    AudioTrackWnd *m_audioTrackWnd = nullptr;
};

} // namespace player
