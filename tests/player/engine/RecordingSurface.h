/*
 * A video surface that draws nothing and logs when each picture falls in the media, locked so that
 * a test can read while pictures arrive.
 */
#pragma once

#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/VideoSurface.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

extern "C" {
#include <libavutil/frame.h>
}

// Keeps the relative time of every picture it is shown.
class RecordingSurface : public player::VideoSurface
{
public:
    void ShowFrame(AVFrame *frame) override
    {
        // Ticks become milliseconds, less the stream's start, so times count from 0 even when the
        // stream's own do not.
        const qint64 at = static_cast<qint64>(frame->pts * player::g_videoMsPerTick)
                          - player::Media::GetInstance()->GetVideoStart();
        QMutexLocker lock(&m_mutex);
        m_shown.append(at);
    }
    void CleanData() override { ++cleaned; }

    QList<qint64> Shown()
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_shown.clear();
    }

    std::atomic<int> cleaned{0};

private:
    QMutex m_mutex;
    QList<qint64> m_shown;
};
