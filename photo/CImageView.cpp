/*
 * Shows a still picture or the frames of a GIF on black. The picture or frame is kept as it came
 * in m_source, while m_display holds the copy that is painted, turned by m_angle. Scale and the
 * mouse handlers only store a zoom or a raw pan and ask for a repaint. CalcDrawRect settles both
 * during the paint, so painting can itself change them.
 */
#include "CImageView.h"

#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimerEvent>
#include <QTransform>

namespace photo {

namespace {
constexpr int kFrameMs = 50;
constexpr double kMinZoom = 25.0;
constexpr double kMaxZoom = 400.0;
} // namespace

CImageView::CImageView(QWidget *parent)
    : QWidget(parent)
    , m_movie(new QMovie(this))
{}

CImageView::~CImageView() = default;

bool CImageView::SetPixmap(const QPixmap &picture)
{
    // Stopping the movie makes later timer ticks return early; otherwise a GIF frame would be
    // painted over the new still.
    m_movie->stop();
    m_placeholder = false;
    TakePicture(picture);
    return width() < picture.width() || height() < picture.height();
}

bool CImageView::SetMovie(const QString &path, bool placeholder)
{
    m_movie->stop();
    m_movie->setFileName(path);
    // frameCount() is 0 for formats that cannot tell their length; the jump is then skipped and
    // currentPixmap() is taken as it is.
    if (m_movie->frameCount() > 0)
        m_movie->jumpToFrame(0);
    const QPixmap frame = m_movie->currentPixmap();
    m_movie->stop();
    const bool larger = SetPixmap(frame);
    // Set only after SetPixmap, which clears the flag.
    m_placeholder = placeholder;
    return larger;
}

void CImageView::TakePicture(const QPixmap &picture)
{
    ResetView();
    m_lastFrame = -1;
    m_angle = 0;
    m_source = picture;
    m_display = picture;
    m_displayWidth = picture.width();
    m_displayHeight = picture.height();
    update();
}

// The zeroed view size makes the next CalcDrawRect see a changed view and start at zoom 100,
// centred.
void CImageView::ResetView()
{
    m_lastViewWidth = 0;
    m_lastViewHeight = 0;
    m_panX = m_panY = 0;
    m_dragStartX = m_dragStartY = 0;
    m_zoom = 100;
}

void CImageView::OnPlayMovie()
{
    m_movie->stop();
    m_movie->start();
    // A replay must end the earlier timer first, or it would go on ticking under an id that is no
    // longer stored.
    if (m_frameTimer)
        killTimer(m_frameTimer);
    m_frameTimer = startTimer(kFrameMs, Qt::CoarseTimer);
}

bool CImageView::IsPlaying() const
{
    return m_movie->state() == QMovie::Running;
}

void CImageView::SetAdjustWnd(bool adjust)
{
    m_panX = m_panY = 0;
    m_zoom = 100;
    m_adjust = adjust;
    update();
}

QPixmap CImageView::Rotated(const QPixmap &source) const
{
    QTransform turn;
    turn.rotate(m_angle);
    return QPixmap::fromImage(source.toImage().transformed(turn, Qt::SmoothTransformation));
}

void CImageView::Rotate(bool right)
{
    m_angle = float(double(m_angle) + (right ? 90.0 : -90.0));
    // Turned from m_source by the whole angle, so repeated turns do not add up smoothing losses.
    // The angle is not wrapped: a fourth right turn gives 360.
    m_display = Rotated(m_source);
    m_displayWidth = m_display.width();
    m_displayHeight = m_display.height();
    update();
    // update() only queues the paint, so this reset still takes effect before it.
    ResetView();
}

void CImageView::Scale(bool larger)
{
    // Steps are taken from the clamped value: 30 goes down to 25, not 20, and the next step up is
    // 35.
    const int next = m_zoom + (larger ? 10 : -10);
    m_panX = m_panY = 0;
    const double clamped = qBound(kMinZoom, double(next), kMaxZoom);
    if (int(clamped) != m_zoom) {
        m_zoom = int(clamped);
        update();
    }
    setCursor(m_zoom > 100 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// Fits the picture by its tighter side, applies the zoom, then limits the pan to half the
// overhang. A 1000x500 picture in an 800x600 view fits as 800x400; at zoom 150 it is 1200x600, so
// x starts at -200, the horizontal pan is held within 200 either way and the vertical pan is 0.
QRect CImageView::CalcDrawRect(const QRect &view, int pictureWidth, int pictureHeight)
{
    const int w = view.width();
    const int h = view.height();
    if (w != m_lastViewWidth || h != m_lastViewHeight) {
        m_zoom = 100;
        m_panX = m_panY = 0;
    }
    m_lastViewWidth = w;
    m_lastViewHeight = h;
    int x = 0;
    int y = 0;
    int dw = pictureWidth;
    int dh = pictureHeight;
    if (m_adjust && !m_placeholder && pictureWidth > 0 && pictureHeight > 0) {
        const float ratio = float(double(pictureWidth) / pictureHeight);
        const float viewRatio = float(double(w) / h);
        if (viewRatio >= ratio) {
            dh = h;
            dw = int(float(h) * ratio);
        } else {
            dw = w;
            dh = int(float(w) / ratio);
        }
    }
    const double factor = m_zoom / 100.0;
    dw = int(dw * factor);
    dh = int(dh * factor);
    x = (w - dw) / 2;
    y = (h - dh) / 2;
    if (dw > w) {
        const int limit = (dw - w) / 2;
        m_panX = qBound(-limit, m_panX, limit);
    } else {
        m_panX = 0;
    }
    if (dh > h) {
        const int limit = (dh - h) / 2;
        m_panY = qBound(-limit, m_panY, limit);
    } else {
        m_panY = 0;
    }
    return QRect(x + m_panX, y + m_panY, dw, dh);
}

void CImageView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer)
        return;
    if (m_movie->state() == QMovie::NotRunning || m_movie->currentFrameNumber() == m_lastFrame)
        return;
    // Only the picture changes here; zoom, pan and angle stay, so a playing GIF keeps the user's
    // view.
    m_source = m_movie->currentPixmap();
    m_display = Rotated(m_source);
    m_displayWidth = m_display.width();
    m_displayHeight = m_display.height();
    update();
    m_lastFrame = m_movie->currentFrameNumber();
}

void CImageView::UpdateCursor(bool dragging)
{
    if (m_zoom > 100)
        setCursor(dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CImageView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    m_dragging = true;
    m_pressX = event->globalX();
    m_pressY = event->globalY();
    m_dragStartX = m_panX;
    m_dragStartY = m_panY;
    UpdateCursor(true);
}

void CImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The pan continues from its value at the press: with 40 then and a move of 30 to the right it
    // becomes 70. It may exceed the limit until CalcDrawRect clamps it.
    m_panX = m_dragStartX + event->globalX() - m_pressX;
    m_panY = m_dragStartY + event->globalY() - m_pressY;
    update();
}

void CImageView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    UpdateCursor(false);
}

void CImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const QRect target = CalcDrawRect(rect(), m_displayWidth, m_displayHeight);
    painter.fillRect(rect(), Qt::black);
    if (!m_display.isNull())
        painter.drawPixmap(target, m_display);
}

} // namespace photo
