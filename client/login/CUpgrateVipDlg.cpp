/*
 * Builds a fixed-size notice with one or two buttons that open purchase pages. CreateButtons and
 * CreateLabels decide whether the second button and the text are hidden, and LayoutTitleBar places
 * everything by those two states, so the constructor calls it last. Both buttons share the slot
 * onUpgrate, which picks the page by the sender and, for the second button, by its caption.
 */
#include "CUpgrateVipDlg.h"

#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"

#include <QApplication>
#include <QLabel>

namespace {
constexpr int kOneButtonWidth = 220;
constexpr int kTwoButtonWidth = 140;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 10;
constexpr int kHeadingTop = 190;

QString VipPage(const QString &pathAndQuery)
{
    return ServiceHosts::Url(ServiceHosts::kVip, pathAndQuery);
}
} // namespace

CUpgrateVipDlg::CUpgrateVipDlg(
    QWidget *parent, QString heading, QString text, bool showSecond, QString secondText)
    : CBaseDialog(parent)
{
    setFixedSize(500, 390);
    setWindowTitle(QStringLiteral("升级VIP"));
    SetBackgroundImage(QStringLiteral("upgrade_bg"));
    SetCloseButtonStyle(true, true);
    CreateButtons(showSecond, secondText);
    CreateLabels(heading, text);
    LayoutTitleBar();
}

void CUpgrateVipDlg::Run(
    QWidget *parent, QString heading, QString text, bool showSecond, QString secondText)
{
    // The dialog lives on the stack: exec blocks until it is closed, and its result is dropped.
    CUpgrateVipDlg dialog(parent, heading, text, showSecond, secondText);
    dialog.exec();
}

void CUpgrateVipDlg::CreateButtons(bool showSecond, const QString &secondText)
{
    m_upgradeButton = new CLabelButton(this);
    m_upgradeButton->SetText(QStringLiteral("升级VIP会员"));
    m_upgradeButton->SetColors(
        QColor(255, 98, 28), QColor(245, 80, 20), QColor(245, 80, 20), Qt::white, Qt::white);
    m_secondButton = new CLabelButton(this);
    // The caption also selects the page: the default contains "体验VIP" and so opens the trial page,
    // while a caption without it opens the space card page. Rewording it can change the target.
    m_secondButton->SetText(secondText.isEmpty() ? QStringLiteral("购买体验VIP") : secondText);
    m_secondButton->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    m_secondButton->setVisible(showSecond);
    connect(m_upgradeButton, &CLabelButton::clicked, this, &CUpgrateVipDlg::onUpgrate);
    connect(m_secondButton, &CLabelButton::clicked, this, &CUpgrateVipDlg::onUpgrate);
}

void CUpgrateVipDlg::CreateLabels(const QString &heading, const QString &text)
{
    m_headingLabel = new QLabel(heading, this);
    m_headingLabel->setAlignment(Qt::AlignCenter);
    QFont font = QApplication::font();
    font.setWeight(75);
    font.setPointSize(font.pointSize() + 2);
    m_headingLabel->setFont(font);

    m_textLabel = new QLabel(this);
    m_textLabel->setTextFormat(Qt::RichText);
    // The text is inserted as markup, which lets callers pass links; a literal "<" or "&" has to
    // arrive escaped.
    m_textLabel->setText(QStringLiteral("<p style='line-height:26px'>") + text
                         + QStringLiteral("</p>"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With external links off, the label emits linkActivated instead of opening the link itself,
    // so the click reaches OpenUrl below.
    m_textLabel->setOpenExternalLinks(false);
    m_textLabel->setVisible(!text.isEmpty());
    connect(m_textLabel, &QLabel::linkActivated, this, [](const QString &link) {
        OpenUrl(link, QString());
    });
}

void CUpgrateVipDlg::LayoutTitleBar()
{
    CBaseDialog::LayoutTitleBar();
    // The pointer is null until CreateButtons has run; before that only the base layout applies.
    if (!m_upgradeButton)
        return;
    const int w = width();
    const int h = height();
    const int buttonTop = h - kButtonHeight - 30;
    // Tests isHidden, not isVisible: the constructor calls this before the dialog is shown, when
    // isVisible is still false for every child.
    if (m_secondButton->isHidden()) {
        m_upgradeButton->setGeometry(
            (w - kOneButtonWidth) / 2, buttonTop, kOneButtonWidth, kButtonHeight);
    } else {
        // The pair is centred as one block: (500 - 140 - 10 - 140) / 2 = 105 for the second button
        // and 255 for the upgrade button. The top h - 60 equals buttonTop only while the button
        // height is 30.
        const int x0 = (w - kTwoButtonWidth - kButtonGap - kTwoButtonWidth) / 2;
        m_secondButton->setGeometry(x0, h - 60, kTwoButtonWidth, kButtonHeight);
        m_upgradeButton->setGeometry(
            x0 + kTwoButtonWidth + kButtonGap, h - 60, kTwoButtonWidth, kButtonHeight);
    }
    if (m_textLabel->isHidden()) {
        // Without a text the heading takes all the room down to the button, 330 - 190 = 140
        // pixels, and is centred in it.
        m_headingLabel->setGeometry(1, kHeadingTop, w - 2, m_upgradeButton->y() - kHeadingTop);
        return;
    }
    m_headingLabel->setGeometry(1, kHeadingTop, w - 2, GetAppFontHeight() + 15);
    const int textTop = m_headingLabel->geometry().bottom() + 15;
    m_textLabel->move(80, textTop);
    // The text gets what is left above the buttons. With a font height of 17 the heading ends at
    // 221, the text starts at 236 and is 330 - 236 - 10 = 84 high.
    m_textLabel->setFixedSize(w - 160, m_upgradeButton->y() - textTop - 10);
}

void CUpgrateVipDlg::onUpgrate()
{
    QString page;
    // sender is set only during a signal; on a direct call the page stays empty and nothing opens.
    if (sender() == m_secondButton) {
        page = m_secondButton->text().contains(QStringLiteral("体验VIP")) ? TrialVipPage()
                                                                          : SpaceCardPage();
    } else if (sender() == m_upgradeButton) {
        page = VipPage(QStringLiteral("/"));
    }
    if (!page.isEmpty())
        OpenUrl(page, QString());
}

QString CUpgrateVipDlg::TrialVipPage()
{
    return VipPage(QStringLiteral("/?ct=order&ac=buyspace&bus_type=privilege_card&card_type=104"));
}

QString CUpgrateVipDlg::SpaceCardPage()
{
    return VipPage(QStringLiteral("/order/mycoupon/?t=space"));
}
