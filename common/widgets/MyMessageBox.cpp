/*
 * Builds all the parts of a message dialog once and then places them by hand, without Qt layouts.
 * Setters that change a text or show an optional part finish with LayoutTitleBar, which sizes the
 * dialog to its message and places the buttons first and the content above them. The hidden flags
 * of the tip and tick box decide how much room the content takes, and that of the link decides
 * whether onConfirm insists on the tick.
 */
#include "MyMessageBox.h"

#include "CLabelButton.h"
#include "CheckButton.h"
#include "WidgetHooks.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QTextDocumentFragment>

namespace {
const int kIconSide = 30;
const int kTitleBottom = 34;
const int kButtonHeight = 26;
const int kTickHeight = 20;
// Keeps a long message inside the dialog instead of running past its edge.
const int kSideMargin = 20;

int TextWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// Plain text shows any markup in a message literally. The label starts hidden, and the layout
// gives a hidden tip no room.
QLabel *MakeLabel(QWidget *parent, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    label->hide();
    return label;
}
} // namespace

MyMessageBox::MyMessageBox(QWidget *parent, const QString &title, const QString &text)
    : CBaseDialog(parent)
{
    // The resize in LayoutTitleBar is held between these widths, and the height stays at 200, so a
    // longer message wraps instead of making the dialog taller.
    setMinimumWidth(330);
    setMaximumWidth(500);
    setFixedHeight(200);
    SetTitle(title);
    // LayoutTitleBar uses the buttons and labels through their pointers, so both Create calls must
    // come before it.
    CreateButtons();
    CreateLabels(text);
    LayoutTitleBar();
    connect(m_cancel, &CLabelButton::clicked, this, &MyMessageBox::onCancel);
    connect(m_confirm, &CLabelButton::clicked, this, &MyMessageBox::onConfirm);
    connect(m_link, &QLabel::linkActivated, this, [](const QString &link) {
        qDebug() << "linkActivated" << link;
        WidgetHooks::OpenUrl(link, QString());
    });
}

void MyMessageBox::CreateButtons()
{
    m_confirm = new CLabelButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->SetText(QStringLiteral("确定"));
    m_confirm->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    m_cancel = new CLabelButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->SetText(QStringLiteral("取消"));
    m_cancel->SetColors(Qt::white,
                        QColor(0x00, 0x73, 0xff),
                        QColor(0x00, 0x73, 0xff),
                        QColor(0x55, 0x55, 0x55),
                        Qt::white);
    m_cancel->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
}

void MyMessageBox::CreateLabels(const QString &text)
{
    m_tick = new CheckButton(this);
    m_tick->setObjectName(QStringLiteral("tickBox"));
    m_tick->setStyleSheet(QStringLiteral("color:#999999;"));
    m_tick->setText(QStringLiteral("阅读并同意"));
    m_tick->setFixedHeight(kTickHeight);
    // The tick box and link stay hidden until SetCheckText or SetAgreement asks for them.
    m_tick->hide();
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("linkLabel"));
    m_link->setTextFormat(Qt::RichText);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->hide();
    m_error = MakeLabel(this, QStringLiteral("color:red;"));
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_tip = MakeLabel(this, QStringLiteral("color:#999999;"));
    m_tip->setObjectName(QStringLiteral("tipLabel"));
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSide, kIconSide);
    m_icon->setScaledContents(true);
    m_icon->setPixmap(WidgetHooks::Image(QStringLiteral("WarningY")));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("textLabel"));
    m_text->setTextFormat(Qt::PlainText);
    // The message is one point larger than the application font, so its width is measured with the
    // label's own font rather than the application's.
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 1);
    m_text->setFont(font);
    m_text->setText(text);
}

// The button width follows the longer caption, so new captions need a new layout.
void MyMessageBox::SetButtonText(const QString &confirm, const QString &cancel)
{
    m_confirm->SetText(confirm);
    m_cancel->SetText(cancel);
    LayoutTitleBar();
}

void MyMessageBox::SetConfirmText(const QString &confirm)
{
    m_confirm->SetText(confirm);
    LayoutTitleBar();
}

// No new layout is needed: the confirm button hangs from the right edge and does not depend on the
// cancel button's position.
void MyMessageBox::HideCancelButton()
{
    m_cancel->hide();
}

void MyMessageBox::SetTipText(const QString &text)
{
    m_tip->setText(text);
    m_tip->setHidden(text.isEmpty());
    LayoutTitleBar();
}

// Makes the tick box a free option: with the link hidden, onConfirm accepts whether or not it is
// ticked. An empty text removes the box.
void MyMessageBox::SetCheckText(const QString &text)
{
    m_tick->setText(text);
    m_tick->setHidden(text.isEmpty());
    m_link->hide();
    LayoutTitleBar();
}

// Turns the tick box into a consent that starts ticked and that onConfirm requires. If either the
// title or the address is empty, both the box and the link are hidden and no consent is asked.
void MyMessageBox::SetAgreement(const QString &title, const QString &url)
{
    if (title.isEmpty() || url.isEmpty()) {
        m_tick->hide();
        m_link->hide();
    } else {
        m_tick->show();
        m_link->show();
        // Escaping keeps quotes and angle brackets from breaking the markup. The two-argument
        // arg() fills both places in one pass, so a "%20" inside the address is not taken for a
        // placeholder.
        m_link->setText(QStringLiteral("<a href=\"%1\" style=\"color:rgb(36,173,255);"
                                       "text-decoration:none;\">%2")
                            .arg(url.toHtmlEscaped(), title.toHtmlEscaped()));
        m_tick->SetChecked(true);
    }
    LayoutTitleBar();
}

bool MyMessageBox::IsChecked() const
{
    return m_tick->IsChecked();
}

void MyMessageBox::OnReturnPressed()
{
    onConfirm();
}

void MyMessageBox::onConfirm()
{
    // A hidden link means there is no agreement to consent to. Otherwise an unticked box keeps the
    // dialog open and shows the error.
    if (m_link->isHidden() || m_tick->IsChecked()) {
        accept();
        return;
    }
    // The message joins "请", the tick box's caption and the agreement's title. The label's
    // position comes from the last layout, so only its size is adapted here.
    m_error->setText(QStringLiteral("请") + m_tick->text() + AgreementTitle());
    m_error->adjustSize();
    m_error->show();
}

void MyMessageBox::onCancel()
{
    // Set before reject(), so that code reacting to the rejection already finds ClosedByCancel()
    // true.
    m_closedByCancel = true;
    reject();
}

// The link label holds HTML, so the markup is stripped to get the title as the user sees it, both
// for the error text and for measuring its width.
QString MyMessageBox::AgreementTitle() const
{
    return QTextDocumentFragment::fromHtml(m_link->text()).toPlainText();
}

// Spacing is halved when both the tip and the tick box are shown, as the dialog's height does not
// grow to hold them.
int MyMessageBox::Gap() const
{
    return !m_tip->isHidden() && !m_tick->isHidden() ? 5 : 10;
}

void MyMessageBox::LayoutTitleBar()
{
    const int gap = Gap();
    int textWidth = TextWidth(m_text->font(), m_text->text()) + 5;
    // A 200-pixel message gives textWidth 205 and, with a gap of 10, a width of 30 + 205 + 10 +
    // 100 = 345. The resize comes before the placing steps because they read width().
    resize(kIconSide + textWidth + gap + 100, height());
    MoveToScreenCenter();
    CBaseDialog::LayoutTitleBar();
    // Matters once the dialog has reached its maximum width: at 500 with a gap of 10 the message
    // gets at most 500 - 40 - 30 - 10 = 420 pixels.
    textWidth = qMin(textWidth, width() - 2 * kSideMargin - kIconSide - gap);
    PlaceButtons(gap);
    PlaceContent(gap, kIconSide + textWidth + gap, textWidth);
}

void MyMessageBox::PlaceButtons(int gap)
{
    const QFont font = QApplication::font();
    // Both buttons take the width of the wider caption plus 20, but at least 60. The cancel
    // caption counts even while that button is hidden.
    const int buttonWidth = qMax(
        60, qMax(TextWidth(font, m_confirm->text()) + 20, TextWidth(font, m_cancel->text()) + 20));
    const int top = height() - 42;
    m_confirm->setGeometry(width() - 16 - buttonWidth, top, buttonWidth, kButtonHeight);
    m_cancel->setGeometry(m_confirm->x() - gap - buttonWidth, top, buttonWidth, kButtonHeight);
}

// Sizes the tip and returns its height, or 0 when it is hidden, which PlaceContent takes as "no
// tip row". A tip wider than the dialog less 80 pixels wraps; the 10000 is only a height that
// wrapped text will not reach.
int MyMessageBox::FixTipSize()
{
    if (m_tip->isHidden())
        return 0;
    const QFontMetrics metrics(m_tip->font());
    const int room = width() - 80;
    const int oneLine = metrics.horizontalAdvance(m_tip->text()) + 5;
    if (oneLine <= room) {
        m_tip->setFixedSize(oneLine, metrics.height() + 2);
    } else {
        const QRect wrapped = metrics.boundingRect(
            QRect(0, 0, room, 10000), Qt::AlignLeft | Qt::TextWordWrap, m_tip->text());
        m_tip->setFixedSize(room, wrapped.height() + 2);
    }
    return m_tip->height();
}

void MyMessageBox::PlaceContent(int gap, int contentWidth, int textWidth)
{
    const int tipHeight = FixTipSize();
    const int below
        = (tipHeight ? gap + tipHeight : 0) + (m_tick->isHidden() ? 0 : gap + kTickHeight);
    // The icon and message are centred across the dialog as one block.
    const int iconX = (width() - contentWidth) / 2;
    // Centres the icon and the rows below it between the title and the buttons, which is why
    // PlaceButtons must run first. With the confirm button at y = 158 and nothing below, iconY is
    // (158 - 34 - 30) / 2 + 34 = 81; a tick row of 10 + 20 moves it up to 66.
    const int iconY = (m_confirm->y() - below - kTitleBottom - kIconSide) / 2 + kTitleBottom;
    m_icon->move(iconX, iconY);
    // A message too long for one line wraps, centred on the icon.
    const bool wraps = TextWidth(m_text->font(), m_text->text()) + 5 > textWidth;
    // Wrapping has to be set before heightForWidth, which would otherwise measure the text
    // unwrapped.
    m_text->setWordWrap(wraps);
    const int textHeight = wraps ? m_text->heightForWidth(textWidth) : kIconSide;
    // A wrapped text 50 pixels high starts 10 above the icon and ends 10 below it; a shorter one
    // gets the icon's full height.
    m_text->setGeometry(iconX + kIconSide + gap,
                        iconY + (kIconSide - qMax(textHeight, kIconSide)) / 2,
                        textWidth,
                        qMax(textHeight, kIconSide));
    int top = iconY + kIconSide + gap;
    if (tipHeight) {
        m_tip->move((width() - m_tip->width()) / 2, top);
        top += tipHeight + gap;
    }
    PlaceTickLine(top, m_text->x());
}

void MyMessageBox::PlaceTickLine(int top, int textLeft)
{
    // The width must be fitted first, since the centring and the link's position below depend on
    // it.
    m_tick->AdjustWidth();
    if (m_link->text().isEmpty()) {
        m_tick->move(textLeft, top);
    } else {
        const int linkWidth = TextWidth(m_link->font(), AgreementTitle()) + 2;
        // The box and the agreement link are centred as a pair; without a link the box lines up
        // with the left edge of the message.
        const int left = (width() - m_tick->width() - linkWidth) / 2;
        m_tick->move(left, top);
        m_link->setGeometry(left + m_tick->width(), top, linkWidth, kTickHeight);
    }
    m_error->move(m_tick->x() + 5, m_tick->y() + m_tick->height() + 3);
}
