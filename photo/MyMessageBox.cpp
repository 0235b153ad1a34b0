/*
 * Builds the confirm box and places its parts by hand, sized to the message. LayoutTitleBar does
 * all the placing: the constructor runs it once the texts and fonts are set, and SetDetailText
 * runs it again because the detail line shifts the rest. Buttons and keys end in the same two
 * slots, onconfirm and onrejected.
 */
#include "MyMessageBox.h"

#include "CLabelButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace photo {

namespace {
// The bottom of the base's title label.
constexpr int kTitleBottom = 35;
} // namespace

MyMessageBox::MyMessageBox(const QString &title, const QString &text)
    : m_confirm(new CLabelButton(this))
    , m_cancel(new CLabelButton(this))
    , m_detail(new QLabel(this))
    , m_icon(new CLabelButton(this))
    , m_text(new QLabel(text, this))
{
    // These limits clamp the resize() in LayoutTitleBar, which asks for whatever width the message
    // needs.
    setMinimumWidth(330);
    setMaximumWidth(500);
    setFixedHeight(200);
    SetTitle(title);
    m_confirm->SetText(QStringLiteral("确定"));
    m_confirm->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    m_cancel->SetText(QStringLiteral("取消"));
    m_cancel->SetBorderColors(QColor("#cecece"), QColor("#0073ff"), Qt::white);
    m_cancel->SetColors(
        Qt::white, QColor("#0073ff"), QColor("#0073ff"), QColor("#555555"), Qt::white);
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->hide();
    m_icon->SetImages(QStringLiteral("WarningY"),
                      QStringLiteral("WarningY"),
                      QStringLiteral("WarningY"),
                      QString());
    m_icon->setFixedSize(30, 30);
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 1);
    m_text->setFont(font);
    // Must follow the font change, since the layout measures the message in that font.
    LayoutTitleBar();
    connect(m_cancel, &CLabelButton::clicked, this, &MyMessageBox::onrejected);
    connect(m_confirm, &CLabelButton::clicked, this, &MyMessageBox::onconfirm);
}

void MyMessageBox::onconfirm()
{
    Accept();
}

// Handled keys are accepted here; for other keys the base class decides, hence the early return.
void MyMessageBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onconfirm();
        break;
    case Qt::Key_Escape:
        onrejected();
        break;
    default:
        CBaseDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MyMessageBox::SetDetailText(const QString &text)
{
    m_detail->setText(text);
    // Set before the layout, which reads the label's hidden state to choose gaps and positions.
    m_detail->setVisible(!text.isEmpty());
    LayoutTitleBar();
}

void MyMessageBox::LayoutTitleBar()
{
    // isHidden() is used because isVisible() stays false for a child until the box itself is
    // shown, and the layout already runs before that.
    const bool detail = !m_detail->isHidden();
    const int gap = detail ? 5 : 10;
    const int textWidth = QFontMetrics(m_text->font()).horizontalAdvance(m_text->text()) + 5;
    const int content = m_icon->width() + gap + textWidth;
    resize(content + 100, height());
    MoveToScreenCenter();
    CBaseWnd::LayoutTitleBar();
    // Read back after resize(), as the limits may have changed it: a message 100 pixels wide gives
    // content 30 + 10 + 105 = 145 and asks for 245, but the box becomes 330.
    const int w = width();
    const int h = height();
    m_confirm->setGeometry(w - 76, h - 42, 60, 26);
    m_cancel->setGeometry(m_confirm->x() - 60 - gap, m_confirm->y(), 60, 26);
    // Has to come before the detail height is used below.
    if (detail)
        FitDetail(w - 80);
    const int left = (w - content) / 2;
    const int extra = detail ? m_detail->height() + gap : 0;
    // Centres the icon, plus any detail line, between the title and the buttons. At height 200 the
    // buttons start at 158, so without detail the icon sits at 35 + (158 - 35 - 30) / 2 = 81; a
    // detail 20 high with its gap of 5 moves it up to 69.
    const int iconY
        = kTitleBottom + ((m_confirm->y() - extra) - kTitleBottom - m_icon->height()) / 2;
    m_icon->move(left, iconY);
    m_text->setGeometry(left + m_icon->width() + gap, iconY, textWidth, m_icon->height());
    m_detail->move((w - m_detail->width()) / 2, iconY + m_icon->height() + gap);
}

// Keeps the detail on one line if it fits into maxWidth; otherwise fixes the width there and takes
// the height of the wrapped text.
void MyMessageBox::FitDetail(int maxWidth)
{
    const QFontMetrics metrics(m_detail->font());
    int width = metrics.horizontalAdvance(m_detail->text()) + 5;
    int height = metrics.height();
    if (width > maxWidth) {
        width = maxWidth;
        height = metrics
                     .boundingRect(QRect(0, 0, maxWidth, 1000),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                   m_detail->text())
                     .height();
    }
    m_detail->setFixedSize(width, height + 2);
}

} // namespace photo
