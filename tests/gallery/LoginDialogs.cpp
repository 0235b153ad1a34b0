// Gallery entries of the login dialogs. The captcha, the two-step check and
// the country list come from the gallery's fake service.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/SettingManager.h"
#include "client/login/AccountLoginView.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/login/selectcountrydialog.h"
#include "client/login/twosteplogindialog.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/CaptchaClicks.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Builds each login dialog in one chosen state and returns it to the gallery. Builders start the
// fake service where their dialog needs it, construct the dialog, then drive it through its own
// slots or child widgets, so that its own code produces what is shown. The registrations at the
// end tie an entry name to a builder; lambdas fix the argument where one builder serves two
// entries.
constexpr qint64 kUserId = 10001;

// The returned object is dropped: callers need only the call itself, made before they construct
// their dialog.
void StartService()
{
    GalleryService::Api();
}

QWidget *SavedAccounts()
{
    QFile file(SettingManager::GetInstance()->GetAccountFilePath());
    // WriteOnly truncates, so accounts from an earlier run are gone before the view is built.
    // user_num has to match the number of [userN] sections, and the three ids differ in form: a
    // number, a mail address and a phone number.
    if (file.open(QIODevice::WriteOnly)) {
        file.write("[General]\nuser_num=3\nuser_id=10001\n"
                   "[user0]\nuser_id=10001\npassword=a\n"
                   "[user1]\nuser_id=demo@vyn.example\npassword=b\n"
                   "[user2]\nuser_id=13800000000\npassword=c\n");
        file.close();
    }
    QWidget *panel = Gallery::Panel(280, 130);
    auto *view = new AccountLoginView(nullptr, 100);
    view->setParent(panel);
    view->setStyleSheet(view->styleSheet() + QStringLiteral("background:#ffffff;"));
    // Only position and width are chosen here; the height is the one the view has before
    // LayoutList() runs.
    view->setGeometry(20, 15, 240, view->height());
    view->LayoutList();
    return panel;
}

QWidget *Captcha()
{
    StartService();
    auto *dialog = new ChineseVerifyDialog(nullptr, 0);
    CaptchaClicks::Choose(*dialog, QStringLiteral("37"));
    return dialog;
}

QWidget *CaptchaAbnormal()
{
    StartService();
    auto *dialog = new ChineseVerifyDialog(nullptr, 2);
    // Hands over a failed result directly, so no characters need to be picked and no answer
    // awaited.
    dialog->slot_get_result(false, QStringLiteral("验证码错误，请重新输入"));
    return dialog;
}

QWidget *TwoStep(bool refused)
{
    StartService();
    auto *dialog = new twosteplogindialog(nullptr, QString::number(kUserId), "13812345678");
    dialog->show();
    // Confirming with the code field untouched gives the empty-code entry; the other branch
    // presses the button that asks for a code.
    if (refused)
        dialog->on_btnConfirm_clicked();
    else
        dialog->onBtnVerifyCodeClicked();
    return dialog;
}

QWidget *SafeVerify(const QString &typed)
{
    auto *dialog = new SafeVerifyWnd(nullptr);
    // Tests for null, not for empty: QString() leaves the dialog as constructed, while "12345" is
    // typed and confirmed. An empty but non-null string would be confirmed too.
    if (!typed.isNull()) {
        dialog->findChild<QLineEdit *>(QStringLiteral("oldlineEdit"))->setText(typed);
        dialog->onOkClick();
    }
    return dialog;
}

QWidget *CountryPicker()
{
    StartService();
    return new selectcountrydialog(nullptr, 1, QStringLiteral("CN"));
}

QWidget *UpgradeVideo()
{
    const QString text = QStringLiteral(
        "在线预览视频时，可能需要进行视频转码，根据VIP等级享受不同级别的转码速度，购买/升级前请详细"
        "阅读<a href=\"http://vip.vyn.example/?ct=info&ac=information&tab=review\" "
        "style=\"color:rgb(36,173,255);text-decoration:none;\">《在线预览视频特权》</a>介绍");
    return new CUpgrateVipDlg(
        nullptr, QStringLiteral("使用该功能，请升级至VIP进行体验"), text, false, QString());
}
} // namespace

VYN_GALLERY("accountloginview", SavedAccounts);
VYN_GALLERY("chineseverify", Captcha);
VYN_GALLERY("chineseverify_abnormal", CaptchaAbnormal);
VYN_GALLERY("twosteplogin", [] { return TwoStep(false); });
VYN_GALLERY("twosteplogin_empty_code", [] { return TwoStep(true); });
VYN_GALLERY("safeverify", [] { return SafeVerify(QString()); });
VYN_GALLERY("safeverify_short_key", [] { return SafeVerify(QStringLiteral("12345")); });
VYN_GALLERY("selectcountry", CountryPicker);
VYN_GALLERY("upgradevip", UpgradeVideo);
VYN_GALLERY("upgradevip_space", [] {
    return new CUpgrateVipDlg(
        nullptr,
        QStringLiteral("存储空间不足"),
        QStringLiteral("升级为年费VIP可获得额外赠送存储空间，也可以购买空间卡进行扩容。"),
        true,
        QStringLiteral("购买空间卡"));
});
VYN_GALLERY("upgradevip_heading_only", [] {
    return new CUpgrateVipDlg(
        nullptr, QStringLiteral("使用该功能，请升级至VIP进行体验"), QString(), true, QString());
});
