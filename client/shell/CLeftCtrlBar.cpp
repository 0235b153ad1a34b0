/*
 * Builds a column of captioned icon buttons and routes their clicks. One slot serves the whole
 * column and tells the buttons apart by pointer: some open a web page, while settings and
 * transfers emit a signal and leave the change of page to the receiver. The highlight does not
 * follow a click; it changes when SetTransfersCurrent is called. The widget is transparent to its
 * style sheet and paints its own fill and right-hand edge.
 */
#include "CLeftCtrlBar.h"

#include "WebPages.h"
#include "common/widgets/CLabelButton.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Both the bar's fill and the resting face of a button, so a button that is not current blends
// into the bar.
const QColor kBar(242, 244, 248);
const QColor kEdge(237, 237, 237);
const QColor kCaption(85, 85, 85);
const QColor kHoverCaption(39, 119, 248);
} // namespace

CLeftCtrlBar::CLeftCtrlBar(QWidget *parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:transparent;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(25);
    layout->addSpacing(10);
    // This button has the blue image in every state, so only the face colour set by
    // SetTransfersCurrent shows whether it is current.
    layout->addWidget(m_labelFile = AddButton("labelFile",
                                              QStringLiteral("文件"),
                                              QStringLiteral("file_blue_side"),
                                              QStringLiteral("file_blue_side")));
    layout->addWidget(m_labelDevice = AddButton("labelDevice",
                                                QStringLiteral("设备"),
                                                QStringLiteral("device_grey_side"),
                                                QStringLiteral("device_blue_side")));
    layout->addWidget(m_labelSecret = AddButton("labelSecret",
                                                QStringLiteral("密档"),
                                                QStringLiteral("midang_grey_side"),
                                                QStringLiteral("midang_blue_side")));
    layout->addWidget(m_labelRecord = AddButton("labelRecord",
                                                QStringLiteral("记录"),
                                                QStringLiteral("jilv_grey_side"),
                                                QStringLiteral("jilv_blue_side")));
    // Takes the spare height, which keeps the next two buttons at the bottom.
    layout->addStretch(1);
    layout->addWidget(m_labelTransfer = AddButton("labelTransfer",
                                                  QStringLiteral("传输"),
                                                  QStringLiteral("Navigator_Transmission"),
                                                  QStringLiteral("Navigator_Transmission_select")));
    layout->addWidget(m_labelSetting = AddButton("labelSetting",
                                                 QStringLiteral("设置"),
                                                 QStringLiteral("set_grey_side"),
                                                 QStringLiteral("set_blue_side")));
    // A box layout puts no spacing beside a spacer: it is 40 itself.
    layout->addSpacing(40);
    // Must follow the creation of the file and transfer buttons, whose pointers it uses.
    SetTransfersCurrent(false);
}

// Repaints just two buttons; the others keep the resting colours that AddButton gave them.
void CLeftCtrlBar::SetTransfersCurrent(bool current)
{
    // The current section has a white face in every state.
    const auto face = [](CLabelButton *button, bool isCurrent) {
        button->SetColors(
            isCurrent ? QColor(Qt::white) : kBar, Qt::white, Qt::white, kCaption, kHoverCaption);
    };
    face(m_labelFile, !current);
    face(m_labelTransfer, current);
}

// Creates a button owned by the bar but not yet in the layout; the caller adds it, and that order
// of calls sets the order in the column.
CLabelButton *CLeftCtrlBar::AddButton(const char *name,
                                      const QString &caption,
                                      const QString &image,
                                      const QString &hoverImage)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(60);
    button->SetText(caption);
    button->SetVerticalStyle(image, hoverImage, hoverImage);
    button->SetIconSize(20);
    button->SetColors(kBar, Qt::white, Qt::white, kCaption, kHoverCaption);
    button->SetBorderColors(kBar, kBar);
    connect(button, &CLabelButton::clicked, this, &CLeftCtrlBar::OnBtnClick);
    return button;
}

void CLeftCtrlBar::OnBtnClick()
{
    // Null when the slot is called directly instead of through a button's signal.
    auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    if (button == m_labelDevice)
        OpenWebPage(WebPage::Album);
    else if (button == m_labelSecret)
        OpenWebPage(WebPage::Credentials);
    else if (button == m_labelRecord)
        OpenWebPage(WebPage::Notes);
    else if (button == m_labelSetting)
        emit settingclicked();
    else if (button == m_labelTransfer)
        emit transferclicked();
    // Also reached for the file button, which matches no branch above.
    button->ResetState();
}

void CLeftCtrlBar::UpdateLayout()
{
    // At a width of 60 the layout covers x 0 to 57, while paintEvent draws the line at x 59.
    layout()->setGeometry(QRect(0, 0, width() - 2, height()));
}

void CLeftCtrlBar::SetTransferCount(int count)
{
    m_labelTransfer->SetBadgeCount(count);
}

void CLeftCtrlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill comes first, or it would cover the edge line.
    painter.fillRect(rect(), kBar);
    painter.setPen(kEdge);
    painter.drawLine(rect().topRight(), rect().bottomRight());
}
