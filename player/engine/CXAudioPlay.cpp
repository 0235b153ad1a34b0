/*
 * Plays signed little-endian PCM on the default output device, or falls back to a null sink that
 * consumes bytes at the pace of a timer. Because the sink fills and drains like a real buffer, a
 * caller that waits for GetFree keeps the right tempo without a device. The public calls that
 * touch the output lock the mutex themselves, while StartOutput and NullConsumed expect it to be
 * held already.
 */
#include "CXAudioPlay.h"

#include "common/Logger.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QMutexLocker>

namespace player {

XAudioPlay::~XAudioPlay() = default;

CXAudioPlay *CXAudioPlay::Instance()
{
    static CXAudioPlay instance;
    return &instance;
}

bool CXAudioPlay::StartOutput()
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setSampleSize(sampleSize);
    format.setChannelCount(channels);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
    if (info.isNull() || !info.isFormatSupported(format))
        return false;
    m_output = new QAudioOutput(info, format);
    // Qt applies the buffer size at start, so it has to be set first.
    m_output->setBufferSize(kBufferBytes);
    m_device = m_output->start();
    if (m_device && m_output->error() == QAudio::NoError)
        return true;
    delete m_output;
    m_output = nullptr;
    m_device = nullptr;
    return false;
}

bool CXAudioPlay::Open()
{
    // Close locks the same non-recursive mutex, so it must run before the lock below is taken.
    Close();
    QMutexLocker lock(&m_mutex);
    m_null = !StartOutput();
    if (m_null) {
        Logger::GetInstance()->Write(LOG_INFO, "no audio output, paced null sink");
        m_written = 0;
        m_playedMs = 0;
        m_paused = false;
        m_playing.start();
    }
    return true;
}

void CXAudioPlay::Close()
{
    QMutexLocker lock(&m_mutex);
    if (m_device)
        m_device->close();
    if (m_output) {
        m_output->stop();
        delete m_output;
    }
    m_output = nullptr;
    m_device = nullptr;
    m_null = false;
}

void CXAudioPlay::ResetDevice()
{
    QMutexLocker lock(&m_mutex);
    if (m_device)
        m_device->reset();
}

qint64 CXAudioPlay::NullConsumed() const
{
    const qint64 ms = m_playedMs + (m_paused ? 0 : m_playing.elapsed());
    // The division yields whole sample frames before they become bytes. For example, 100 ms at
    // 44100 Hz is 4410 frames, or 17640 bytes with two 16-bit channels.
    return ms * sampleRate / 1000 * channels * (sampleSize / 8);
}

bool CXAudioPlay::Write(const char *data, int length)
{
    QMutexLocker lock(&m_mutex);
    if (!data || length <= 0)
        return false;
    if (m_null) {
        // Never ahead of the clock by more than the buffer, like a real device.
        m_written = qMax(m_written, NullConsumed()) + length;
        return true;
    }
    if (!m_device)
        return false;
    // A partial write also returns false, although the device has taken some of the bytes.
    return m_device->write(data, length) == length;
}

int CXAudioPlay::GetFree()
{
    QMutexLocker lock(&m_mutex);
    if (m_null) {
        const qint64 buffered = qMax<qint64>(0, m_written - NullConsumed());
        return static_cast<int>(qMax<qint64>(0, kBufferBytes - buffered));
    }
    return m_output ? m_output->bytesFree() : 0;
}

void CXAudioPlay::SetPause(bool pause)
{
    QMutexLocker lock(&m_mutex);
    if (m_null) {
        // Acts just on a real change: a second pause in a row would add the same elapsed time
        // again.
        if (pause && !m_paused)
            m_playedMs += m_playing.elapsed();
        else if (!pause && m_paused)
            m_playing.start();
        m_paused = pause;
        return;
    }
    if (!m_output)
        return;
    if (pause)
        m_output->suspend();
    else
        m_output->resume();
}

void CXAudioPlay::SetVolume(int volume)
{
    QMutexLocker lock(&m_mutex);
    if (m_output)
        m_output->setVolume(volume / 100.0);
}

void CXAudioPlay::Reset()
{
    QMutexLocker lock(&m_mutex);
    if (m_null) {
        // Equal counts mean an empty buffer, so GetFree reports the full size again.
        m_written = NullConsumed();
    } else if (m_output) {
        m_output->reset();
        m_output->setBufferSize(kBufferBytes);
        // The reset stops the output, so it is started anew and the device pointer replaced.
        m_device = m_output->start();
    } else {
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO, "!!! reset audio");
}

bool CXAudioPlay::IsNullSink()
{
    QMutexLocker lock(&m_mutex);
    return m_null;
}

} // namespace player
