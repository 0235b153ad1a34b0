/*
 * Builds the login window from two panels side by side, QR code on the left and account on the
 * right, with an agreement row beneath. The small factories at the top create a named child at a
 * given rectangle and apply a shared style; the Setup methods call them and store the results in
 * members. Geometry is absolute and relative to the parent, with no layouts, so resizing the
 * window moves nothing. Texts are set in a separate pass once the widgets exist, and the stacking
 * order and name-based connections come last.
 */
#include "Ui_LoginDialog.h"

#include "AccountLoginWidget.h"
#include "QrcodeLoginWidget.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/ImageButton.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/widgets/CheckButton.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>

namespace {
const QString kLineStyle = QStringLiteral("border:1px solid rgb(226, 230, 230);");
const QString kFieldStyle
    = QStringLiteral("border:0px solid #dedede;\nborder-radius:4px;\npadding:2px;\ncolor:#555555;");
const QString kLinkStyle = QStringLiteral("color:#2777f8;\nborder:none");

template<typename Widget>
Widget *Make(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    return MakeFormChild<Widget>(parent, name, QRect(x, y, w, h));
}

QFrame *Line(QWidget *parent, const char *name, QRect geometry, QFrame::Shape shape)
{
    auto *line = Make<QFrame>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(kLineStyle);
    return line;
}

QLabel *CentredLabel(QWidget *parent, const char *name, QRect geometry, const QString &style)
{
    auto *label = Make<QLabel>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    label->setStyleSheet(style);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Scaling the contents makes a picture of any size fill the given rectangle, for example 15 by 17
// pixels for the lock, so the resource need not match it.
QLabel *Picture(QWidget *parent, const char *name, QRect geometry, const QString &resource)
{
    auto *label = Make<QLabel>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    label->setPixmap(QPixmap(resource));
    label->setScaledContents(true);
    return label;
}

myLineEditWithWarning *Field(QWidget *parent, const char *name, QRect geometry)
{
    auto *edit = Make<myLineEditWithWarning>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    edit->setStyleSheet(kFieldStyle);
    return edit;
}

// With ClickFocus the button takes focus from the mouse but is skipped by the Tab key.
QPushButton *Link(QWidget *parent, const char *name, QRect geometry)
{
    auto *button = Make<QPushButton>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    button->setFocusPolicy(Qt::ClickFocus);
    button->setStyleSheet(kLinkStyle);
    return button;
}

// The border colour is the one part of the style that differs between callers; it replaces %1 in
// the sheet.
CustomButton *OutlinedButton(QWidget *parent, const char *name, QRect geometry, const char *border)
{
    auto *button = Make<CustomButton>(
        parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    button->setFocusPolicy(Qt::ClickFocus);
    button->setStyleSheet(QStringLiteral("border:1px solid %1;\nborder-radius:4px;\npadding:2px;\n"
                                         "text-align:center;")
                              .arg(QLatin1String(border)));
    return button;
}
} // namespace

// The order matters: retranslateUi and RaiseAccountChildren use the pointers that the panel
// methods fill, so they would hit unset members if called earlier.
void Ui_LoginDialog::setupUi(QMainWindow *LoginDialog)
{
    LoginDialog->setObjectName(QStringLiteral("LoginDialog"));
    LoginDialog->resize(658, 370);
    // Without a selector these rules also reach the descendants, so a child that wants a border or
    // another text colour has to set its own sheet.
    LoginDialog->setStyleSheet(
        QStringLiteral("background-color: #ffffff;\ncolor:#555555;\nborder:none;"));
    centralwidget = new QWidget(LoginDialog);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    LoginDialog->setCentralWidget(centralwidget);

    SetupQrcodePanel(centralwidget);
    SetupAccountPanel(centralwidget);
    SetupAgreementRow(centralwidget);
    retranslateUi(LoginDialog);
    RaiseAccountChildren();
    // Comes after the children are built because it looks them up by object name at this moment.
    // It connects slots of LoginDialog itself; slots named in the same way on a panel, such as
    // on_qrcodeimg_clicked, are not covered by this call.
    QMetaObject::connectSlotsByName(LoginDialog);
}

void Ui_LoginDialog::SetupQrcodePanel(QWidget *window)
{
    widget_qrcode = Make<QrcodeLoginWidget>(window, "widget_qrcode", 53, 40, 250, 221);
    scanstatus = CentredLabel(widget_qrcode, "scanstatus", {0, 20, 250, 24}, QString());
    scanstatus->setWordWrap(false);
    scantip = CentredLabel(widget_qrcode, "scantip", {45, 0, 150, 24}, "color:#444444;");
    // Centred in the 250 pixel panel: (250 - 140) / 2 = 55.
    qrcodeimg = Make<ImageButton>(widget_qrcode, "qrcodeimg", 55, 50, 140, 140);
    qrcodeimg->setStyleSheet(
        QStringLiteral("border:1px solid #dedede;\nborder-radius:4px;\npadding:2px;"));
    qrcodeimg->setFrameShape(QFrame::Box);
    qrcodeimg->setFrameShadow(QFrame::Sunken);
    // Fits the code picture to the label whatever size it was delivered in.
    qrcodeimg->setScaledContents(true);
    qrauto_login = Make<CheckButton>(widget_qrcode, "qrauto_login", 62, 200, 120, 20);
    qrauto_login->setFocusPolicy(Qt::NoFocus);
}

// Holds the rows of more than one way to sign in, some of them at the same place. Nothing is
// hidden here; which row is seen depends on later show and hide calls and, until then, on the
// stacking order.
void Ui_LoginDialog::SetupAccountPanel(QWidget *window)
{
    widget_account = Make<AccountLoginWidget>(window, "widget_account", 350, 40, 263, 221);
    widget_account->setStyleSheet(QStringLiteral("color:#555555;"));
    line_pwd = Line(widget_account, "line_pwd", {15, 120, 220, 1}, QFrame::HLine);
    line_user = Line(widget_account, "line_user", {15, 80, 220, 1}, QFrame::HLine);
    rememberpwd = Make<CheckButton>(widget_account, "rememberpwd", 15, 133, 61, 20);
    rememberpwd->setFocusPolicy(Qt::NoFocus);
    SetupPhoneRow();
    SetupCodeAndPasswordRows();
    SetupAccountRows();
    SetupSigninRow();
    // Lies at the height of the links in widget_signin: that row starts at 160 and its links at 40
    // within it, which makes 200 too.
    msglogin_tip
        = CentredLabel(widget_account, "msglogin_tip", {11, 200, 221, 24}, "color:#999999;");
    // Fills the gap between the heading and the first row: it runs from 20 to 46, and the input
    // row starts at 50. It overlaps the heading by 4 pixels, so the stacking order counts.
    account_neterror = Make<CustomButton>(widget_account, "account_neterror", 19, 20, 211, 26);
    account_neterror->setFocusPolicy(Qt::NoFocus);
    account_neterror->setLayoutDirection(Qt::LeftToRight);
    account_neterror->setStyleSheet(
        QStringLiteral("border:none;\nborder-radius:4px;\npadding:2px;\ntext-align:center;"));
    account_neterror->setIcon(QIcon(QStringLiteral(":/img/x2/WarningY@2x.png")));
}

void Ui_LoginDialog::SetupPhoneRow()
{
    // Same rectangle as lineEdit_user, so the phone number and the account name are alternatives
    // for one place. Inside it the prefix takes 0 to 26, the divider 26 to 27 and the field 28 to
    // 140, the full width.
    widget_phone = Make<QWidget>(widget_account, "widget_phone", 40, 50, 140, 26);
    iphonecode = Make<QLabel>(widget_phone, "iphonecode", 0, 0, 26, 26);
    iphonecode->setStyleSheet(QStringLiteral("color:#555555;"));
    line_iphone = Line(widget_phone, "line_iphone", {26, 8, 1, 10}, QFrame::VLine);
    lineEdit_iphone = Field(widget_phone, "lineEdit_iphone", {28, 0, 112, 26});
}

// Both rows occupy the same rectangle, 5, 90, 240 by 26, and are meant to be shown one at a time.
// Their fields start at 35 inside the row, which is 40 in the panel, in line with the input above.
void Ui_LoginDialog::SetupCodeAndPasswordRows()
{
    widget_verifycode = Make<QWidget>(widget_account, "widget_verifycode", 5, 90, 240, 26);
    verifycode
        = Picture(widget_verifycode, "verifycode", {13, 5, 17, 17}, ":/img/x3/verify_code@3x.png");
    lineEdit_verifycode = Field(widget_verifycode, "lineEdit_verifycode", {35, 2, 80, 26});
    lineEdit_verifycode->setMaxLength(6);
    lineEdit_verifycode->setEchoMode(QLineEdit::Normal);
    btn_verifycode
        = OutlinedButton(widget_verifycode, "btn_verifycode", {120, 0, 110, 25}, "#2777f8");

    widget_password = Make<QWidget>(widget_account, "widget_password", 5, 90, 240, 26);
    password = Picture(widget_password, "password", {13, 5, 15, 17}, ":/img/x3/Lock@3x.png");
    lineEdit_password = Field(widget_password, "lineEdit_password", {35, 2, 170, 26});
    // The field passes a right click on to its parent instead of opening its own edit menu.
    lineEdit_password->setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit_password->setEchoMode(QLineEdit::Password);
    showclearpwd = Make<CheckButton>(widget_password, "showclearpwd", 210, 8, 15, 11);
}

void Ui_LoginDialog::SetupAccountRows()
{
    // Ends at 185 + 50 = 235, where line_user below it ends as well (15 + 220).
    btn_user = OutlinedButton(widget_account, "btn_user", {185, 50, 50, 26}, "#dedede");
    btn_user->setLayoutDirection(Qt::RightToLeft);
    btn_user->setIcon(QIcon(QStringLiteral(":/img/login/up_unselect.png")));
    user = Picture(widget_account, "user", {18, 54, 15, 15}, ":/img/x3/Account@3x.png");
    accounttip = CentredLabel(widget_account, "accounttip", {45, 0, 150, 24}, "color:#444444;");
    lineEdit_user = Field(widget_account, "lineEdit_user", {40, 50, 140, 26});
}

void Ui_LoginDialog::SetupSigninRow()
{
    // Reaches from 160 to 221, the bottom of the panel. Grouping the button and links in one
    // widget lets them be moved or hidden together.
    widget_signin = Make<QWidget>(widget_account, "widget_signin", 0, 160, 263, 61);
    msglogin = Link(widget_signin, "msglogin", {11, 40, 70, 24});
    registeraccount = Link(widget_signin, "registeraccount", {91, 40, 70, 24});
    signin = Make<QPushButton>(widget_signin, "signin", 11, 0, 221, 30);
    signin->setFocusPolicy(Qt::ClickFocus);
    signin->setStyleSheet(QStringLiteral(
        "QPushButton{\nborder-radius:4px;\nbackground-color: #2777f8;\ncolor:#ffffff;\n}\n\n"
        "QPushButton:hover,QPushButton:focus{\nbackground-color: #2666e3;\n}"));
    forgetpasswd = Link(widget_signin, "forgetpasswd", {176, 40, 70, 24});
    // Looping over the addresses of the members lets one body create both dividers and assign each
    // to its own pointer; comparing the address tells which side it is. They stand in the gaps
    // between the links: 85 lies between 81 and 91, and 165 between 161 and 176. Line() is not
    // used, as it would apply the grey style instead of blue.
    for (QFrame **line : {&line_signin_left, &line_signin_right}) {
        const bool left = line == &line_signin_left;
        *line = Make<QFrame>(widget_signin,
                             left ? "line_signin_left" : "line_signin_right",
                             left ? 85 : 165,
                             47,
                             1,
                             10);
        (*line)->setFrameShape(QFrame::VLine);
        (*line)->setFrameShadow(QFrame::Sunken);
        (*line)->setStyleSheet(QStringLiteral("border:1px solid #2777f8;"));
    }
}

void Ui_LoginDialog::SetupAgreementRow(QWidget *window)
{
    label_protocol = CentredLabel(window, "label_protocol", {80, 320, 401, 29}, "color:#999999;\n");
    label_protocol->setWordWrap(false);
    line_protocol_left = Line(window, "line_protocol_left", {45, 335, 25, 1}, QFrame::HLine);
    line_protocol_right = Line(window, "line_protocol_right", {480, 335, 25, 1}, QFrame::HLine);
    // Spans 70 to 85 and so overlaps the label, which starts at 80. Being created after it, the
    // box lies on top and receives clicks on the shared 5 pixels.
    check_protocol = Make<CheckButton>(window, "check_protocol", 70, 330, 15, 11);
}

// Needs the widgets to exist. A further call puts these starting texts back, replacing whatever
// the buttons and the error bar show by then.
void Ui_LoginDialog::retranslateUi(QMainWindow *LoginDialog)
{
    LoginDialog->setWindowTitle(QStringLiteral("登录Vyn"));
    scantip->setText(QStringLiteral("扫一扫登录"));
    qrauto_login->setText(QStringLiteral("下次自动登录"));
    rememberpwd->setText(QStringLiteral("记住密码"));
    iphonecode->setText(QStringLiteral("+86"));
    lineEdit_iphone->setPlaceholderText(QStringLiteral("手机号"));
    lineEdit_verifycode->setPlaceholderText(QStringLiteral("验证码"));
    // CustomButton paints its own text and keeps it through SetText, so btn_verifycode, btn_user
    // and account_neterror use that, while the plain QPushButtons use setText.
    btn_verifycode->SetText(QStringLiteral("获取验证码"));
    lineEdit_password->setPlaceholderText(QStringLiteral("密码"));
    btn_user->SetText(QStringLiteral("中国"));
    accounttip->setText(QStringLiteral("账号登录"));
    lineEdit_user->setPlaceholderText(QStringLiteral("Vyn账号/手机号"));
    msglogin->setText(QStringLiteral("短信登录"));
    registeraccount->setText(QStringLiteral("注册账号"));
    signin->setText(QStringLiteral("登录"));
    forgetpasswd->setText(QStringLiteral("无法登录"));
    msglogin_tip->setText(QStringLiteral("未注册手机验证后会自动登录"));
    account_neterror->SetText(QStringLiteral("登录失败，网络异常"));
    label_protocol->setText(
        QStringLiteral("登录即代表你已阅读并同意《Vyn用户服务协议》和《Vyn隐私协议》"));
}

// Each raise() lifts a child above its siblings, so the list reads from bottom to top and the last
// entry ends up in front. That puts account_neterror over the heading, widget_signin over
// msglogin_tip, lineEdit_user over widget_phone and widget_password over widget_verifycode.
// Reordering the list changes which of two overlapping widgets is seen and clicked.
void Ui_LoginDialog::RaiseAccountChildren()
{
    for (QWidget *child : std::initializer_list<QWidget *>{msglogin_tip,
                                                           line_pwd,
                                                           line_user,
                                                           rememberpwd,
                                                           widget_phone,
                                                           widget_verifycode,
                                                           widget_password,
                                                           btn_user,
                                                           user,
                                                           accounttip,
                                                           lineEdit_user,
                                                           widget_signin,
                                                           account_neterror}) {
        child->raise();
    }
}
