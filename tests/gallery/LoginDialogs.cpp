// Gallery entries of the login dialogs. The captcha, the two-step check and
// the country list come from a fake service that the first of them starts.
#include "Gallery.h"
#include "client/core/SettingManager.h"
#include "client/login/AccountLoginView.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/login/selectcountrydialog.h"
#include "client/login/twosteplogindialog.h"
#include "client/widgets/ImageButton.h"
#include "common/CLabelButton.h"
#include "testing/fakeservice/FakeCaptcha.h"
#include "testing/fakeservice/FakeCountries.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeTwoStep.h"

#include <QFile>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTest>

namespace {
constexpr qint64 kUserId = 10001;

// Lives until the gallery ends; the dialogs ask it through the proxy setting.
void StartService()
{
    static FakeService *service = nullptr;
    if (service)
        return;
    service = new FakeService;
    static FakeCaptcha captcha;
    static FakeTwoStep twoStep;
    captcha.AddRoutes(*service);
    twoStep.AddRoutes(*service);
    FakeCountries::AddRoutes(*service);
    service->Edit([](FakeState &state) { state.AddAccount(kUserId, "demo", "demo123"); });
    service->Start();
    SettingManager::GetInstance()->SetUseHttps(false);
    SettingManager::GetInstance()->SetEncodeRequests(false);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service->Port()));
}

QWidget *SavedAccounts()
{
    QFile file(SettingManager::GetInstance()->GetAccountFilePath());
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
    view->setGeometry(20, 15, 240, view->height());
    view->LayoutList();
    return panel;
}

// Clicks the centres of grid cells, as a user picks characters.
void PickCharacters(ChineseVerifyDialog *dialog, const QList<int> &ids)
{
    auto *grid = dialog->findChild<ImageButton *>(QStringLiteral("verify_code"));
    const int cellWidth = (grid->width() - 4) / 5;
    const int rowHeight = (grid->height() - 2) / 2;
    for (int id : ids) {
        QTest::mouseClick(grid,
                          Qt::LeftButton,
                          {},
                          QPoint((id % 5) * (cellWidth + 1) + cellWidth / 2,
                                 (id / 5) * (rowHeight + 2) + rowHeight / 2));
    }
}

QWidget *Captcha()
{
    StartService();
    auto *dialog = new ChineseVerifyDialog(nullptr, 0);
    PickCharacters(dialog, {3, 7});
    return dialog;
}

QWidget *CaptchaAbnormal()
{
    StartService();
    auto *dialog = new ChineseVerifyDialog(nullptr, 2);
    dialog->slot_get_result(false, QStringLiteral("验证码错误，请重新输入"));
    return dialog;
}

QWidget *TwoStep(bool refused)
{
    StartService();
    auto *dialog = new twosteplogindialog(nullptr, QString::number(kUserId), "13812345678");
    dialog->show();
    if (refused)
        dialog->on_btnConfirm_clicked();
    else
        dialog->onBtnVerifyCodeClicked();
    return dialog;
}

QWidget *SafeVerify(const QString &typed)
{
    auto *dialog = new SafeVerifyWnd(nullptr);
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
