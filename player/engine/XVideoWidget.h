#pragma once

#include "VideoSurface.h"

#include <QByteArray>
#include <QMutex>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include <atomic>

struct AVFrame;
struct SwsContext;

namespace player {

// Shows the latest decoded picture: three 8-bit planes of 4:2:0 video as
// single-channel textures, converted to RGB by a shader, with a tone-mapped
// path for PQ (HDR) video. Frames of another pixel format are converted to
// 8-bit 4:2:0 first. Repaints every 25 ms while the engine plays; at rest
// the timer stops until the next frame.
class XVideoWidget : public QOpenGLWidget, protected QOpenGLFunctions, public VideoSurface
{
    Q_OBJECT
public:
    explicit XVideoWidget(QWidget *parent = nullptr);
    ~XVideoWidget() override;

    virtual void Init(int width, int height);
    // Runs on the video render thread; copies the frame when it fits the size.
    void SetFrame(AVFrame *frame);
    void Clear();

    void ShowFrame(AVFrame *frame) override;
    void CleanData() override;

    bool IsRepaintTimerRunningForTest() const;

protected:
    void initializeGL() override;
    void paintGL() override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Starts the repaint timer again after a rest.
    void Wake();
    bool FitsSize(const AVFrame *frame);
    const AVFrame *As420(const AVFrame *frame);
    void CopyPlanes(const AVFrame *frame);
    void UpdatePeak();
    void CreateTextures();
    void DeleteTextures();
    void
    Upload(int unit, GLuint texture, const QByteArray &plane, int width, int height, int uniform);

    QOpenGLShaderProgram m_program;
    int m_uniformY = -1;
    int m_uniformU = -1;
    int m_uniformV = -1;
    int m_uniformHdv = -1;
    int m_uniformPeak = -1;
    GLuint m_textures[3] = {0, 0, 0};
    bool m_texturesStale = false;
    int m_hdr = 0;
    float m_peakLuminance = 0;

    QMutex m_mutex;
    QByteArray m_planeY;
    QByteArray m_planeU;
    QByteArray m_planeV;
    int m_width = 0;
    int m_height = 0;
    bool m_hasFrame = false;
    int m_timerId = 0;
    // The timer stopped at rest; the next frame starts it.
    std::atomic<bool> m_resting{false};
    // Inits so far: a Clear asked before the last one is dropped.
    std::atomic<int> m_inits{0};

    SwsContext *m_convert = nullptr;
    AVFrame *m_converted = nullptr;
};

} // namespace player
