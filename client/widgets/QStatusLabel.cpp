/*
 * Draws a status word, a detail and a link side by side and makes the link behave like a button.
 * Mouse moves keep m_overLink, a press over the link sets m_pressed, and a release emits clicked()
 * only if both still hold. Mouse events the link has no use for are ignored, so that they go on to
 * the parent widget.
 */
#include "QStatusLabel.h"

#include "TextMeasures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

QStatusLabel::QStatusLabel()
    : QLabel(nullptr)
{
    // Without tracking, moves arrive only while a button is down, and the link would not notice
    // the pointer before a press.
    setMouseTracking(true);
}

void QStatusLabel::SetStatus(const QString &status, const QString &detail, bool error)
{
    m_status = status;
    m_detail = detail;
    m_error = error;
    // Each status replaces the tooltip, so a text of the caller's own must be set after SetStatus.
    // A detail of blanks alone gives no tooltip.
    m_toolTipText = detail.trimmed().isEmpty() ? QString() : detail;
    update();
}

void QStatusLabel::SetLink(bool show, const QString &text)
{
    m_linkShown = show;
    m_linkText = text.isEmpty() ? QStringLiteral("查看详情") : text;
    update();
}

void QStatusLabel::SetToolTipText(const QString &text)
{
    m_toolTipText = text;
}

void QStatusLabel::SetShowToolTip(bool show)
{
    m_showToolTip = show;
}

void QStatusLabel::SetData(const QVariant &data)
{
    m_data = data;
}

QRect QStatusLabel::LinkArea() const
{
    // The same fifth in which paintEvent draws the link: at a width of 200, x runs from 160 for 40
    // pixels. Change both together.
    return QRect(width() * 4 / 5, 0, width() / 5, height());
}

void QStatusLabel::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    if (!m_toolTipText.isEmpty() && m_showToolTip)
        QToolTip::showText(
            mapToGlobal(QPoint(int(width() * 0.3), height() - 1)), m_toolTipText, this);
    else
        QToolTip::hideText();
}

void QStatusLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    QToolTip::hideText();
    setCursor(Qt::ArrowCursor);
    m_overLink = false;
}

void QStatusLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_linkShown) {
        event->ignore();
        return;
    }
    if (LinkArea().contains(event->pos())) {
        if (!m_overLink) {
            m_overLink = true;
            setCursor(Qt::PointingHandCursor);
            update();
        }
        return;
    }
    if (m_overLink) {
        m_overLink = false;
        setCursor(Qt::ArrowCursor);
    }
    // Off the link, a move is kept only during a press that began on it.
    event->setAccepted(m_pressed);
}

void QStatusLabel::mousePressEvent(QMouseEvent *event)
{
    if (m_linkShown && event->button() == Qt::LeftButton && m_overLink)
        m_pressed = true;
    else
        event->ignore();
}

void QStatusLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_linkShown || event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    if (m_overLink)
        emit clicked();
}

void QStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    // Without a status word the detail gets the whole row. Otherwise a width of 200 splits into 60
    // for the status, 100 for the detail and 40 for the link.
    const QRect detailArea
        = m_status.isEmpty() ? QRect(0, 0, w, h) : QRect(w * 3 / 10, 0, w * 5 / 10, h);
    painter.setPen(QColor(0x00, 0xB2, 0xCC));
    painter.drawText(QRect(0, 0, w * 3 / 10, h), Qt::AlignLeft | Qt::AlignVCenter, m_status);
    const QString detail = ElideText(m_detail, Qt::ElideMiddle, detailArea.width() - 5);
    painter.setPen(m_error ? QColor(0xFF, 0x00, 0x00) : QColor(0x55, 0x55, 0x55));
    painter.drawText(detailArea, Qt::AlignLeft | Qt::AlignVCenter, detail);
    if (m_linkShown) {
        painter.setPen(QColor(0x27, 0x77, 0xF8));
        painter.drawText(QRect(w * 8 / 10, 0, w / 5, h), Qt::AlignCenter, m_linkText);
    }
}
