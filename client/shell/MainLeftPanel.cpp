/*
 * Builds the column's widgets and places them by hand, without a Qt layout. BuildForm has to run
 * first, since the Init functions fill in the widgets it creates. Its geometries are starting
 * values: UpdateLayout later moves everything but the navigator, both when the window lays itself
 * out and when ShowSpace changes the text.
 */
#include "MainLeftPanel.h"

#include "WebPages.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"

#include <QDebug>
#include <QLabel>

namespace {
// The caption is decoded as UTF-8 but both icon names as Latin-1, so the names must stay within
// that set.
struct NavigatorRow
{
    const char *caption;
    const char *icon;
    const char *selectedIcon;
};

// In the order of the main window's NavigatorEntry.
constexpr NavigatorRow kNavigatorRows[] = {
    {"文件首页", "Navigator_Document", "Navigator_Document_select"},
    {"星标文件", "Star", "Star_blue"},
    {"最近浏览", "Recently", "Recently_select"},
    {"近期传输", "Navigator_Transmission", "Navigator_Transmission_select"},
    {"分享记录", "Navigator_Share", "Navigator_Share_select"},
};

QLabel *MakeLabel(QWidget *parent, const char *name, QRect geometry, const char *style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setStyleSheet(QString::fromUtf8(style));
    return label;
}
} // namespace

MainLeftPanel::MainLeftPanel(QWidget *parent)
    : QWidget(parent)
{
    BuildForm();
    InitNavigator();
    InitSpaceLabel();
    InitFileSettingButton();
}

void MainLeftPanel::BuildForm()
{
    setObjectName(QStringLiteral("left_control"));
    // A QWidget subclass does not draw the background and border of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#left_control\n{\nborder:none;\nborder-right:1px solid #f2f4f8;\n}"));
    m_navigator = new NavigatorWidget(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setGeometry(10, 12, 155, 255);
    m_spaceProgress = new CProgressBar(this);
    m_spaceProgress->setObjectName(QStringLiteral("spaceprogress"));
    m_spaceProgress->setGeometry(20, 660, 220, 16);
    m_labelSpace
        = MakeLabel(this, "labelspace", {20, 685, 131, 30}, "color:#555555;\nfont-size:9pt;");
    // Shown until the first ShowSpace replaces it.
    m_labelSpace->setText(QStringLiteral("已用36.88GB/2.19TB"));
    m_spaceAdd = MakeLabel(this, "spaceadd", {210, 685, 29, 30}, "color:#2777f8;\nfont-size:9pt;");
    m_spaceAdd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelPanel = new CFileLabelWidget(this);
    m_labelPanel->setObjectName(QStringLiteral("widgetLabel"));
    m_labelPanel->setGeometry(10, 420, 161, 231);
    m_fileSetting = new CLabelButton(this);
    m_fileSetting->setObjectName(QStringLiteral("fileSetting"));
    m_fileSetting->setGeometry(60, 740, 100, 30);
    m_fileSetting->setAlignment(Qt::AlignCenter);
}

void MainLeftPanel::InitNavigator()
{
    for (const NavigatorRow &row : kNavigatorRows) {
        auto *item = new NaviatorItem(m_navigator);
        item->setText(QString::fromUtf8(row.caption));
        item->SetIcon(QString::fromLatin1(row.icon));
        item->SetSelectedIcon(QString::fromLatin1(row.selectedIcon));
        m_navigator->AddItem(item);
    }
    m_navigator->Relayout();
}

void MainLeftPanel::InitSpaceLabel()
{
    // With a radius of 2.5, half this height, the bar's ends are fully round.
    m_spaceProgress->setFixedHeight(5);
    m_spaceProgress->SetRadius(2.5);
    m_spaceAdd->setCursor(Qt::PointingHandCursor);
    // The anchor is left open, as the service's own pages write it.
    m_spaceAdd->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:rgb(36,173,255);text-decoration:none;\">%2")
            .arg(WebPageUrl(WebPage::VipHome), QStringLiteral("扩容")));
    // Measured from the bare caption, not from the markup around it. UpdateLayout uses this width
    // to align the link with the right end of the bar.
    m_spaceAdd->setFixedWidth(GetTextWidth(QStringLiteral("扩容")) + 2);
    connect(m_spaceAdd, &QLabel::linkActivated, this, [](const QString &link) {
        qDebug() << "linkActivated" << link;
        OpenUrl(link, QString());
    });
}

void MainLeftPanel::InitFileSettingButton()
{
    m_fileSetting->SetText(QStringLiteral("文件设置"));
    m_fileSetting->SetBackgroundImages(QStringLiteral("filesetting"),
                                       QStringLiteral("filesetting_blue"),
                                       QStringLiteral("filesetting_blue"));
    m_fileSetting->SetColors(
        Qt::white, Qt::white, Qt::white, QColor(0x55, 0x55, 0x55), QColor(0x27, 0x77, 0xf8));
    m_fileSetting->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
}

// The label has a fixed size taken from its text, so a new text needs a new layout or it could be
// cut off.
void MainLeftPanel::ShowSpace(double usedRatio, const QString &text)
{
    m_spaceProgress->SetValue(usedRatio);
    m_labelSpace->setText(text);
    UpdateLayout();
}

// Works upwards from the bottom edge. With a height of 706, a line height of 16 and a button
// height of 30, y is 705 and base is 609: the space text covers 609 to 625, the 5 pixel bar starts
// at 594, and the button starts at 635, 10 below the text. The label panel runs from 200 to 525.
// The bar's margins of 15 on both sides are those of the text and the link.
void MainLeftPanel::UpdateLayout()
{
    const int y = height() - 1;
    const int w = width();
    const int lineHeight = GetAppFontHeight();
    const int buttonHeight = m_fileSetting->height();
    const int base = y - 50 - lineHeight - buttonHeight;
    m_labelPanel->setGeometry(10, 200, 155, y - 380);
    m_labelSpace->setFixedSize(GetTextWidth(m_labelSpace->text()) + 5, lineHeight);
    m_labelSpace->move(15, base);
    m_spaceProgress->move(15, base - m_spaceProgress->height() - 10);
    m_spaceProgress->setFixedWidth(w - 30);
    m_spaceAdd->setFixedHeight(lineHeight);
    m_spaceAdd->move(w - 15 - m_spaceAdd->width(), base);
    m_fileSetting->move((w - m_fileSetting->width()) / 2, y - 30 - buttonHeight - 10);
    m_labelPanel->UpdateLayout();
}
