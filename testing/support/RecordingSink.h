#pragma once

#include "player/engine/XAudioPlay.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

// An audio output that keeps every byte written to it. Like a device, it
// takes at most its buffer's size at once, and drains at once.
class RecordingSink : public player::XAudioPlay
{
public:
    static constexpr int kBufferBytes = 32768;

    bool Open() override
    {
        ++opens;
        return true;
    }
    void Close() override {}
    void ResetDevice() override {}
    bool Write(const char *data, int length) override
    {
        if (!data || length <= 0)
            return false;
        QMutexLocker lock(&m_mutex);
        const int taken = qMin(length, kBufferBytes);
        m_bytes.append(data, taken);
        return taken == length;
    }
    int GetFree() override { return kBufferBytes; }
    void SetPause(bool) override {}
    void SetVolume(int) override {}
    void Reset() override { ++resets; }

    QByteArray Bytes()
    {
        QMutexLocker lock(&m_mutex);
        return m_bytes;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_bytes.clear();
        resets = 0;
    }
    // Sample frames written, at the rate and channels the thread opened with.
    qint64 Frames() { return Bytes().size() / (2 * channels); }

    std::atomic<int> opens{0};
    std::atomic<int> resets{0};

private:
    QMutex m_mutex;
    QByteArray m_bytes;
};
