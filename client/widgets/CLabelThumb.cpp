/*
 * Paints the label's pixmap itself and decides which mouse events stay with the label. paintEvent
 * chooses PaintCover or PaintPicture, both of which place their main picture with FitRect, and
 * draws the caption last, so that it lies on top and appears even without a picture. Press and
 * release share the test in IsPlainLeftClick; an event that fails it is ignored, which lets the
 * parent widget receive it.
 */
#include "CLabelThumb.h"

#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
const int kMarkSide = 22;
const int kCaptionHeight = 15;
} // namespace

CLabelThumb::CLabelThumb()
    : QLabel(nullptr)
{}

// Compares the two aspect ratios to find the side that limits the size. A 400 by 200 picture in a
// 100 by 100 area is limited by its width and lands at (0, 25) with 100 by 50; a 20 by 10 one
// keeps its size at (40, 45).
QRect CLabelThumb::FitRect(const QSize &picture, const QSize &area)
{
    const int pw = picture.width();
    const int ph = picture.height();
    const int w = area.width();
    const int h = area.height();
    // These values are divisors below, directly or through the aspect. An area of zero width
    // passes and yields an empty rectangle.
    if (pw <= 0 || ph <= 0 || h <= 0)
        return QRect();
    // Single precision as the layouts of the other list pages compute it, so
    // every row places a picture on the same pixel.
    const float aspect = float(double(pw) / ph);
    const float areaAspect = float(double(w) / h);
    if (areaAspect >= aspect) {
        if (ph >= h) {
            const int fitted = int(float(h) * aspect);
            return QRect((w - fitted) / 2, 0, fitted, h);
        }
        const int fitted = int(float(ph) * aspect);
        return QRect((w - fitted) / 2, (h - ph) / 2, fitted, ph);
    }
    if (pw < w) {
        const int fitted = int(float(pw) / aspect);
        return QRect((w - pw) / 2, (h - fitted) / 2, pw, fitted);
    }
    const int fitted = int(float(w) / aspect);
    return QRect(0, (h - fitted) / 2, w, fitted);
}

void CLabelThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (!picture.isNull()) {
        if (m_folderCover)
            PaintCover(painter, picture);
        else
            PaintPicture(painter, picture);
    }
    if (!m_caption.isEmpty())
        PaintCaption(painter);
}

void CLabelThumb::PaintCover(QPainter &painter, const QPixmap &picture)
{
    const QPixmap folder = WidgetHooks::Image(QStringLiteral("folder"));
    if (folder.isNull())
        return;
    const QRect frame = FitRect(folder.size(), size());
    painter.drawPixmap(frame, folder);
    // The cover is stretched to these shares of the folder, not fitted: a folder drawn 100 by 80
    // holds a picture of 70 by 48.
    const int w = int(0.7 * frame.width());
    const int h = int(0.6 * frame.height());
    const int y = int(0.25 * frame.height());
    int x = (frame.width() - w) / 2;
    if (frame.width() < 20)
        x += 6;
    painter.drawPixmap(QRect(x, y, w, h), picture);
}

void CLabelThumb::PaintPicture(QPainter &painter, const QPixmap &picture)
{
    const QRect target = FitRect(picture.size(), size());
    painter.drawPixmap(target, picture);
    if (!m_marked)
        return;
    // right() + 1 is the first pixel past the picture, so the mark ends flush with its right edge:
    // x 78 to 99 on a picture 100 wide. Square pictures use a place further in, at x 76 and y 16
    // with m_folderMark, otherwise x 71 and y 0.
    QPoint at(target.right() + 1 - kMarkSide, 0);
    if (picture.width() == picture.height())
        at = m_folderMark ? QPoint(target.right() + 1 - 24, 16)
                          : QPoint(target.right() + 1 - 29, 0);
    painter.drawPixmap(QRect(at, QSize(kMarkSide, kMarkSide)),
                       WidgetHooks::Image(QStringLiteral("file_selected")));
}

void CLabelThumb::PaintCaption(QPainter &painter)
{
    const QRect strip(0, height() - kCaptionHeight, width(), kCaptionHeight);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(strip, 2, 2);
    QFont font = QApplication::font();
    // The lower bound matters for an application font sized in pixels, whose point size is -1;
    // setPointSize accepts only positive values.
    font.setPointSize(qMax(1, font.pointSize() - 2));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(strip, Qt::AlignCenter, m_caption);
}

void CLabelThumb::enterEvent(QEvent *event)
{
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void CLabelThumb::leaveEvent(QEvent *event)
{
    if (m_clickable)
        setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

bool CLabelThumb::IsPlainLeftClick(QMouseEvent *event) const
{
    return m_clickable && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
}

void CLabelThumb::mousePressEvent(QMouseEvent *event)
{
    // With Ctrl or Shift, or on a label that is only a picture, the row
    // takes the press as a selection.
    event->setAccepted(IsPlainLeftClick(event));
}

void CLabelThumb::mouseMoveEvent(QMouseEvent *event)
{
    // A move arrives accepted and is not handed on, clickable or not.
    if (m_clickable)
        event->accept();
}

void CLabelThumb::mouseReleaseEvent(QMouseEvent *event)
{
    // Tested again because a modifier key may have gone down since the press.
    if (!IsPlainLeftClick(event)) {
        event->ignore();
        return;
    }
    event->accept();
    emit clicked();
}
