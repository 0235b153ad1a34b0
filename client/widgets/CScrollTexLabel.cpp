/*
 * A timer advances an offset into the text and the paint draws what follows it, so the text moves
 * by whole characters. The text is held here, apart from QLabel's own.
 */
#include "CScrollTexLabel.h"

#include "TextMeasures.h"

#include <QPainter>
#include <QTimer>

namespace {
const int kTickMs = 200;
// About ten empty ticks before the text starts again.
const int kPause = 10;
} // namespace

CScrollTexLabel::CScrollTexLabel(QWidget *parent)
    : QLabel(parent)
    , m_text(QStringLiteral(
          "      警告！Vyn严禁制作、发送、播放、复制、传播、存储包括反动、暴力、色情、"
          "违法及侵权内容的文件。请严格遵守法律法规，任何危害国家安全的行为，"
          "都必须受到法律追究。"))
{
    StartScrolling();
}

void CScrollTexLabel::StartScrolling()
{
    StopScrolling();
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CScrollTexLabel::OnTick);
    }
    m_timer->start(kTickMs);
}

void CScrollTexLabel::StopScrolling()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

bool CScrollTexLabel::IsScrolling() const
{
    return m_timer && m_timer->isActive();
}

void CScrollTexLabel::OnTick()
{
    update();
    ++m_offset;
    // Past the end nothing is left to draw, which makes the pause: with 20 characters, offsets 20
    // to 30 are blank and 31 becomes 0.
    if (m_offset > m_text.size() + kPause)
        m_offset = 0;
}

void CScrollTexLabel::SetScrollText(const QString &text)
{
    StopScrolling();
    m_offset = 0;
    m_text = text;
    // Judged by the width at the time of the call, so size the label first. Text that fits stays
    // still at offset 0.
    if (GetTextWidth(text) + 5 >= width())
        StartScrolling();
    update();
}

void CScrollTexLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(174, 105, 36));
    painter.drawText(
        rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text.mid(m_offset));
}
