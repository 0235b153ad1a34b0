// The settings window's widgets, placed as its form gives them.
#include "SettingDialog.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/NavigatorWidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

namespace {
// Has no selector, so it is set on each edit directly and needs no object name.
const char *const kEditStyle = "border:1px solid #dedede;\nborder-radius:4px;\ntext-align:center;";
const char *const kButtonStyle
    = "QPushButton{background-color:#ffffff;border:1px solid #dedede;border-radius:4px;"
      "color:#333333;}QPushButton:hover{background-color:#2777f8;color:#ffffff;border:none;}";

// The four makers below share one shape: parent, object name, geometry relative to that parent,
// and text. The name matters beyond lookup, since slots and "#name" style rules are matched by it.
QLabel *Label(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *label = MakeFormChild<QLabel>(parent, name, geometry);
    label->setText(text);
    return label;
}

QLineEdit *Edit(QWidget *parent, const char *name, QRect geometry, const QString &placeholder)
{
    auto *edit = MakeFormChild<QLineEdit>(parent, name, geometry);
    edit->setPlaceholderText(placeholder);
    edit->setStyleSheet(QString::fromLatin1(kEditStyle));
    return edit;
}

QCheckBox *Check(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *box = MakeFormChild<QCheckBox>(parent, name, geometry);
    box->setText(text);
    return box;
}

// The hover rule drops the border, and the hand cursor marks the button as clickable. The clicked
// signal is left to connectSlotsByName in BuildForm.
QPushButton *Button(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *button = MakeFormChild<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

void SettingDialog::BuildForm()
{
    setObjectName(QStringLiteral("SettingDialog"));
    // The children sit at absolute positions, so the window must not be resized. The left panel
    // ends at x 174 and y 519, and the pages run from x 180 to 750.
    setFixedSize(761, 521);
    BuildLeftPanel();
    BuildGeneralPage();
    BuildShortcutPage();
    // Must come after the pages are built: it searches the existing children for names that fit
    // the on_<name>_<signal> slots, as "btnclean" fits on_btnclean_clicked. Renaming a widget
    // without its slot cuts the connection. onCheckLimitSpeed does not follow that form and is not
    // connected here. From here on, changing a wired check box runs its slot, also while settings
    // are being loaded.
    QMetaObject::connectSlotsByName(this);
}

void SettingDialog::BuildLeftPanel()
{
    m_leftControl = MakeFormChild<QWidget>(this, "left_control", QRect(1, 2, 173, 517));
    // Lets the style sheet paint this plain widget's background and right border. The
    // "#left_control" selector keeps the rule from spreading to the navigator inside.
    m_leftControl->setAttribute(Qt::WA_StyledBackground);
    m_leftControl->setStyleSheet(
        QStringLiteral("#left_control{background-color:#ffffff;border-right:1px solid #e0e0e0;}"));
    m_navigator = new NavigatorWidget(m_leftControl);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setGeometry(6, 43, 160, 361);
}

void SettingDialog::BuildGeneralPage()
{
    m_scrollArea = MakeFormChild<QScrollArea>(this, "scrollArea", QRect(180, 30, 570, 465));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget at the end of this method hands it to the scroll area,
    // which then owns it.
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("widget"));
    // The same size as the scroll area, which has no frame, so no scroll bars are needed. A
    // control placed below y 465 calls for a taller page.
    m_page->setGeometry(0, 0, 570, 465);
    Label(m_page, "labeldownload", QRect(52, 18, 70, 24), QStringLiteral("下载位置："));
    m_downloadPath = Edit(m_page, "lineEditdownload", QRect(140, 18, 306, 24), QString());
    // The path can't be typed; the button beside it, wired to on_btndownload_clicked, is the way
    // to change it.
    m_downloadPath->setReadOnly(true);
    Button(m_page, "btndownload", QRect(455, 18, 75, 24), QStringLiteral("浏览"));
    Label(m_page, "labelnotify", QRect(52, 57, 70, 24), QStringLiteral("通知设置："));
    m_downNotify = Check(
        m_page, "checkdownnotify", QRect(140, 57, 161, 24), QStringLiteral("下载完成后通知"));
    m_upNotify = Check(
        m_page, "checkuploadnotify", QRect(344, 57, 171, 24), QStringLiteral("上传完成后通知"));
    BuildTransferControls(m_page);
    BuildOptionControls(m_page);
    BuildBottomFrame(m_page);
    // Comes after the page has its controls, and before BuildForm connects the slots: until the
    // page belongs to the scroll area, a search from the window would not reach its buttons and
    // boxes.
    m_scrollArea->setWidget(m_page);
}

void SettingDialog::BuildTransferControls(QWidget *page)
{
    Label(page, "labelnotify_2", QRect(52, 94, 70, 24), QStringLiteral("传输设置："));
    Label(page, "labelnotify_4", QRect(140, 94, 131, 24), QStringLiteral("最大下载任务数:"));
    // The "1~5" is a placeholder, seen only while the box is empty. The limits themselves are not
    // set in this method.
    m_downNum = Edit(page, "editDownNum", QRect(270, 94, 61, 24), QStringLiteral("1~5"));
    Label(page, "labelnotify_3", QRect(349, 94, 121, 24), QStringLiteral("最大上传任务数:"));
    m_upNum = Edit(page, "editUpNum", QRect(484, 94, 51, 24), QStringLiteral("1~5"));
    m_limitSpeed
        = Check(page, "checkLimitSpeed", QRect(140, 120, 141, 24), QStringLiteral("开启下载限速"));
    // Kept in a member, unlike the other captions here, so that the class can reach it together
    // with the speed box.
    m_maxSpeedLabel = Label(
        page, "labelMaxSpeed", QRect(290, 120, 171, 24), QStringLiteral("单文件最大速度(KB/S):"));
    m_maxSpeed = Edit(page, "editMaxSpeed", QRect(464, 120, 71, 24), QStringLiteral("1~25600"));
}

void SettingDialog::BuildOptionControls(QWidget *page)
{
    m_lastPath = Check(page,
                       "checkUserLastDownloadPath",
                       QRect(140, 150, 251, 24),
                       QStringLiteral("使用上次下载内容保存位置"));
    m_confirmDownload = Check(page,
                              "checkConfirmBeforeDownload",
                              QRect(140, 180, 271, 24),
                              QStringLiteral("下载前询问每个文件保存位置"));
    m_awayMode = Check(page,
                       "checkAwayMode",
                       QRect(140, 210, 411, 20),
                       QStringLiteral("有上传下载任务进行时，阻止自动睡眠(不阻止手动)"));
    // The check box is positioned inside this frame: 130 + 10 puts it at x 140 of the page, in
    // line with the boxes above, and 230 + 5 at y 235.
    auto *winLayout = MakeFormChild<QFrame>(page, "winLayout", QRect(130, 230, 431, 41));
    m_autoShutdown = Check(winLayout,
                           "checkAutoShutdown",
                           QRect(10, 5, 411, 30),
                           QStringLiteral("上传下载任务完成后自动关机（关机后需要新勾选）"));
}

void SettingDialog::BuildBottomFrame(QWidget *page)
{
    auto *bottom = MakeFormChild<QFrame>(page, "bottomFrame", QRect(40, 273, 521, 181));
    Label(bottom, "label", QRect(10, 22, 70, 20), QStringLiteral("上传过滤："));
    // Positions add up through the parents: the group starts at x 40 + 98 = 138 of the page, so
    // the restore button at 215 in the group stands at x 353.
    auto *group = MakeFormChild<QGroupBox>(bottom, "groupBox", QRect(98, 10, 391, 117));
    group->setStyleSheet(
        QStringLiteral("#groupBox{border:1px solid #eeeeee;border-radius:4px;margin-top:0px;}"));
    Label(group,
          "label_2",
          QRect(20, 10, 371, 20),
          QStringLiteral("(选择类型后，上传时可过滤不想要的文件类型)"));
    // Starts empty and is kept in a member, so the filter text can be filled in later.
    m_uploadFilter = Label(group, "labelUploadFilter", QRect(20, 40, 351, 26), QString());
    m_uploadFilter->setStyleSheet(QStringLiteral("border:1px solid #eeeeee;"));
    Button(group, "btnRestoreUploadFilter", QRect(215, 78, 75, 24), QStringLiteral("恢复"));
    Button(group, "btnEditUploadFilter", QRect(295, 78, 75, 24), QStringLiteral("编辑"));
    Label(bottom, "labelspace", QRect(10, 143, 70, 24), QStringLiteral("缓存空间："));
    // Built directly instead of through MakeFormChild, so its name and geometry are set by hand,
    // as for the navigator.
    m_space = new CProgressBar(bottom);
    m_space->setObjectName(QStringLiteral("spaceprogress"));
    m_space->setGeometry(98, 143, 306, 24);
    Button(bottom, "btnclean", QRect(413, 143, 75, 24), QStringLiteral("清理"));
}

void SettingDialog::BuildShortcutPage()
{
    // Takes the same corner as the general page's scroll area and, being created later, stacks
    // above it. Only one of the two can be in view at a time, so whoever switches pages must hide
    // the other.
    m_shortcutFrame = MakeFormChild<QFrame>(this, "shortcutFrame", QRect(180, 30, 570, 470));
    auto *header
        = MakeFormChild<QWidget>(m_shortcutFrame, "widget_fileheader", QRect(52, 18, 480, 30));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#widget_fileheader{border:1px solid #dedede;"
                                         "border-bottom:none;background-color:#f0f0f0;}"));
    // Both captions are made while the braced list is built; the loop then gives them one look.
    // They split the 480 pixel header into halves, 0 to 240 and 240 to 480.
    for (QLabel *label :
         {Label(header, "labelOperiate", QRect(0, 0, 240, 30), QStringLiteral("操作")),
          Label(header, "labelShortcut", QRect(240, 0, 240, 30), QStringLiteral("快捷键"))}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    }
    // Starts at y 48, where the header (18 + 30) ends, with the same x and width. The header has
    // no bottom border, so the two join without a double line. Move or widen them together.
    m_table = MakeFormChild<QTableView>(m_shortcutFrame, "tableView", QRect(52, 48, 480, 400));
}
