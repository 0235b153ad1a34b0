/*
 * Lays out the top strip and keeps its user area in step with the user record in DataCenter.
 * Clicks on the label buttons, the logo excepted, meet in OnBtnClick, which opens web pages,
 * drives the window or asks the main window to act. A timer calls UpdateUserInfo, quickly while
 * the face picture is missing and slowly once it is there. The same update may schedule the prompt
 * to bind a phone, guarded by a flag that all bars of the process share. The account menu runs in
 * its own event loop and sends its commands back through onruncommand.
 */
#include "CTopCtrlBar.h"

#include "MainWindow.h"
#include "WebPages.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/login/BindMobileDetailDialog.h"
#include "client/login/UserPanel.h"
#include "client/login/UserVipLevel.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/TextMeasures.h"
#include "client/widgets/myLineEdit.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QWidgetAction>

namespace {
// Interval of the user timer while the default face is shown; kRefreshMs takes over once a picture
// file exists.
constexpr int kRetryMs = 1000;
constexpr int kRefreshMs = 60000;
constexpr int kBindPromptDelayMs = 50;
constexpr int kNameMinWidth = 50;
const QColor kCaption(85, 85, 85);
const QColor kCaptionHover(39, 119, 248);
const char *const kMenuStyle
    = "#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}";
const char *const kHeadImage = ":img/head.png";

// Set when the prompt is scheduled, not when it is shown, so repeated updates start it once.
// ShowBindMobilePrompt clears it if the prompt turns out not to be due; a prompt that the user
// dismissed leaves it set.
bool s_bindPromptScheduled = false;

// Only an information reply tells: the sign-in's record holds no phone, and a
// refused or unanswered read leaves that record as it was.
bool LacksPhone(const UserInfo &user)
{
    return user.mobileKnown && user.mobile.isEmpty();
}

// Reads the application font at each call, which lets RefreshUser pick up a font changed since the
// bar was built.
QFont NameFont()
{
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 1);
    return font;
}
} // namespace

CTopCtrlBar::CTopCtrlBar(QWidget *parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:transparent;"));
    // Comes first because the connections and the first update below use the widgets it creates.
    BuildForm();
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &CTopCtrlBar::OnSearch);
    // The signal has two overloads; this picks the one with a message, which onruncommand emits.
    connect(this, qOverload<uint8_t, QString>(&CTopCtrlBar::logout), this, &CTopCtrlBar::onlogout);
    connect(m_headimg, &ImageButton::clicked, this, &CTopCtrlBar::on_headimg_clicked);
    // Has to exist before the first UpdateUserInfo below, which may start it.
    m_bindPromptTimer = new QTimer(this);
    m_bindPromptTimer->setSingleShot(true);
    m_bindPromptTimer->setInterval(kBindPromptDelayMs);
    connect(m_bindPromptTimer, &QTimer::timeout, this, &CTopCtrlBar::ShowBindMobilePrompt);

    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // An empty name skips the update altogether, so the face stays unset until the first timer
    // tick, one second later, puts the default picture there.
    const bool missing = user.userName.isEmpty() || UpdateUserInfo();
    RestartHeadTimer(missing ? kRetryMs : kRefreshMs);
}

// Adds the widgets from left to right, so the order of the calls is the order on screen. The
// search box and the user widgets are made by their own builders, which must run before their
// members are added here.
void CTopCtrlBar::BuildForm()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(10);
    m_btnLogo = new CLabelButton(this);
    m_btnLogo->setObjectName(QStringLiteral("btnLogo"));
    m_btnLogo->setFixedSize(40, 40);
    m_btnLogo->SetIconOnly(
        QStringLiteral("Vynlogo"), QStringLiteral("Vynlogo"), QStringLiteral("Vynlogo"));
    m_btnLogo->SetBorderColors(Qt::transparent, Qt::transparent);
    m_btnLogo->SetIconSize(32);
    m_btnLogo->SetNoHandCursor();
    layout->addWidget(m_btnLogo);
    // Its normal and hover images are the same, and OnBtnClick has no action for it.
    layout->addWidget(m_btnStore = AddSection("btnStore",
                                              QStringLiteral("存储"),
                                              QStringLiteral("cunchu_blue"),
                                              QStringLiteral("cunchu_blue")));
    layout->addWidget(m_btnSocial = AddSection("btnSocial",
                                               QStringLiteral("社交"),
                                               QStringLiteral("shejiao_grey"),
                                               QStringLiteral("shejiao_blue")));
    layout->addWidget(m_btnMine = AddSection("btnMine",
                                             QStringLiteral("生活"),
                                             QStringLiteral("wode_grey"),
                                             QStringLiteral("wode_blue")));
    layout->addWidget(
        m_btnMore = AddIconButton(
            "btnMore", 30, 50, QStringLiteral("more_grey"), QStringLiteral("more_blue")));
    layout->addWidget(
        m_btnHelp
        = AddIconButton("btnHelp", 30, 50, QStringLiteral("ask_grey"), QStringLiteral("ask_blue")));
    layout->addWidget(
        m_btnNotify = AddIconButton(
            "btnNotify", 30, 50, QStringLiteral("message_grey"), QStringLiteral("message_blue")));
    BuildSearch();
    layout->addWidget(m_searchBk);
    layout->addWidget(
        m_btnMusic = AddIconButton(
            "btnMusic", 30, 50, QStringLiteral("music_grey"), QStringLiteral("music_blue")));
    m_btnWarn = new CLabelButton(this);
    m_btnWarn->setObjectName(QStringLiteral("btnWarn"));
    m_btnWarn->setFixedSize(150, 26);
    m_btnWarn->SetText(QStringLiteral("净网2023 严打不良信息"));
    m_btnWarn->SetTextColors(QColor(170, 130, 99), QColor(170, 130, 99));
    connect(m_btnWarn, &CLabelButton::clicked, this, &CTopCtrlBar::OnBtnClick);
    layout->addWidget(m_btnWarn);
    // Takes up the spare width between the sections and the user area, and shrinks first when the
    // user name needs more room.
    layout->addSpacerItem(new QSpacerItem(55, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    BuildUser();
    layout->addWidget(m_headimg);
    layout->addWidget(m_userName);
    layout->addSpacing(6);
    layout->addWidget(m_vip);
    layout->addSpacing(10);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedSize(1, 10);
    frame->setStyleSheet(QStringLiteral("border:1px solid #cbced0;"));
    layout->addWidget(frame);
    layout->addSpacing(10);
    layout->addWidget(m_btnMin = AddWindowButton("btnMin", QStringLiteral("zuixiaohua")));
    layout->addWidget(m_btnMax = AddWindowButton("btnMax", QStringLiteral("zuidahua")));
    layout->addWidget(m_btnClose = AddWindowButton("btnClose", QStringLiteral("guanbi")));
    layout->addSpacing(10);
}

// Creates a captioned button that may be 65 to 85 pixels wide. The hover image also serves as the
// third image; the caller puts the button into the layout.
CLabelButton *CTopCtrlBar::AddSection(const char *name,
                                      const QString &caption,
                                      const QString &image,
                                      const QString &hoverImage)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(65, 26);
    button->setMaximumSize(85, 26);
    button->SetText(caption);
    button->SetBackgroundImages(image, hoverImage, hoverImage);
    button->SetTextColors(kCaption, kCaptionHover);
    button->SetIconSize(20);
    button->SetTextTop(-1);
    connect(button, &CLabelButton::clicked, this, &CTopCtrlBar::OnBtnClick);
    return button;
}

// Like AddSection but without a caption, and with the width range left to the caller.
CLabelButton *CTopCtrlBar::AddIconButton(
    const char *name, int minWidth, int maxWidth, const QString &normal, const QString &hover)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(minWidth, 26);
    button->setMaximumSize(maxWidth, 26);
    button->SetIconOnly(normal, hover, hover);
    button->SetBorderColors(Qt::transparent, Qt::transparent);
    button->SetIconSize(20);
    connect(button, &CLabelButton::clicked, this, &CTopCtrlBar::OnBtnClick);
    return button;
}

// Builds three image names from one stem: "guanbi" gives "guanbi_normal", "guanbi_hover" and
// "guanbi_press". SetMaxImages relies on the same suffixes.
CLabelButton *CTopCtrlBar::AddWindowButton(const char *name, const QString &images)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(22, 22);
    button->SetBackgroundImages(images + QStringLiteral("_normal"),
                                images + QStringLiteral("_hover"),
                                images + QStringLiteral("_press"));
    connect(button, &CLabelButton::clicked, this, &CTopCtrlBar::OnBtnClick);
    return button;
}

// Places the icon and the field by hand, without a layout, which works because the box has a fixed
// size. The icon ends at x 24 and the field runs from x 40 to 231 of the 250 pixels.
void CTopCtrlBar::BuildSearch()
{
    m_searchBk = new QWidget(this);
    m_searchBk->setObjectName(QStringLiteral("searchBkWidget"));
    m_searchBk->setFixedSize(250, 26);
    m_searchBk->setAttribute(Qt::WA_StyledBackground);
    m_searchBk->setStyleSheet(QStringLiteral("#searchBkWidget{border-radius:5px;\n"
                                             "background-color: #edeff0;}"));
    m_labelSearch = new CLabelButton(m_searchBk);
    m_labelSearch->setObjectName(QStringLiteral("labelSearch"));
    m_labelSearch->setGeometry(10, 6, 14, 14);
    m_labelSearch->SetBackgroundImages(
        QStringLiteral("Search"), QStringLiteral("Search"), QStringLiteral("Search"));
    connect(m_labelSearch, &CLabelButton::clicked, this, &CTopCtrlBar::OnBtnClick);
    m_searchEdit = new myLineEdit(m_searchBk);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setGeometry(40, 2, 191, 21);
    m_searchEdit->setFrame(false);
    m_searchEdit->setPlaceholderText(QStringLiteral("搜索"));
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    // Both parts go into one call because setStyleSheet replaces the whole sheet of the widget.
    m_searchEdit->setStyleSheet(menuStyle + QStringLiteral("QLineEdit{color:#6e6e6e;}"));
}

// Creates the face, name and badge without user data; UpdateUserInfo fills them in.
void CTopCtrlBar::BuildUser()
{
    m_headimg = new CLabelImage(this);
    m_headimg->setObjectName(QStringLiteral("headimg"));
    m_headimg->setFixedSize(30, 30);
    m_headimg->setScaledContents(true);
    m_headimg->setStyleSheet(QStringLiteral("background:transparent;\nborder:0px;"));
    m_headimg->setCursor(Qt::PointingHandCursor);
    m_userName = new QLabel(this);
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userName->setMinimumSize(kNameMinWidth, 26);
    m_userName->setMaximumSize(100, 26);
    m_userName->setStyleSheet(QStringLiteral("color:#555555;"));
    m_userName->setFont(NameFont());
    // ShowUserName subtracts this margin from the maximum width: 100 less 6 leaves 94 pixels for
    // the text.
    m_userName->setContentsMargins(6, 0, 0, 0);
    m_vip = new UserVipLevel(this);
    m_vip->setObjectName(QStringLiteral("vip"));
    m_vip->setFixedSize(70, 18);
    m_vip->setStyleSheet(QStringLiteral("border:none;"));
}

// The top-level widget that holds the bar, or the bar itself if it has no parent. It is never
// null, so callers use it unchecked, unlike the result of GetMainWindow.
QWidget *CTopCtrlBar::MainWnd() const
{
    return window();
}

void CTopCtrlBar::OnBtnClick()
{
    // A direct call has no sender and does nothing.
    auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    // May be null. Only the more-tools branch needs it; without a main window that click matches
    // no branch and just resets the button.
    MainWindow *main = GetMainWindow();
    if (button == m_btnSocial)
        OpenWebPage(WebPage::SocialHome);
    else if (button == m_btnMine)
        OpenWebPage(WebPage::AccountSettings);
    else if (button == m_btnHelp)
        OpenWebPage(WebPage::Feedback);
    else if (button == m_btnNotify)
        OpenWebPage(WebPage::Messages);
    else if (button == m_btnMusic)
        OpenWebPage(WebPage::Music);
    else if (button == m_btnWarn)
        OpenWebPage(WebPage::Notice);
    else if (button == m_btnMore && main)
        main->ShowMoreTools(m_btnMore->mapToGlobal(m_btnMore->rect().bottomRight()));
    else if (button == m_btnMin)
        MainWnd()->showMinimized();
    else if (button == m_btnMax)
        ToggleMaximized();
    else if (button == m_btnClose)
        MainWnd()->close();
    else if (button == m_labelSearch)
        OnSearch();
    // Runs after whichever branch was taken, and also when none was.
    button->ResetState();
}

// Reached from the return key in the field and from a click on the search icon.
void CTopCtrlBar::OnSearch()
{
    MainWindow *main = GetMainWindow();
    if (!main || !main->SearchFiles(m_searchEdit->text()))
        return;
    // Focus goes back to the field only when SearchFiles returned true.
    m_searchEdit->setFocus(Qt::OtherFocusReason);
}

void CTopCtrlBar::ToggleMaximized()
{
    QWidget *main = MainWnd();
    // Full screen counts as maximized: from either state the call returns to the normal size.
    if (main->isMaximized() || main->isFullScreen()) {
        main->showNormal();
        // The button's images are switched together with the window state, one set for each state.
        SetMaxImages(QStringLiteral("zuidahua"));
    } else {
        main->showMaximized();
        SetMaxImages(QStringLiteral("chuangkouhua"));
    }
}

void CTopCtrlBar::SetMaxImages(const QString &images)
{
    m_btnMax->SetBackgroundImages(images + QStringLiteral("_normal"),
                                  images + QStringLiteral("_hover"),
                                  images + QStringLiteral("_press"));
}

QMenu *CTopCtrlBar::BuildAccountMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("customMenu"));
    // The rule selects by object name, so it has no effect without the name set just above.
    menu->setStyleSheet(QString::fromLatin1(kMenuStyle));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the panel and the menu owns the action, so deleting the menu
    // frees them both.
    action->setDefaultWidget(new UserPanel(menu));
    menu->addAction(action);
    return menu;
}

void CTopCtrlBar::on_headimg_clicked()
{
    // One menu at a time: the pointer stays set while the menu exists and turns null by itself
    // when it is deleted.
    if (m_menu)
        return;
    QMenu *menu = BuildAccountMenu(this);
    m_menu = menu;
    // The menu may thus be gone when exec returns, which is why the code after it goes through the
    // guarded pointer and not through the local one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(
        menu->findChild<UserPanel *>(), &UserPanel::runcommand, this, &CTopCtrlBar::onruncommand);
    // Blocks until the menu closes. For the 30 by 30 face the corner is (29, 29), so the menu
    // opens at (24, 39) measured from the face's top left.
    menu->exec(m_headimg->mapToGlobal(m_headimg->rect().bottomRight()) + QPoint(-5, 10));
    // Closing already deleted it unless exec ended another way.
    delete m_menu.data();
}

void CTopCtrlBar::onruncommand(int cmd)
{
    // Hiding the menu first ends its exec loop and keeps it from staying open over what the
    // command brings up. The pointer is null if no menu is open.
    if (m_menu)
        m_menu->hide();
    // Command 0 signs out through the signal, which the constructor connected to onlogout; numbers
    // other than 0, 1 and 2 do nothing beyond hiding the menu.
    if (cmd == 0)
        emit logout(1, QString());
    else if (cmd == 1)
        OpenWebPage(WebPage::VipPurchase);
    else if (cmd == 2)
        OpenWebPage(WebPage::VipInformation);
}

void CTopCtrlBar::onlogout(uint8_t passive, QString msg)
{
    // Without a main window the request is dropped here.
    if (MainWindow *main = GetMainWindow())
        main->onlogout(passive, msg);
}

// Copies the user record into the widgets. The result steers the timer: true asks for another try
// soon, false allows the slow interval.
bool CTopCtrlBar::UpdateUserInfo()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // Without a name only the face is reset; the name label and the badge keep what they showed,
    // and neither the prompt nor the space display is touched.
    if (user.userName.isEmpty()) {
        m_headimg->setPixmap(QPixmap(QString::fromLatin1(kHeadImage)));
        return true;
    }
    ShowUserName(user.userName);
    m_vip->SetLevel(GetVipLevel(user.vipMark, user.vipExpire));
    const QString face = GetHeadImagePath(user.userId);
    // Looks for the file anew at each call, so a picture that arrives later appears at the next
    // tick.
    const bool missing = !QFileInfo::exists(face);
    m_headimg->setPixmap(QPixmap(missing ? QString::fromLatin1(kHeadImage) : face));
    if (LacksPhone(user) && !s_bindPromptScheduled) {
        // Set before the timer fires, so another update in the meantime cannot schedule a second
        // prompt.
        s_bindPromptScheduled = true;
        m_bindPromptTimer->start();
    }
    if (MainWindow *main = GetMainWindow())
        main->UpdateUserSpace();
    return missing;
}

void CTopCtrlBar::ResetBindPromptForTest()
{
    s_bindPromptScheduled = false;
}

bool CTopCtrlBar::FireBindPromptForTest()
{
    if (!m_bindPromptTimer->isActive())
        return false;
    // Stopped first because the prompt runs its own event loop, in which the still pending timer
    // would fire and open a second one.
    m_bindPromptTimer->stop();
    ShowBindMobilePrompt();
    return true;
}

// Ends the running timer before starting the next, so that one user timer exists at a time. The
// interval is remembered because timerEvent compares it.
void CTopCtrlBar::RestartHeadTimer(int intervalMs)
{
    if (m_headTimerId != 0)
        killTimer(m_headTimerId);
    m_headTimerId = startTimer(intervalMs, Qt::CoarseTimer);
    m_headTimerInterval = intervalMs;
}

void CTopCtrlBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_headTimerId)
        return;
    // Goes from the fast to the slow interval as soon as a picture is found and does not restart a
    // timer that is already slow. A face that goes missing later does not bring the fast interval
    // back; RefreshUser can.
    if (!UpdateUserInfo() && m_headTimerInterval != kRefreshMs)
        RestartHeadTimer(kRefreshMs);
}

// Repeats the font, cursor and timer setup for the present user. As in the constructor, an empty
// name skips the update and selects the one-second retry.
void CTopCtrlBar::RefreshUser()
{
    m_userName->setFont(NameFont());
    m_headimg->setCursor(Qt::PointingHandCursor);
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    const bool missing = user.userName.isEmpty() || UpdateUserInfo();
    RestartHeadTimer(missing ? kRetryMs : kRefreshMs);
}

// Stores the new address in the user record, then tries to show the picture. The label is loaded
// from the file that belongs to the user id, not from the address itself.
void CTopCtrlBar::SetUserFace(QString face)
{
    if (face.isEmpty())
        return;
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    user.faceUrl = face;
    DataCenter::GetInstance()->SetUserInfo(user, false, false);
    const QString path = GetHeadImagePath(user.userId);
    // If the request returns less than 1 or the file is absent, the present picture stays; a later
    // tick loads the file once it exists.
    if (Requester::GetInstance()->GetHeadImg() >= 1 && QFileInfo::exists(path))
        m_headimg->setPixmap(QPixmap(path));
}

void CTopCtrlBar::ShowBindMobilePrompt()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // The main window may still be on its way (its construction waits for the
    // service), or the record changed while the prompt waited (a new sign-in,
    // a bound phone); the next update offers the prompt again if still due.
    if (!isVisible() || !LacksPhone(user)) {
        s_bindPromptScheduled = false;
        return;
    }
    MyMessageBox box(MainWnd(),
                     QStringLiteral("信息提示"),
                     QStringLiteral("为了确保你的账号安全，请绑定手机号。"));
    // Declining leaves the flag set, so the prompt does not come back in this process unless the
    // flag is reset.
    if (box.exec() != QDialog::Accepted)
        return;
    BindMobileDetailDialog bind(MainWnd(), QString(), false);
    if (bind.exec() != QDialog::Accepted)
        return;
    if (MainWindow *main = GetMainWindow())
        main->NotifyVisiblePage(QStringLiteral("绑定成功"), 3);
}

void CTopCtrlBar::ClearSearchText()
{
    m_searchEdit->clear();
}

void CTopCtrlBar::FocusSearchEdit()
{
    m_searchEdit->clear();
    m_searchEdit->setFocus(Qt::OtherFocusReason);
}

void CTopCtrlBar::UpdateLayout()
{
    // Lays the children out over the bar's full current size at once, without waiting for a layout
    // pass.
    layout()->setGeometry(QRect(0, 0, width(), height()));
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // Starts again from the full name in the record, because the label may hold only a shortened
    // one.
    if (!user.userName.isEmpty())
        ShowUserName(user.userName);
}

void CTopCtrlBar::ShowUserName(const QString &name)
{
    // Elided to the widest the label may be, not to its present width: that
    // width came from the text shown before, and a name once cut stayed cut.
    // The label keeps the width of its text, so the stretch beside it gives
    // way first; the window's minimum width leaves room for the widest label.
    m_userName->setText(
        ElideTextWithFont(name,
                          m_userName->font(),
                          Qt::ElideRight,
                          m_userName->maximumWidth() - m_userName->contentsMargins().left()));
    // The size hint includes the left margin. A hint of 30 gives a minimum of 50, 80 stays 80, and
    // 120 is held to 100.
    m_userName->setMinimumWidth(
        qBound(kNameMinWidth, m_userName->sizeHint().width(), m_userName->maximumWidth()));
}

void CTopCtrlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(237, 237, 237));
    // Draws just the bottom edge; the rest of the strip is left unpainted here.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
