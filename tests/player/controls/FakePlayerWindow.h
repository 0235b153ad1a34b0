/*
 * Stands in for the player window in tests of the controls. Commands are appended to calls as
 * text, the name followed by the argument if it is kept, so a test can compare their order too;
 * tips and subtitle texts have lists of their own. The test sets fullScreen and tracks, which the
 * controls then read back.
 */
#pragma once

#include "player/controls/PlayerWindow.h"

#include <QStringList>
#include <QWidget>

#include <functional>

// A player window that records what the controls ask of it.
class FakePlayerWindow : public player::PlayerWindow
{
public:
    FakePlayerWindow() { SetInstance(this); }
    // Clears the instance whichever window is registered, so two fakes must not be alive at the
    // same time.
    ~FakePlayerWindow() override { SetInstance(nullptr); }

    QWidget *Widget() override { return &window; }
    bool IsFullScreen() override { return fullScreen; }
    void ToggleFullScreen() override { calls << QStringLiteral("ToggleFullScreen"); }
    void LayoutChildren(bool full) override
    {
        // A bool is written as 1 or 0, which is the form tests have to compare with.
        calls << QStringLiteral("LayoutChildren %1").arg(full);
    }
    QStringList GetAudioTracks() override { return tracks; }
    void SelectAudioTrack(int index) override
    {
        calls << QStringLiteral("SelectAudioTrack %1").arg(index);
    }
    void Replay() override { calls << QStringLiteral("Replay"); }
    void SendSelectSubtitle() override { calls << QStringLiteral("SendSelectSubtitle"); }
    void SendUploadSubtitle(const QString &path) override
    {
        calls << QStringLiteral("SendUploadSubtitle ") + path;
    }
    void SendActivate() override { calls << QStringLiteral("SendActivate"); }
    // Empty texts are recorded as well, so a test can see a tip being cleared.
    void ShowTips(const QString &text, bool) override { tips << text; }
    void ShowSpeedTip(float speed) override
    {
        calls << QStringLiteral("ShowSpeedTip %1").arg(double(speed), 0, 'f', 1);
    }
    void ShowPlayStateIcon(bool paused) override
    {
        calls << QStringLiteral("ShowPlayStateIcon %1").arg(paused);
    }
    // Keeps just the latest state, unlike the lists.
    void ShowLoading(bool show) override { loading = show; }
    void ShowSubtitleText(const QString &text) override { subtitles << text; }
    void RecordSubtitlePosition() override { ++subtitleRecords; }
    void RunTranscodeDialog(const QString &fileId) override;
    void RunSubtitleSettings() override { calls << QStringLiteral("RunSubtitleSettings"); }

    QWidget window;
    bool fullScreen = false;
    bool loading = false;
    int subtitleRecords = 0;
    QStringList tracks;
    QStringList calls;
    QStringList tips;
    QStringList subtitles;
    // Runs inside the transcoding dialog, standing for its nested event loop.
    std::function<void()> inDialog;
};

inline void FakePlayerWindow::RunTranscodeDialog(const QString &fileId)
{
    // Recorded before the hook runs, so the hook already finds the call in the list. Calling an
    // empty std::function would throw, hence the check.
    calls << QStringLiteral("RunTranscodeDialog ") + fileId;
    if (inDialog)
        inDialog();
}
