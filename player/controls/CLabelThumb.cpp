/*
 * Draws a label's pixmap scaled down to fit, with an optional caption strip over its bottom edge.
 * SetText only stores the caption and asks for a repaint; paintEvent then takes the picture's
 * place from PictureRect. Both mouse handlers ignore their events so that Qt offers them to the
 * parent widget.
 */
#include "CLabelThumb.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace player {

CLabelThumb::CLabelThumb(QWidget *parent)
    : QLabel(parent)
{}

void CLabelThumb::SetText(const QString &caption)
{
    m_caption = caption;
    update();
}

QRect CLabelThumb::PictureRect(const QSize &picture, const QSize &label)
{
    if (picture.isEmpty() || label.isEmpty())
        return QRect();
    QSize size = picture;
    // Cross-multiplied aspect ratios, in 64 bits, tell which side limits the fit. A 200x100
    // picture in a 50x50 label gives 5000 >= 10000, false, so width decides: the size becomes
    // 50x25, placed at (0, 12). A picture that already fits keeps its size.
    const bool byHeight
        = qint64(label.width()) * picture.height() >= qint64(picture.width()) * label.height();
    // The factor 1000 makes the other bound too large to matter.
    if (byHeight && picture.height() > label.height())
        size = picture.scaled(picture.width() * 1000, label.height(), Qt::KeepAspectRatio);
    else if (!byHeight && picture.width() > label.width())
        size = picture.scaled(label.width(), picture.height() * 1000, Qt::KeepAspectRatio);
    return QRect(QPoint((label.width() - size.width()) / 2, (label.height() - size.height()) / 2),
                 size);
}

void CLabelThumb::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void CLabelThumb::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

void CLabelThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (!picture.isNull())
        painter.drawPixmap(PictureRect(picture.size(), size()), picture);
    if (m_caption.isEmpty())
        return;
    const QRectF band(0, height() - 15, width(), 15);
    QPainterPath path;
    path.addRoundedRect(band, 2, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QColor(0, 0, 0, 150));
    QFont small = font();
    // Qt rejects point sizes of zero or less, hence the floor of 1.
    small.setPointSizeF(qMax(1.0, small.pointSizeF() - 2));
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, m_caption);
}

} // namespace player
