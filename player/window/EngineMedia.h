/*
 * Lets the controls drive playback through the MediaControl interface without including the
 * engine's header; having no fields, several of these objects would all act on the same engine.
 */
#pragma once

#include "player/controls/MediaControl.h"

namespace player {

// The controls' view of the playback engine's controller.
class EngineMedia : public MediaControl
{
public:
    int GetState() override;
    bool IsEndReached() override;
    void SetState(int state) override;
    void Pause() override;
    void Resume() override;
    qint64 Seek(qint64 seconds, QString *text) override;
    void GetProgress(QString *text, int *current, int *duration) override;
    void FormatProgress(qint64 seconds, QString *text) override;
    int GetPositionMs() override;
};

} // namespace player
