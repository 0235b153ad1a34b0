/*
 * Builds a fixed panel of captioned tool buttons that open web pages. A static table of sections
 * feeds the creation step, which makes the buttons and files each one's address under its pointer.
 * The layout step then places them by section and column index, so it must run second. All clicks
 * end in one slot, which finds the address by the button that sent the signal and closes the
 * parent widget.
 */
#include "MoreToolWnd.h"

#include "client/widgets/DesktopLinks.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"

#include <QFrame>

namespace {
struct Tool
{
    // Read as UTF-8, while picture and path are read as Latin-1 and must stay plain ASCII.
    const char *text;
    const char *picture;
    const char *host;
    const char *path;
};

// The place in the list decides the position on the panel. The coordinate tables below have room
// for five sections of five tools; more would read past their ends.
struct Section
{
    const char *caption;
    QList<Tool> tools;
};

// Our own tools and the service's pages they open.
const QList<Section> &Sections()
{
    using namespace ServiceHosts;
    // Built at the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<Section> sections = {
        {"云端存储",
         {{"网盘", "tool_files", kWeb, "/?mode=wangpan"},
          {"相册", "tool_album", kAlbum, "/"},
          {"视频", "tool_video", kVideo, "/"},
          {"音乐", "tool_music", kWeb, "/?ct=music"},
          {"文档", "tool_docs", kWeb, "/?mode=doc"}}},
        {"生活记录",
         {{"记事本", "tool_note", kWeb, "/?mode=note"},
          {"日历", "tool_calendar", kLife, "/calendar"},
          {"联系人", "tool_contacts", kWeb, "/?mode=contact"},
          {"收藏夹", "tool_favorite", kWeb, "/?mode=favorite"},
          {"密档", "tool_secret", kVault, "/#/"}}},
        {"文件收取",
         {{"离线下载", "tool_offline", kOfflineTask, "/"},
          {"文件收集", "tool_receive", kWeb, "/?mode=receive"}}},
        {"分享",
         {{"分享记录", "tool_share", kWeb, "/?mode=share"},
          {"共享相册", "tool_sharedalbum", kAlbum, "/?mode=shared"}}},
        {"客户端与帮助",
         {{"电脑版", "tool_client", kWeb, "/download/"},
          {"手机版", "tool_mobile", kWeb, "/download/mobile"},
          {"帮助中心", "tool_help", kWeb, "/help/"},
          {"意见反馈", "tool_feedback", kFeedback, "/feedback/main?frame=client"},
          {"会员中心", "tool_vip", kVip, "/"}}},
    };
    return sections;
}

constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 66;
// Steps of 70 leave 10 pixels between buttons 60 wide. The last one ends at 292 + 60 = 352, inside
// the panel's 375.
constexpr int kColumns[] = {12, 82, 152, 222, 292};
// Caption and button row of each section.
constexpr int kCaptionY[] = {48, 148, 258, 372, 486};
// The last row ends at 516 + 66 = 582, within the height of 600.
constexpr int kRowY[] = {68, 178, 288, 402, 516};
} // namespace

MoreToolWnd::MoreToolWnd(QWidget *parent, QWidget *)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MoreToolWnd"));
    // The size must be set before LayoutButtons, which derives positions from width().
    resize(375, 600);
    InitButtons();
    LayoutButtons();
}

// Serves the header, its link and the section captions. The size from adjustSize is provisional,
// as each caller sets a fixed one.
CLabelButton *MoreToolWnd::AddCaption(const QString &text, const QColor &textColor)
{
    auto *caption = new CLabelButton(this);
    caption->SetText(text);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->SetColors(Qt::white, Qt::white, Qt::white, textColor, textColor);
    caption->adjustSize();
    return caption;
}

void MoreToolWnd::InitButtons()
{
    m_header = AddCaption(QStringLiteral("Vyn工具箱"), QColor(0x55, 0x55, 0x55));
    m_header->SetBackgroundImages(QStringLiteral("tool_header"),
                                  QStringLiteral("tool_header"),
                                  QStringLiteral("tool_header"),
                                  QStringLiteral("tool_header"));
    m_header->SetColors(
        Qt::white, Qt::white, Qt::white, QColor(0x55, 0x55, 0x55), QColor(0x55, 0x55, 0x55));
    m_header->SetIconSize(18);
    m_header->setFixedSize(140, 22);
    // Disabled, as the section captions are, so that it takes no clicks; of the captions only the
    // link beside it has a page.
    m_header->setEnabled(false);
    m_headerLink = AddCaption(QStringLiteral("全部"), QColor(0xFF, 0x8C, 0x00));
    m_headerLink->setFixedSize(48, 22);
    m_pages.insert(m_headerLink, ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/tools/")));
    connect(m_headerLink, &CLabelButton::clicked, this, &MoreToolWnd::OnBtnClick);
    for (const Section &section : Sections()) {
        CLabelButton *caption
            = AddCaption(QString::fromUtf8(section.caption), QColor(0xA3, 0xA8, 0xAD));
        caption->setFixedSize(200, 20);
        caption->setEnabled(false);
        m_captions.append(caption);
        QList<CLabelButton *> buttons;
        for (const Tool &tool : section.tools) {
            auto *button = new CLabelButton(this);
            button->SetText(QString::fromUtf8(tool.text));
            button->SetIconSize(36);
            const QString picture = QString::fromLatin1(tool.picture);
            // One picture fills all three slots, so only the text colours set below can differ
            // between states.
            button->SetVerticalStyle(picture, picture, picture);
            button->SetColors(Qt::white,
                              Qt::white,
                              Qt::white,
                              QColor(0x55, 0x55, 0x55),
                              QColor(0x27, 0x77, 0xF8));
            button->SetBorderColors(Qt::white, Qt::white);
            button->setFixedSize(kButtonWidth, kButtonHeight);
            // The address is worked out here once, and the click only looks it up.
            m_pages.insert(button, ServiceHosts::Url(tool.host, QString::fromLatin1(tool.path)));
            connect(button, &CLabelButton::clicked, this, &MoreToolWnd::OnBtnClick);
            buttons.append(button);
        }
        // Appended once per section, like m_captions, so one index fits both lists in
        // LayoutButtons.
        m_sections.append(buttons);
    }
    // LayoutButtons places exactly these two by index.
    for (int i = 0; i < 2; ++i) {
        auto *line = new QFrame(this);
        line->setStyleSheet(QStringLiteral("QFrame{border:1px solid #e5e5e5}"));
        m_separators.append(line);
    }
}

void MoreToolWnd::LayoutButtons()
{
    m_header->move(12, 18);
    // 375 - 60 = 315, and the link is 48 wide, so it ends at 363, where the separators end too (12
    // + 351).
    m_headerLink->move(width() - 60, 18);
    // The second tool of the third section (s = 2, b = 1) goes to x 82, y 288.
    for (int s = 0; s < m_sections.size(); ++s) {
        m_captions[s]->move(12, kCaptionY[s]);
        for (int b = 0; b < m_sections[s].size(); ++b)
            m_sections[s][b]->move(kColumns[b], kRowY[s]);
    }
    // The lines lie in the gaps before the last two sections: the third row ends at 288 + 66 = 354
    // and the next caption starts at 372; the fourth ends at 468, before 486.
    m_separators[0]->setGeometry(12, 360, width() - 24, 1);
    m_separators[1]->setGeometry(12, 474, 351, 1);
}

// If no button sent the signal, the lookup with a null key gives an empty address: nothing is
// opened, but the parent is closed all the same.
void MoreToolWnd::OnBtnClick()
{
    const QString page = m_pages.value(qobject_cast<CLabelButton *>(sender()));
    if (!page.isEmpty())
        OpenUrl(page, QString());
    if (parentWidget())
        parentWidget()->close();
}
