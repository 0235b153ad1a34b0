/*
 * Passes each call on to the single Media instance with arguments and results unchanged. The
 * instance is looked up on every call, so the adapter keeps no pointer and no state of its own.
 * Seek takes seconds, while GetPositionMs answers in milliseconds.
 */
#include "EngineMedia.h"

#include "player/engine/Media.h"

namespace player {

int EngineMedia::GetState()
{
    return Media::GetInstance()->GetState();
}

bool EngineMedia::IsEndReached()
{
    return Media::GetInstance()->IsEndReached();
}

void EngineMedia::SetState(int state)
{
    Media::GetInstance()->SetState(state);
}

void EngineMedia::Pause()
{
    Media::GetInstance()->Pause();
}

void EngineMedia::Resume()
{
    Media::GetInstance()->Resume();
}

qint64 EngineMedia::Seek(qint64 seconds, QString *text)
{
    return Media::GetInstance()->Seek(seconds, text);
}

void EngineMedia::GetProgress(QString *text, int *current, int *duration)
{
    Media::GetInstance()->GetProgress(text, current, duration);
}

void EngineMedia::FormatProgress(qint64 seconds, QString *text)
{
    Media::GetInstance()->FormatProgress(seconds, text);
}

int EngineMedia::GetPositionMs()
{
    return Media::GetInstance()->GetPositionMs();
}

} // namespace player
