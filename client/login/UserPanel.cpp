/*
 * Builds a small fixed-size panel from hand-placed children, fills it from the account record and
 * closes the gaps left by rows that do not apply. The constructor creates the children, connects
 * slots by object name, sets fonts and then calls UpdateUser. That derives the VIP level, lets
 * ShowLevel hide what the level does not need, and ends in Compact, which reads those hidden flags
 * and therefore has to come last. Clicks go out as runcommand numbers; the panel neither acts on
 * them nor closes itself.
 */
#include "UserPanel.h"

#include "UserVipLevel.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/HeadImage.h"
#include "client/widgets/ImageButton.h"
#include "client/widgets/TextMeasures.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// The panel's children, built in the order and places of its form.
struct UserPanelForm
{
    // Plain pointers into the panel's widget tree: Qt parentage deletes the children, not this
    // struct.
    QFrame *line;
    QPushButton *logout;
    QWidget *widget_user;
    CLabelImage *headpic;
    QLabel *name;
    UserVipLevel *vip;
    QLabel *id;
    QLabel *time;
    QWidget *widget_vip;
    QLabel *label_upgrade;
    QPushButton *upgrade;
    QWidget *widget_tool;
    QLabel *space;
    QLabel *file;
    QLabel *speed;
    QLabel *preview;
    ImageButton *more;

    void setupUi(QWidget *panel);

private:
    void SetupUser(QWidget *panel);
    void SetupVip(QWidget *panel);
    void SetupTools(QWidget *panel);
};

namespace {
template<typename Widget>
Widget *Make(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    return MakeFormChild<Widget>(parent, name, QRect(x, y, w, h));
}

// The icons share one row and size, so only x varies. Steps of 49 leave 17 pixels between 32-pixel
// icons. Scaled contents stretch a pixmap of another size to the label.
QLabel *ToolIcon(QWidget *parent, const char *name, int x, const char *tip)
{
    auto *label = Make<QLabel>(parent, name, x, 18, 32, 32);
    label->setToolTip(QString::fromUtf8(tip));
    label->setScaledContents(true);
    return label;
}

QPixmap Image(const char *name)
{
    // Starts null so that a lookup which sets nothing ends in an empty pixmap instead of a stray
    // pointer.
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(QLatin1String(name), &pixmap, false);
    return pixmap ? *pixmap : QPixmap();
}

// Hidden by a call, not merely because an ancestor is not shown yet.
bool IsHiddenExplicitly(const QWidget *widget)
{
    // Both flags are needed: Qt marks a new child hidden from the start, so inside the constructor
    // isHidden() would be true even for rows that will appear with the panel.
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide)
           && widget->testAttribute(Qt::WA_WState_Hidden);
}

void MoveUp(QWidget *widget, int d)
{
    widget->move(widget->x(), widget->y() - d);
}
} // namespace

void UserPanelForm::setupUi(QWidget *panel)
{
    panel->resize(260, 265);
    panel->setStyleSheet(QStringLiteral("background-color: #ffffff;"));
    line = Make<QFrame>(panel, "line", 26, 95, 208, 1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("border: 1px solid rgb(226, 230, 230);"));
    logout = Make<QPushButton>(panel, "logout", 20, 220, 218, 32);
    logout->setText(QStringLiteral("退出登录"));
    logout->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#ffffff;border:1px solid #dedede;border-radius:5px;"
        "color:#333333;}"
        "QPushButton:hover{border:none;background-color:#2777f8;color:#ffffff;}"));
    SetupUser(panel);
    SetupVip(panel);
    SetupTools(panel);
}

void UserPanelForm::SetupUser(QWidget *panel)
{
    widget_user = Make<QWidget>(panel, "widget_user", 26, 26, 208, 58);
    headpic = Make<CLabelImage>(widget_user, "headpic", 0, 0, 40, 40);
    name = Make<QLabel>(widget_user, "name", 52, 0, 75, 20);
    vip = Make<UserVipLevel>(widget_user, "vip", 132, 0, 70, 18);
    id = Make<QLabel>(widget_user, "id", 52, 22, 121, 17);
    time = Make<QLabel>(widget_user, "time", 52, 41, 151, 16);
    time->setStyleSheet(QStringLiteral("color:#999999;"));
}

void UserPanelForm::SetupVip(QWidget *panel)
{
    // As wide as the tools and the logout button below it: the line of the
    // offer shows whole beside its button in the program's font.
    widget_vip = Make<QWidget>(panel, "widget_vip", 20, 113, 218, 41);
    label_upgrade = Make<QLabel>(widget_vip, "label_upgrade", 0, 11, 152, 18);
    label_upgrade->setText(QStringLiteral("年费VIP尊享10多项特权"));
    upgrade = Make<QPushButton>(widget_vip, "upgrade", 154, 7, 64, 26);
    upgrade->setText(QStringLiteral("升级会员"));
    upgrade->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:5px;border:none;background-color:rgb(255, 98, 28);"
        "color:#ffffff;}"
        "QPushButton:hover{background-color:#FF8C00;}"));
}

void UserPanelForm::SetupTools(QWidget *panel)
{
    widget_tool = Make<QWidget>(panel, "widget_tool", 20, 153, 218, 61);
    space = ToolIcon(widget_tool, "space", 0, "5TB增容空间");
    file = ToolIcon(widget_tool, "file", 49, "超大文件上传");
    speed = ToolIcon(widget_tool, "speed", 98, "专享提速通道");
    preview = ToolIcon(widget_tool, "preview", 147, "在线预览视频");
    more = Make<ImageButton>(widget_tool, "more", 186, 18, 32, 32);
    more->setToolTip(QStringLiteral("了解更多"));
    more->setScaledContents(true);
}

UserPanel::UserPanel(QWidget *parent)
    : QWidget(parent)
    , m_form(std::make_unique<UserPanelForm>())
{
    m_form->setupUi(this);
    // Matches slots such as on_logout_clicked to a child named "logout". The children must already
    // exist, and renaming one in the form without its slot leaves the button unconnected.
    QMetaObject::connectSlotsByName(this);
    // Narrows the 260 set by the form; the height stays 265 until Compact reduces it.
    setFixedWidth(254);
    // A plain QWidget paints its style-sheet background only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    // Replaces the sheet that setupUi put on the panel. Children inherit these rules, but their
    // own sheets win, which is how the line and the logout button keep their borders.
    setStyleSheet(QStringLiteral("background-color: #ffffff;color:#6e6e6e;border:none;"));
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() + 1);
    // Has to precede UpdateUser, which measures the user name in this label's font to shorten it.
    m_form->name->setFont(font);
    for (QWidget *widget : {static_cast<QWidget *>(m_form->more),
                            static_cast<QWidget *>(m_form->upgrade),
                            static_cast<QWidget *>(m_form->logout)}) {
        widget->setCursor(Qt::PointingHandCursor);
    }
    UpdateUser();
    LoadToolIcons();
}

// Defined here because unique_ptr needs the complete UserPanelForm to delete it, and the header
// only declares that type.
UserPanel::~UserPanel() = default;

void UserPanel::UpdateUser()
{
    Infor trace(LOG_DEBUG, "UserPanel::UpdateUser");
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    QLabel *name = m_form->name;
    name->setText(ElideTextWithFont(user.userName, name->font(), Qt::ElideRight, name->width()));
    m_form->id->setText(user.userId);
    const int level = GetVipLevel(user.vipMark, user.vipExpire);
    ShowLevel(level, user.vipExpire);
    ShowFace(user.userId);
    Compact();
}

// Level 5 shows a fixed text and loses the offer row. Levels 1 to 4 show the expiry, given in
// seconds since 1970, as a local date: 86400 reads 1970-01-02 in UTC. Other levels hide the time
// line.
void UserPanel::ShowLevel(int level, qint64 expire)
{
    if (level == 5) {
        m_form->time->setText(QStringLiteral("长期"));
    } else if (level >= 1 && level <= 4) {
        m_form->time->setText(
            QDateTime::fromSecsSinceEpoch(expire).toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral("过期"));
    } else {
        m_form->time->hide();
    }
    m_form->vip->SetLevel(level);
    if (level == 5)
        m_form->widget_vip->hide();
    else
        m_form->upgrade->setText(level == 0 ? QStringLiteral("立即开通")
                                            : QStringLiteral("续费升级"));
}

void UserPanel::ShowFace(const QString &userId)
{
    m_form->headpic->setPixmap(GetHeadImage(userId));
}

// Shifts the rows up from the places setupUi gave them. At level 0 the time line is hidden, so d
// is 16: the line goes from 95 to 79, the offer from 113 to 97, the tools from 153 to 137, logout
// from 220 to 204, and the height from 265 to 249. At level 5 only the offer is gone, d is 41, and
// the height becomes 224.
void UserPanel::Compact()
{
    int d = 0;
    if (IsHiddenExplicitly(m_form->time)) {
        d = m_form->time->height();
        QWidget *user = m_form->widget_user;
        user->resize(user->width(), user->height() - d);
        MoveUp(m_form->line, d);
    }
    // By now d holds just the time line's share, which is what a remaining offer row must move by.
    // A hidden one adds its own height for the rows beneath it.
    if (IsHiddenExplicitly(m_form->widget_vip))
        d += m_form->widget_vip->height();
    else
        MoveUp(m_form->widget_vip, d);
    MoveUp(m_form->widget_tool, d);
    MoveUp(m_form->logout, d);
    setFixedHeight(height() - d);
}

void UserPanel::LoadToolIcons()
{
    m_form->space->setPixmap(Image("kj"));
    m_form->file->setPixmap(Image("wj"));
    m_form->speed->setPixmap(Image("tq"));
    m_form->preview->setPixmap(Image("wz"));
    m_form->more->setPixmap(Image("more"));
}

void UserPanel::on_logout_clicked()
{
    emit runcommand(0);
}

void UserPanel::on_upgrade_clicked()
{
    emit runcommand(1);
}

void UserPanel::on_more_clicked()
{
    emit runcommand(2);
}
