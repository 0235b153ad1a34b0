/*
 * Draws the filled fraction over a grey track, with the stored value and radius turned into pixels
 * only while painting, so a resize needs no bookkeeping.
 */
#include "CProgressBar.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

CProgressBar::CProgressBar(QWidget *parent)
    : QLabel(parent)
{}

void CProgressBar::SetValue(double value)
{
    m_value = value;
    update();
}

void CProgressBar::SetRadius(double radius)
{
    // Requests no repaint, so set it before the value or before the bar is shown.
    m_radius = radius;
}

void CProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(track, QColor(222, 225, 230));
    // A fill narrower than two radii gets tighter corners than the track; the clip keeps it inside
    // the track's ends.
    painter.setClipPath(track);

    // Cut to whole pixels: 0.333 of 200 gives 66.
    const QRectF bar(0, 0, int(width() * m_value), height());
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(39, 119, 248));
    gradient.setColorAt(0.5, QColor(39, 148, 248));
    gradient.setColorAt(1, QColor(39, 176, 248));
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, m_radius, m_radius);
    painter.setClipping(false);

    if (text().isEmpty())
        return;
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 here and keeps its size.
    if (font.pointSize() > 1)
        font.setPointSize(font.pointSize() - 1);
    painter.setFont(font);
    painter.setPen(QColor(110, 110, 110));
    painter.setBrush(Qt::NoBrush);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
