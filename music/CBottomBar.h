#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace player {
class CLabelButton;
class MySlider;
} // namespace player

namespace music {

class CLabelImage;
class Player;

// The transport bar: previous, play/pause and next, the cover, the track
// name, the progress slider with its time, the speed menu, the play order
// and the volume. Every 800 ms it pulls the progress from the engine and
// shows the hub's pending tip in the window's tips label.
class CBottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit CBottomBar(Player *parent);

    void UpdateLayout();
    void UpdatePlayState();
    void Reset();
    void ShowTip();
    // The tip's text as the tips label takes it: escaped, with the appeal link for 2003.
    static QString TipText(int type, const QString &text);
    static QString SpeedText(int index);

    QLabel *TimeLabel() const { return m_time; }
    QLabel *NameLabel() const { return m_name; }
    player::MySlider *Slider() const { return m_slider; }
    player::MySlider *VolumeSlider() const { return m_volumeSlider; }
    player::CLabelButton *PlayButton() const { return m_play; }
    player::CLabelButton *SpeedButton() const { return m_speed; }
    player::CLabelButton *OrderButton() const { return m_order; }
    player::CLabelButton *VolumeButton() const { return m_volume; }
    player::CLabelButton *NextButton() const { return m_next; }
    player::CLabelButton *PreviousButton() const { return m_previous; }
    // The speed menu as the speed button opens it; the caller owns it.
    QMenu *CreateSpeedMenu();
    bool IsProgressTimerRunning() const { return m_progressTimer != 0; }
    // One tick of the 800 ms progress timer.
    void TickForTest() { Tick(); }

public slots:
    void OnBtnClick();
    void onSpeedMenuTrig(QAction *action);
    void onVolumeChanged(int value);
    void OnValueChanged(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnSliderMoved(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildChildren();
    player::CLabelButton *PictureButton(const QString &name);
    void SetPictures(player::CLabelButton *button, const QString &name);
    void ShowSpeedMenu();
    void ToggleOrder();
    void ToggleMute();
    void Tick();
    void ResetProgress();

    Player *m_window;
    QLabel *m_time = nullptr;
    player::MySlider *m_slider = nullptr;
    QLabel *m_name = nullptr;
    CLabelImage *m_head = nullptr;
    player::MySlider *m_volumeSlider = nullptr;
    player::CLabelButton *m_previous = nullptr;
    player::CLabelButton *m_play = nullptr;
    player::CLabelButton *m_next = nullptr;
    player::CLabelButton *m_speed = nullptr;
    player::CLabelButton *m_order = nullptr;
    player::CLabelButton *m_volume = nullptr;
    bool m_ready = false;
    bool m_dragging = false;
    int m_progressTimer = 0;
    int m_lastPosition = 0;
    int m_stallCount = 0;
    int m_seekCount = 0;
    bool m_loading = false;
    // The track whose name shows.
    QString m_shownId;
};

} // namespace music
