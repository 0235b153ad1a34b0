// Gallery entries of the login window (QR-code panel beside the account form)
// and of the account information and phone-binding dialogs, against the
// gallery's fake service.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/login/BindMobileDetailDialog.h"
#include "client/login/BindMobileDialog.h"
#include "client/login/LoginDialog.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CustomButton.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using DialogTest::Child;

namespace {
// Brings the login window and the account dialogs into their states the way a user would: builders
// look up child widgets by object name, fill them in and click, and the dialogs' own handlers do
// the rest. The login builders all go through Login(), which starts the fake service before the
// window is constructed. The account dialogs lean on shared state instead, a user in DataCenter
// and a portrait on disk, or a short-lived sign-in. Renaming a child widget in a dialog breaks the
// lookups here.
LoginDialog *Login()
{
    GalleryService::Api();
    return new LoginDialog;
}

QWidget *LoginWithoutAgreement()
{
    LoginDialog *dialog = Login();
    dialog->show();
    Child<QLineEdit>(dialog, "lineEdit_user")->setText(QStringLiteral("10001"));
    Child<QLineEdit>(dialog, "lineEdit_password")->setText(QStringLiteral("secret"));
    // Both fields are filled and the agreement box is left alone, so that the agreement, not an
    // empty field, is what holds up the sign-in.
    Child<QPushButton>(dialog, "signin")->click();
    return dialog;
}

QWidget *LoginRefused()
{
    LoginDialog *dialog = Login();
    dialog->show();
    Child<QLineEdit>(dialog, "lineEdit_user")->setText(QStringLiteral("10001"));
    Child<QLineEdit>(dialog, "lineEdit_password")->setText(QStringLiteral("wrong"));
    // Ticked before the click, so that the sign-in gets past the agreement and it is the password
    // that is refused.
    Child<CheckButton>(dialog, "check_protocol")->SetChecked(true);
    Child<QPushButton>(dialog, "signin")->click();
    return dialog;
}

QWidget *LoginBySms()
{
    LoginDialog *dialog = Login();
    dialog->show();
    // Changes to the phone form before the number is entered and a code requested; no code is
    // typed, so the entry ends there.
    Child<QPushButton>(dialog, "msglogin")->click();
    Child<QLineEdit>(dialog, "lineEdit_iphone")->setText(QStringLiteral("13800000001"));
    Child<CustomButton>(dialog, "btn_verifycode")->click();
    return dialog;
}

// The signed-in account as the user-information thread stores it, with a face.
void StoreAccount()
{
    UserInfo user;
    user.userId = QString::number(FakeApi::kUserId);
    user.userName = QStringLiteral("云端用户小王");
    user.vipMark = 1023;
    user.vipExpire = QDateTime::currentSecsSinceEpoch() + 365 * 86400;
    user.spaceUsed = QStringLiteral("36.88GB");
    user.spaceTotal = QStringLiteral("2.19TB");
    // Both figures in GB: 2.19 TB * 1024 = 2242.56 GB, which gives a ratio of about 0.0164. It has
    // to be kept in step with the two texts above.
    user.spaceUsedRatio = 36.88 / 2242.56;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
    const QString path = GetHeadImagePath(user.userId);
    // QImage::save() does not create missing directories, so the folder is made first.
    QDir().mkpath(QFileInfo(path).path());
    QImage face(96, 96, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the fill sets each of them before anything is
    // drawn.
    face.fill(QColor(255, 163, 26));
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(48, 38), 18, 18);
    // Reaches from y = 62 to 112, beyond the 96-pixel image, so the lower part is cut off and
    // shoulders remain under the head.
    painter.drawEllipse(QRectF(18, 62, 60, 50));
    // Painting ends here so that the painter is no longer active on the image when it is saved.
    painter.end();
    face.save(path, "PNG");
}

QWidget *AccountInformation()
{
    // Comes first, so that the dialog finds the user and the portrait in place when it is
    // constructed.
    StoreAccount();
    return new BindMobileDialog(nullptr, QString());
}

QWidget *BindMobile(const QString &password, bool notice)
{
    GalleryService::Api();
    return new BindMobileDetailDialog(nullptr, password, notice);
}

// A binding needs the login: signed in for the one request, with a wrong code.
QWidget *BindMobileRefused()
{
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session
        = service.Edit([](FakeState &state) { return state.SignIn(FakeApi::kUserId); });
    // Gives the client the cookie of the session just opened, so that the binding request counts
    // as signed in.
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(FakeApi::kUserId),
        0);
    auto *dialog = new BindMobileDetailDialog(nullptr, QString(), false);
    dialog->show();
    Child<QLineEdit>(dialog, "lineEdit_password")->setText(QStringLiteral("secret"));
    Child<QLineEdit>(dialog, "lineEdit_iphone")->setText(QStringLiteral("13900000004"));
    Child<QLineEdit>(dialog, "lineEdit_verifycode")->setText(QStringLiteral("000000"));
    Child<QPushButton>(dialog, "confirm")->click();
    // After the click, because the request needs the login, and before returning, so that entries
    // built later do not start signed in.
    FakeApi::SignOutClient();
    return dialog;
}
} // namespace

VYN_GALLERY("login_window", [] { return Login(); });
VYN_GALLERY("login_window_agreement_tip", LoginWithoutAgreement);
VYN_GALLERY("login_window_refused", LoginRefused);
VYN_GALLERY("login_window_sms", LoginBySms);
VYN_GALLERY("account_information", AccountInformation);
VYN_GALLERY("bind_mobile", [] { return BindMobile(QString(), false); });
VYN_GALLERY("bind_mobile_optional", [] { return BindMobile(QStringLiteral("0123"), true); });
VYN_GALLERY("bind_mobile_refused", BindMobileRefused);
