/*
 * Draws decoded frames from three 8-bit planes, one texture each, which a shader combines.
 * SetFrame checks a frame's size, converts it to 4:2:0 if needed and copies its planes under
 * m_mutex; paintGL later uploads the copies, driven by a repaint timer. Init has to give the size
 * first, because frames are dropped while the planes are empty. The timer stops itself when the
 * media is not playing, and the next accepted frame starts it again through a queued call.
 */
#include "XVideoWidget.h"

#include "EngineValues.h"
#include "Media.h"
#include "common/Logger.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimerEvent>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

// Stays outside the namespace, where Q_INIT_RESOURCE cannot be used.
static void InitEngineResources()
{
    Q_INIT_RESOURCE(engine);
}

namespace player {

namespace {
// The picture's first row at the top of the widget.
const GLfloat kVertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
// In the order of kVertices: the bottom left corner reads 0,1, the last row, because the planes
// are uploaded top row first.
const GLfloat kTexture[] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
// At most about 40 repaints a second.
constexpr int kRepaintMs = 25;

// 1918 becomes 1920 and 1920 stays, the same rounding as in Media::OpenVideo.
int RoundUp8(int width)
{
    return width % 8 == 0 ? width : width / 8 * 8 + 8;
}

// Both formats share one plane layout and differ only in value range, so either can be copied as
// it is.
bool Is8Bit420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
} // namespace

XVideoWidget::XVideoWidget(QWidget *parent)
    : QOpenGLWidget(parent)
{
    InitEngineResources();
    setAutoFillBackground(true);
}

XVideoWidget::~XVideoWidget()
{
    // Textures can be deleted only while their context is current.
    makeCurrent();
    DeleteTextures();
    doneCurrent();
    sws_freeContext(m_convert);
    av_frame_free(&m_converted);
}

void XVideoWidget::initializeGL()
{
    initializeOpenGLFunctions();
    m_program.addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/shapes.frag"));
    m_program.addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/shapes.vert"));
    // Attribute locations take effect at link time, so they are bound before it; 0 and 1 are the
    // indexes used for the vertex arrays.
    m_program.bindAttributeLocation("vertexIn", 0);
    m_program.bindAttributeLocation("textureIn", 1);
    if (!m_program.link())
        Logger::GetInstance()->Write(LOG_DEBUG, "shader link failed");
    m_program.bind();
    // Points straight into the static arrays, with no buffer object, so they must outlive the
    // drawing.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexture);
    glEnableVertexAttribArray(1);
    m_uniformY = m_program.uniformLocation("tex_y");
    m_uniformU = m_program.uniformLocation("tex_u");
    m_uniformV = m_program.uniformLocation("tex_v");
    m_uniformHdv = m_program.uniformLocation("hdv");
    m_uniformPeak = m_program.uniformLocation("peak_luminance");
}

// Must run on the widget's own thread, because it starts and kills timers. A zero width or height
// leaves the former state untouched.
void XVideoWidget::Init(int width, int height)
{
    QMutexLocker lock(&m_mutex);
    if (width * height == 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "Init failed!");
        return;
    }
    // Read once here, so the media has to be open before Init.
    m_hdr = Media::GetInstance()->IsHdr();
    if (m_hdr == 1)
        Logger::GetInstance()->Write(LOG_DEBUG, "+++This is a hdv video!!!");
    m_width = width;
    m_height = height;
    // 4:2:0 holds a quarter as many samples in each colour plane: 1920 x 1080 takes 2073600 bytes
    // for Y and 518400 each for U and V.
    m_planeY = QByteArray(width * height, 0);
    m_planeU = QByteArray(width * height / 4, 0);
    m_planeV = QByteArray(width * height / 4, 0);
    // The textures are rebuilt at the next paint, where the context is current.
    m_texturesStale = true;
    m_hasFrame = false;
    ++m_inits;
    m_resting = false;
    // Only one timer id is kept, so an old timer left running could no longer be stopped through
    // it.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(kRepaintMs);
}

// With the planes empty, SetFrame and paintGL return early. The textures are left alone, as the
// context may not be current here.
void XVideoWidget::Clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_width = m_height = 0;
    m_hasFrame = false;
    m_planeY.clear();
    m_planeU.clear();
    m_planeV.clear();
}

void XVideoWidget::ShowFrame(AVFrame *frame)
{
    SetFrame(frame);
}

void XVideoWidget::CleanData()
{
    // An Init that comes before the queued Clear is the next media's: kept.
    const int inits = m_inits;
    // Queued, because Clear kills a timer and Qt allows that only on the widget's own thread.
    QMetaObject::invokeMethod(
        this,
        [this, inits] {
            if (m_inits == inits)
                Clear();
        },
        Qt::QueuedConnection);
}

// Does nothing if the timer already runs or if a Clear came first and set the width to 0.
void XVideoWidget::Wake()
{
    if (m_timerId == 0 && m_width > 0)
        m_timerId = startTimer(kRepaintMs);
}

// The height must be equal; the width may match as it is or rounded up. A widget 1920 wide takes
// frames of 1918 and 1920, but not of 1280.
bool XVideoWidget::FitsSize(const AVFrame *frame)
{
    if (frame->height != m_height) {
        Logger::GetInstance()->Write(LOG_INFO, "--- H : %d  %d !!!", frame->height, m_height);
        return false;
    }
    const int rounded = RoundUp8(frame->width);
    if (frame->width != m_width && rounded != m_width) {
        Logger::GetInstance()->Write(
            LOG_INFO, "--- W : %d %d  %d !!!", frame->width, rounded, m_width);
        return false;
    }
    return true;
}

// Returns the frame itself, or m_converted, which the widget owns and the next conversion
// overwrites. Null means the frame cannot be shown.
const AVFrame *XVideoWidget::As420(const AVFrame *frame)
{
    if (Is8Bit420(frame->format))
        return frame;
    // 10-bit and 4:2:2 or 4:4:4 pictures would show garbage when read as 8-bit 4:2:0.
    m_convert = sws_getCachedContext(m_convert,
                                     frame->width,
                                     frame->height,
                                     static_cast<AVPixelFormat>(frame->format),
                                     m_width,
                                     frame->height,
                                     AV_PIX_FMT_YUV420P,
                                     SWS_POINT,
                                     nullptr,
                                     nullptr,
                                     nullptr);
    if (!m_convert)
        return nullptr;
    // The buffer is reused from frame to frame and replaced only when the size changes.
    if (!m_converted || m_converted->width != m_width || m_converted->height != frame->height) {
        av_frame_free(&m_converted);
        m_converted = av_frame_alloc();
        m_converted->format = AV_PIX_FMT_YUV420P;
        m_converted->width = m_width;
        m_converted->height = frame->height;
        if (av_frame_get_buffer(m_converted, 0) < 0) {
            // Leaves m_converted null, so the next frame tries the allocation again.
            av_frame_free(&m_converted);
            return nullptr;
        }
    }
    sws_scale(m_convert,
              frame->data,
              frame->linesize,
              0,
              frame->height,
              m_converted->data,
              m_converted->linesize);
    return m_converted;
}

// Frames that come before Init or do not fit its size are dropped. The lock is held through the
// conversion and copy, so paintGL does not see half a picture.
void XVideoWidget::SetFrame(AVFrame *frame)
{
    if (!frame)
        return;
    QMutexLocker lock(&m_mutex);
    if (m_planeY.isEmpty() || m_width == 0) {
        // The window initialises the widget with the size recorded here.
        if (g_videoWidth == 0 && g_videoHeight == 0) {
            g_videoWidth = RoundUp8(frame->width);
            g_videoHeight = frame->height;
        }
        return;
    }
    if (!FitsSize(frame))
        return;
    const AVFrame *planar = As420(frame);
    if (!planar)
        return;
    m_hasFrame = true;
    CopyPlanes(planar);
    if (m_hdr == 1)
        UpdatePeak();
    // The exchange lets just one frame queue a Wake for each rest of the timer.
    if (m_resting.exchange(false))
        QMetaObject::invokeMethod(
            this, [this] { Wake(); }, Qt::QueuedConnection);
}

void XVideoWidget::CopyPlanes(const AVFrame *frame)
{
    const int w = m_width;
    const int h = m_height;
    // Without padding between rows, each plane can be copied in one block.
    if (frame->linesize[0] == w && frame->linesize[1] == w / 2 && frame->linesize[2] == w / 2) {
        memcpy(m_planeY.data(), frame->data[0], static_cast<size_t>(w * h));
        memcpy(m_planeU.data(), frame->data[1], static_cast<size_t>(w * h / 4));
        memcpy(m_planeV.data(), frame->data[2], static_cast<size_t>(w * h / 4));
        return;
    }
    // A frame narrower than the widget (its width rounded up to 8) copies what it has.
    const int rowY = qMin(w, frame->linesize[0]);
    const int rowC = qMin(w / 2, frame->linesize[1]);
    // The source advances by its own line size, padding included, the plane by exactly w. With a
    // line size of 1984 and w of 1920, 1920 bytes are copied and 64 skipped.
    for (int row = 0; row < h; ++row)
        memcpy(m_planeY.data() + row * w, frame->data[0] + row * frame->linesize[0], size_t(rowY));
    for (int row = 0; row < h / 2; ++row) {
        memcpy(
            m_planeU.data() + row * w / 2, frame->data[1] + row * frame->linesize[1], size_t(rowC));
        memcpy(
            m_planeV.data() + row * w / 2, frame->data[2] + row * frame->linesize[2], size_t(rowC));
    }
}

// Eight times the mean brightness, but at least 8: a mean of 100 gives 800, a black picture gives
// 8.
void XVideoWidget::UpdatePeak()
{
    qint64 sum = 0;
    for (const char byte : qAsConst(m_planeY))
        sum += static_cast<unsigned char>(byte);
    const float mean = m_planeY.isEmpty() ? 0.0f : float(sum) / float(m_planeY.size());
    m_peakLuminance = qMax(8.0f, 8.0f * mean);
}

// Needs the context current. The three names are generated together, so the first stands for all.
void XVideoWidget::DeleteTextures()
{
    if (m_textures[0] != 0)
        glDeleteTextures(3, m_textures);
    m_textures[0] = m_textures[1] = m_textures[2] = 0;
}

// Runs from paintGL, where the context is current. The colour textures have half the width and
// height, and the null data only reserves storage that Upload fills.
void XVideoWidget::CreateTextures()
{
    DeleteTextures();
    glGenTextures(3, m_textures);
    for (int i = 0; i < 3; ++i) {
        const int w = i == 0 ? m_width : m_width / 2;
        const int h = i == 0 ? m_height : m_height / 2;
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    }
    m_program.bind();
    // Set only here; Init marks the textures stale, so a new media's value gets in with the next
    // paint.
    m_program.setUniformValue(m_uniformHdv, m_hdr);
    m_texturesStale = false;
}

// Width and height must not exceed the size given in CreateTextures. The sampler uniform receives
// the unit's number, not the texture's name.
void XVideoWidget::Upload(
    int unit, GLuint texture, const QByteArray &plane, int width, int height, int uniform)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, plane.constData());
    m_program.setUniformValue(uniform, unit);
}

void XVideoWidget::paintGL()
{
    QMutexLocker lock(&m_mutex);
    if (m_planeY.isEmpty() || m_width == 0)
        return;
    // Black until the first frame after Init, instead of the zeroed planes or the former media's
    // textures.
    if (!m_hasFrame) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (m_texturesStale)
        CreateTextures();
    m_program.bind();
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexture);
    glEnableVertexAttribArray(1);
    // The planes have no row padding. The default alignment of 4 would skew rows whose width is
    // not a multiple of 4, such as 1918.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_program.setUniformValue(m_uniformPeak, m_peakLuminance);
    Upload(0, m_textures[0], m_planeY, m_width, m_height, m_uniformY);
    Upload(1, m_textures[1], m_planeU, m_width / 2, m_height / 2, m_uniformU);
    Upload(2, m_textures[2], m_planeV, m_width / 2, m_height / 2, m_uniformV);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void XVideoWidget::timerEvent(QTimerEvent *event)
{
    // Timers other than the repaint timer are left to the base class.
    if (event->timerId() != m_timerId) {
        QOpenGLWidget::timerEvent(event);
        return;
    }
    if (Media::GetInstance()->GetState() == MEDIA_PLAYING) {
        update();
        return;
    }
    // Nothing new to show until the next frame, which starts the timer again.
    killTimer(m_timerId);
    m_timerId = 0;
    m_resting = true;
}

bool XVideoWidget::IsRepaintTimerRunningForTest() const
{
    return m_timerId != 0;
}

} // namespace player
