#include "CLabelThumb.h"

#include <QApplication>
#include <QPainter>

namespace music {

CLabelThumb::CLabelThumb(QWidget *parent)
    : QLabel(parent)
{}

void CLabelThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_text.isEmpty()) {
        if (!m_picture.isNull())
            painter.drawPixmap(QRect(0, 0, 16, 16), m_picture);
        return;
    }
    // The application font, a point smaller at a time until the number fits.
    QFont font = QApplication::font();
    int size = font.pointSize();
    font.setPointSize(size);
    while (size > 1 && QFontMetrics(font).horizontalAdvance(m_text) > width())
        font.setPointSize(--size);
    painter.setFont(font);
    painter.setPen(QColor(85, 85, 85));
    painter.drawText(QRect(0, height() - 12, width(), 12), Qt::AlignCenter, m_text);
}

} // namespace music
