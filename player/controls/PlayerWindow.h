#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace player {

// What the controls ask of the player window. The window implements it and
// installs itself at start-up, so the controls never include the window.
class PlayerWindow
{
public:
    virtual ~PlayerWindow() = default;

    // The installed window, or null (tests, the gallery).
    static PlayerWindow *Instance();
    static void SetInstance(PlayerWindow *window);

    virtual QWidget *Widget() = 0;
    virtual bool IsFullScreen() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void LayoutChildren(bool fullScreen) = 0;
    virtual QStringList GetAudioTracks() = 0;
    virtual void SelectAudioTrack(int index) = 0;
    // Plays the current media again from its start.
    virtual void Replay() = 0;
    virtual void SendSelectSubtitle() = 0;
    virtual void SendUploadSubtitle(const QString &path) = 0;
    virtual void SendActivate() = 0;
    virtual void ShowTips(const QString &text, bool repaint) = 0;
    virtual void ShowSpeedTip(float speed) = 0;
    virtual void ShowPlayStateIcon(bool paused) = 0;
    virtual void ShowLoading(bool show) = 0;
    virtual void ShowSubtitleText(const QString &text) = 0;
    // Before every drag step of the subtitle label.
    virtual void RecordSubtitlePosition() = 0;
    // The modal transcoding dialog of the file and the subtitle settings dialog.
    virtual void RunTranscodeDialog(const QString &fileId) = 0;
    virtual void RunSubtitleSettings() = 0;
};

} // namespace player
