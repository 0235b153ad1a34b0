/*
 * Draws the title strip and turns its three buttons into actions on the top-level window. The
 * buttons share one slot that tells them apart by sender. Maximising can also start from the title
 * area, and both ways meet in ToggleMaximize, which changes the window and then the button's
 * pictures to match.
 */
#include "CTopBar.h"

#include "common/widgets/StyledBackground.h"
#include "player/controls/CLabelButton.h"

#include <QPainter>

namespace music {

using player::CLabelButton;

namespace {
// Picture("guanbi", "hover") gives "wnd/guanbi_hover".
QString Picture(const QString &prefix, const char *look)
{
    return QStringLiteral("wnd/%1_%2").arg(prefix, QLatin1String(look));
}
} // namespace

CTopBar::CTopBar(QWidget *parent)
    : QWidget(parent)
    , m_close(new CLabelButton(this))
    , m_maximize(new CLabelButton(this))
    , m_minimize(new CLabelButton(this))
{
    setObjectName(QStringLiteral("CTopBar"));
    setWindowFlags(Qt::FramelessWindowHint);
    // The parent's width is read here, so parent must not be null.
    setGeometry(0, 0, parent->width(), 56);
    setStyleSheet(QStringLiteral(
        "#CTopBar\n{\nbackground-color: #f8f9fd;\nborder-bottom:1px solid #f0f0f0\n}"));
    const QString close = QStringLiteral("guanbi");
    m_close->SetScaledBackgroundImages(
        Picture(close, "normal"), Picture(close, "hover"), Picture(close, "press"));
    SetMaximizePictures(QStringLiteral("zuidahua"));
    const QString minimize = QStringLiteral("zuixiaohua");
    m_minimize->SetScaledBackgroundImages(
        Picture(minimize, "normal"), Picture(minimize, "hover"), Picture(minimize, "press"));
    for (CLabelButton *button : {m_close, m_maximize, m_minimize})
        connect(button, &CLabelButton::clicked, this, &CTopBar::OnBtnClick);
}

void CTopBar::SetMaximizePictures(const QString &prefix)
{
    m_maximize->SetScaledBackgroundImages(
        Picture(prefix, "normal"), Picture(prefix, "hover"), Picture(prefix, "press"));
}

void CTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Places the buttons from the right edge, 30 pixels apart: at width 648 close is at x 608,
    // maximise at 578 and minimise at 548.
    const int w = width();
    int i = 0;
    for (CLabelButton *button : {m_close, m_maximize, m_minimize})
        button->setGeometry(w - 40 - 30 * i++, 14, 22, 22);
}

void CTopBar::paintEvent(QPaintEvent *)
{
    // A QWidget subclass does not draw its style sheet background by itself, so it is painted
    // here.
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

void CTopBar::OnBtnClick()
{
    QWidget *window = this->window();
    if (sender() == m_close)
        window->close();
    else if (sender() == m_maximize)
        ToggleMaximize(false);
    else if (sender() == m_minimize)
        window->showMinimized();
}

void CTopBar::ToggleMaximize(bool fromTitle)
{
    QWidget *window = this->window();
    // The state is read before anything changes it, and full screen counts as maximised, so a
    // toggle from there restores the window.
    if (window->isMaximized() || window->isFullScreen()) {
        if (fromTitle)
            window->setWindowState(Qt::WindowNoState);
        window->showNormal();
        if (fromTitle) {
            const QString picture = QStringLiteral("zuidahua_sel");
            m_maximize->SetBackgroundImages(picture, picture, picture);
        } else {
            SetMaximizePictures(QStringLiteral("zuidahua"));
        }
    } else {
        window->showMaximized();
        if (fromTitle) {
            const QString picture = QStringLiteral("huanyuan_sel");
            m_maximize->SetBackgroundImages(picture, picture, picture);
        } else {
            SetMaximizePictures(QStringLiteral("chuangkouhua"));
        }
    }
}

} // namespace music
