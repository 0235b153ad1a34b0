#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/login/BindMobileDetailDialog.h"
#include "client/login/BindMobileDialog.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/SmsCountdown.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "testing/support/CaptchaClicks.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr qint64 kUserId = FakeApi::kUserId; // password "secret"
const QByteArray kCodePath = "/app/1.0/windows/1.0/code/sms/mobile";
const QByteArray kBindPath = "/app/1.0/windows/1.0/user/bind_mobile";
const QString kPhone = QStringLiteral("13700000009");

// The same form as the bind request's passwd field: SHA-1 as lowercase hex.
QString Digest(const QByteArray &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex());
}

} // namespace

using DialogTest::Child;
using DialogTest::Click;

class TestBindMobile : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;

    // The passport's requests to a path, oldest first.
    QList<FakeRequest> Requests(const QByteArray &path) const
    {
        return m_api.RequestsTo(QStringLiteral("POST"), path);
    }

    static QString Warning(QWidget *dialog)
    {
        // A hidden tip counts as no warning, even if it still holds text. Line breaks are taken
        // out so that expected texts need not follow how the tip wraps.
        auto *tip = dialog->findChild<TriangleTip *>();
        return tip && tip->isVisible() ? tip->GetText().remove(QLatin1Char('\n')) : QString();
    }

    // The field whose warning mark shows, by name; empty when none does.
    static QString WarnedField(QWidget *dialog)
    {
        for (auto *field : dialog->findChildren<myLineEditWithWarning *>()) {
            for (QLabel *mark : field->findChildren<QLabel *>()) {
                // Asks about visibility within the field, so the answer does not depend on whether
                // the dialog itself is on screen. Any label shown inside the field counts as its
                // mark.
                if (mark->isVisibleTo(field))
                    return field->objectName();
            }
        }
        return QString();
    }

    // Callers check the outcome as soon as this returns, without waiting, so the request has to be
    // finished within the click.
    static void AskForCode(BindMobileDetailDialog &dialog, const QString &phone)
    {
        Child<QLineEdit>(&dialog, "lineEdit_iphone")->setText(phone);
        Click(Child<CustomButton>(&dialog, "btn_verifycode"));
    }

    // The password field is filled even where the dialog hides it because it was given a digest;
    // such callers pass an empty string.
    void Bind(BindMobileDetailDialog &dialog, const QString &code, const QString &password)
    {
        Child<QLineEdit>(&dialog, "lineEdit_verifycode")->setText(code);
        Child<QLineEdit>(&dialog, "lineEdit_password")->setText(password);
        Click(Child<QPushButton>(&dialog, "confirm"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // The short tick lets the countdown run out within the five seconds that QTRY_VERIFY waits
        // by default.
        SmsCountdown::SetTickForTest(10);
    }

    void init()
    {
        m_api.Service().ClearRequests();
        m_api.Service().ClearFaults();
        m_api.Service().Edit([](FakeState &state) {
            // typedPasswordBindsThePhone() leaves its number in this record, and the following
            // tests need an account without one.
            state.Record(kUserId).profile.mobile.clear();
            // Edit() hands on the value of the lambda, which other calls use to read the record.
            // Here the value is ignored.
            return 0;
        });
        UserInfo user;
        user.userId = QString::number(kUserId);
        user.userName = QStringLiteral("tester");
        // Replaces whatever user the previous test left, so the mobile field starts out empty.
        DataCenter::GetInstance()->SetUserInfo(user, false, true);
    }

    void layoutFollowsTheKnownPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("asksForPassword");
        // A known digest makes the password row unnecessary, and the dialog is 35 pixels lower
        // without it: 280 instead of 315.
        QTest::newRow("known") << Digest("secret") << QSize(477, 280) << false;
        QTest::newRow("asked") << QString() << QSize(477, 315) << true;
    }

    void layoutFollowsTheKnownPassword()
    {
        QFETCH(QString, password);
        QFETCH(QSize, size);
        QFETCH(bool, asksForPassword);
        BindMobileDetailDialog dialog(nullptr, password, false);
        dialog.show();
        QCOMPARE(dialog.size(), size);
        QCOMPARE(Child<QWidget>(&dialog, "widget_password")->isVisible(), asksForPassword);
    }

    void typedPasswordBindsThePhone()
    {
        BindMobileDetailDialog dialog(nullptr, QString(), true);
        dialog.show();
        // The blanks must be dropped before sending: the code is looked up below under kPhone,
        // which is the same number without them.
        AskForCode(dialog, QStringLiteral(" 137 0000 0009 "));
        auto *codeButton = Child<CustomButton>(&dialog, "btn_verifycode");
        QVERIFY(!codeButton->isEnabled());
        // No message is really sent, so the test takes the code from the fake, which files it by
        // number and purpose.
        const QString code = m_api.Passport().PendingSmsCode(kPhone, "bind_mobile");
        QVERIFY(!code.isEmpty());
        const FakeRequest codeRequest = Requests(kCodePath).first();
        QCOMPARE(codeRequest.form.value("tpl"), QStringLiteral("bind_mobile"));
        // A first request carries no captcha answer; these two fields appear only after a captcha
        // has been solved.
        QVERIFY(!codeRequest.form.contains("code") && !codeRequest.form.contains("sid"));

        Bind(dialog, code, QStringLiteral("secret"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const FakeRequest bind = Requests(kBindPath).first();
        // What goes out is the digest, not the password as typed.
        QCOMPARE(bind.form.value("passwd"), Digest("secret"));
        QCOMPARE(bind.userId, kUserId); // sent with the login cookie
        // The number has to arrive in two places: the service's record here and the client's own
        // copy of the user below.
        QCOMPARE(
            m_api.Service().Edit([](FakeState &s) { return s.Record(kUserId).profile.mobile; }),
            kPhone);
        UserInfo user;
        DataCenter::GetInstance()->GetUserInfo(&user);
        QCOMPARE(user.mobile, kPhone);
        QVERIFY(!user.bindMobile);
    }

    void refusalsPointAtTheirField_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("warning");
        // Each row gets one thing wrong and the rest right, so the marked field can only be due to
        // that one.
        QTest::newRow("wrong password") << "guess" << true << "lineEdit_password"
                                        << "登录密码错误";
        QTest::newRow("wrong code") << "secret" << false << "lineEdit_verifycode"
                                    << "验证码错误";
        QTest::newRow("no password") << "" << true << "lineEdit_password"
                                     << "请输入您的密码";
    }

    void refusalsPointAtTheirField()
    {
        QFETCH(QString, password);
        QFETCH(bool, rightCode);
        QFETCH(QString, field);
        QFETCH(QString, warning);
        BindMobileDetailDialog dialog(nullptr, QString(), false);
        dialog.show();
        AskForCode(dialog, kPhone);
        const QString code = m_api.Passport().PendingSmsCode(kPhone, "bind_mobile");
        Bind(dialog, rightCode ? code : QStringLiteral("000000"), password);
        // Rejected is also the result of a dialog that nobody has closed, so this says only that
        // the binding was not accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(WarnedField(&dialog), field);
        QCOMPARE(Warning(&dialog), warning);
        UserInfo user;
        DataCenter::GetInstance()->GetUserInfo(&user);
        // A refused binding must not leave the number in the client's copy of the user.
        QVERIFY(user.mobile.isEmpty());
    }

    void blankFieldsCountAsEmpty()
    {
        BindMobileDetailDialog dialog(nullptr, Digest("secret"), false);
        dialog.show();
        // Three blanks are treated like an empty field: the dialog warns and sends nothing.
        AskForCode(dialog, QStringLiteral("   "));
        QCOMPARE(Warning(&dialog), QStringLiteral("请输入手机号"));
        QVERIFY(Requests(kCodePath).isEmpty());
        // With a proper number in place, the blank code is what the next warning has to be about.
        Child<QLineEdit>(&dialog, "lineEdit_iphone")->setText(kPhone);
        Bind(dialog, QStringLiteral(" "), QString());
        QCOMPARE(Warning(&dialog), QStringLiteral("请输入您的验证码"));
        QVERIFY(Requests(kBindPath).isEmpty());
    }

    void failedCodeRequestFreesTheButtonQuietly()
    {
        // The fake answers the code request with status 502, a failure without a usable reply from
        // the service.
        m_api.Service().SetFault("POST", "passport", kCodePath, FakeFault::WithStatus(502));
        BindMobileDetailDialog dialog(nullptr, Digest("secret"), false);
        dialog.show();
        AskForCode(dialog, kPhone);
        auto *codeButton = Child<CustomButton>(&dialog, "btn_verifycode");
        // The user can try again at once: no countdown starts, the caption changes to a repeat,
        // and no tip appears.
        QVERIFY(codeButton->isEnabled());
        QCOMPARE(codeButton->text(), QStringLiteral("重新获取验证码"));
        QVERIFY(Warning(&dialog).isEmpty());
    }

    void captchaIsOfferedOnce()
    {
        m_api.Passport().SetCaptchaForMobile(kPhone, true);
        BindMobileDetailDialog dialog(nullptr, Digest("secret"), false);
        dialog.show();
        bool offered = false;
        // The answer has to be arranged before the click, because the captcha is modal and opens
        // while AskForCode() is still running.
        DialogTest::WhenModal<ChineseVerifyDialog>([this, &offered](ChineseVerifyDialog *captcha) {
            offered = true;
            CaptchaClicks::Answer(*captcha, m_api.Captcha().LastAnswer());
        });
        AskForCode(dialog, kPhone);
        QVERIFY(offered);
        // The last request is the one repeated after the captcha, so it must carry both the answer
        // and the captcha's session.
        const FakeRequest answered = Requests(kCodePath).last();
        QVERIFY(!answered.form.value("code").isEmpty());
        QVERIFY(!answered.form.value("sid").isEmpty());
        QVERIFY(!m_api.Passport().PendingSmsCode(kPhone, "bind_mobile").isEmpty());
        auto *codeButton = Child<CustomButton>(&dialog, "btn_verifycode");
        QVERIFY(!codeButton->isEnabled()); // the countdown runs

        // A second demand in the same dialog is shown, not offered again.
        QTRY_VERIFY(codeButton->isEnabled());
        // The fake still demands a captcha for this number. This time the dialog shows the demand
        // as a warning at the phone field.
        Click(codeButton);
        QCOMPARE(Warning(&dialog), QStringLiteral("请输入验证码"));
        QCOMPARE(WarnedField(&dialog), QStringLiteral("lineEdit_iphone"));
        // init() does not reset this demand, so it is lifted here for any other test that uses
        // kPhone with the same fake.
        m_api.Passport().SetCaptchaForMobile(kPhone, false);
    }

    void accountViewWaitsForTheFace()
    {
        // Overrides the user set by init() with an empty one, to see the view while no account is
        // known.
        DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true);
        BindMobileDialog empty(nullptr, QString());
        // True means that the view still lacks something and has to be updated again. It is true
        // without a user and without a face image, and turns false once both are there.
        QVERIFY(empty.UpdateUser());
        QCOMPARE(empty.size(), QSize(350, 261));

        UserInfo user;
        user.userId = QString::number(kUserId);
        user.userName = QStringLiteral("tester");
        user.spaceUsed = QStringLiteral("1.5GB");
        user.spaceTotal = QStringLiteral("2TB");
        user.spaceUsedRatio = 0.25;
        DataCenter::GetInstance()->SetUserInfo(user, false, false);
        BindMobileDialog account(nullptr, QString());
        QVERIFY(account.UpdateUser()); // no face image yet
        // The id in the label comes from userId, so this text holds only while FakeApi::kUserId is
        // 10001.
        QCOMPARE(Child<QLabel>(&account, "id")->text(), QStringLiteral("Vyn号_10001"));
        QCOMPARE(Child<QLabel>(&account, "labelspace")->text(), QStringLiteral("已用1.5GB/2TB"));
        const QString face = GetHeadImagePath(user.userId);
        // The directory for the image may not exist yet, and QImage::save() does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(face).path()));
        // The format is named outright, so the file is a PNG whatever the ending of the path.
        QImage(8, 8, QImage::Format_RGB32).save(face, "PNG");
        QVERIFY(!account.UpdateUser());
        // A left-over image would make the check for a missing face fail on the next run.
        QFile::remove(face);
    }
};

VYN_TEST_MAIN(TestBindMobile)
#include "tst_bindmobile.moc"
