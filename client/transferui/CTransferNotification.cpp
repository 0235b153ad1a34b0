/*
 * Shows one message in a small frameless window near the bottom-right corner and hides it again
 * after a delay. The constructor builds the labels and takes a first position; each ShowMessage
 * then lays out link and text, starts the delay anew and moves the window only if the tray icon
 * would lie under the corner. Otherwise a place the user dragged it to is kept for later messages.
 * Clicking the link emits check(-1) and ends the notice early.
 */
#include "CTransferNotification.h"

#include "client/core/DataCenter.h"
#include "client/widgets/ImageButton.h"
#include "client/widgets/TextMeasures.h"
#include "common/DelayTimer.h"
#include "common/widgets/StyledBackground.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const char *const kShowLink = "<font color=\"#2777F8\"><u>显示</u></font>";
} // namespace

CTransferNotification::CTransferNotification(QWidget *parent)
    : QWidget(parent)
    , m_hideTimer(new DelayTimer(this))
{
    // The tool tip type makes this a window of its own even though it has a parent.
    setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip);
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("notify"));
    setStyleSheet(QStringLiteral("#notify{background:#ffffff; border:1px solid #555555}"));
    m_logo = new QLabel(this);
    m_logo->setGeometry(10, 10, 48, 48);
    m_logo->setScaledContents(true);
    // The pointer stays null when there is no such picture, and the logo area is then left empty.
    QPixmap *logo = nullptr;
    DataCenter::GetInstance()->GetPixmap(QStringLiteral("Vynlogo"), &logo, false);
    if (logo)
        m_logo->setPixmap(*logo);
    m_link = new ImageButton(this);
    m_link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_link->setTextFormat(Qt::RichText);
    m_link->setCursor(Qt::PointingHandCursor);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setStyleSheet(QStringLiteral("color:#555555"));
    // Needs the logo, the link and the message label to exist, since it measures the first and
    // places the other two.
    SetLinkText(QString::fromUtf8(kShowLink));
    connect(m_link, &ImageButton::clicked, this, &CTransferNotification::OnBtnClick);
    connect(m_hideTimer, &DelayTimer::timeout, this, &QWidget::hide);
    QScreen *screen = QGuiApplication::primaryScreen();
    PlaceOnScreen(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    hide();
}

bool CTransferNotification::IsHidePending() const
{
    return m_hideTimer->IsActive();
}

// Places the link from the right and gives the message what is left. For a text 30 wide, the link
// starts at 328 - 30 - 15 = 283; the logo ends at 58, so the message starts at 68 and is 283 - 10
// - 68 = 205 wide.
void CTransferNotification::SetLinkText(const QString &html)
{
    m_link->setText(html);
    const int textWidth = GetHtmlTextWidth(html);
    m_link->setGeometry(kWidth - textWidth - 15, 1, textWidth + 2, kHeight - 2);
    const int left = m_logo->geometry().right() + 1 + 10;
    m_message->setGeometry(left, 1, m_link->x() - 10 - left, kHeight - 2);
}

// For an area of 1920x1040 at the origin the corner is (1591, 971). An icon whose top is 1000 and
// which the notice would cover moves it up to y = 1000 - 68 - 1 = 931. Without room above, it goes
// left of the icon at the corner's height.
QPoint CTransferNotification::Placement(const QRect &available, const QRect &icon)
{
    const QPoint corner(available.x() + available.width() - kWidth - 1,
                        available.y() + available.height() - kHeight - 1);
    if (!icon.isValid() || !QRect(corner, QSize(kWidth, kHeight)).intersects(icon))
        return corner;
    const int above = icon.top() - kHeight - 1;
    if (above >= available.top())
        return QPoint(corner.x(), above);
    return QPoint(icon.left() - kWidth - 1, corner.y());
}

// The area is remembered because ShowMessage computes from it again; the tray icon is not
// considered here.
void CTransferNotification::PlaceOnScreen(const QRect &available)
{
    m_available = available;
    move(Placement(available, QRect()));
}

void CTransferNotification::ShowMessage(const QString &text)
{
    SetLinkText(QString::fromUtf8(kShowLink));
    m_message->setText(text);
    m_hideTimer->Start(kHideMs);
    // Calling an empty std::function would throw, so a missing callback yields an invalid
    // rectangle, which skips the move.
    const QRect icon = m_trayIcon ? m_trayIcon() : QRect();
    // Elsewhere the notice stays where it was put, or dragged.
    if (icon.isValid() && Placement(m_available, icon) != Placement(m_available, QRect()))
        move(Placement(m_available, icon));
    show();
}

void CTransferNotification::OnBtnClick()
{
    emit check(-1);
    // Without this the delay would stay pending for a notice that is already hidden.
    m_hideTimer->Stop();
    hide();
}

// Remembers where the window and the pointer were. The move handler adds the pointer's offset to
// that start, in global coordinates because local ones shift along with the window.
void CTransferNotification::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isMaximized() || isFullScreen())
        return;
    m_windowPos = pos();
    m_pressPos = event->globalPos();
    m_dragging = true;
}

void CTransferNotification::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_windowPos + event->globalPos() - m_pressPos);
}

void CTransferNotification::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void CTransferNotification::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // A QWidget subclass does not draw its style sheet's background and border by itself.
    PaintStyledBackground(this, painter);
}
