/*
 * Tests the second login step, where a code sent by SMS completes the sign-in, against a local
 * fake service reached through the application proxy. Asking for a code starts a countdown on the
 * button and leaves the code in m_twoStep, from which signIn() reads it back to type it. A
 * successful login is followed from the dialog into DataCenter and on to the service's own session
 * table. DataCenter and the service outlive a single test, so init() resets the stored login, the
 * routes and the request log.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/twosteplogindialog.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeTwoStep.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>

using DialogTest::Child;
using DialogTest::Click;

class TestTwoStepLoginDialog : public QObject
{
    Q_OBJECT

    static constexpr qint64 kUserId = 10001;
    FakeService m_service;
    FakeTwoStep m_twoStep;

    static TriangleTip *Tip(twosteplogindialog &dialog)
    {
        return dialog.findChild<TriangleTip *>();
    }

    // Puts the code in with setText() rather than key strokes, so blanks and tabs arrive in the
    // field as given; a typed tab would move the focus instead. Confirming follows at once.
    void EnterCode(twosteplogindialog &dialog, const QString &code)
    {
        auto *edit = dialog.findChild<myLineEditWithWarning *>("editVerifyCode");
        edit->setText(code);
        Click(Child<QPushButton>(&dialog, "btnConfirm"));
    }

    // Collects the logged requests whose path matches exactly, in the order of the log. An empty
    // list means that nothing was sent there.
    QList<FakeRequest> RequestsTo(const QByteArray &path) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_service.Requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

    // Asks the service whose session the stored cookies belong to, which shows that the login is
    // real and not just filled in on the client.
    qint64 SessionUserOf(const LoginInfo &login)
    {
        QMap<QByteArray, QByteArray> cookies;
        for (const QString &pair : login.cookies.value("cookie").split(';')) {
            // The split is at the first equals sign, so a value may contain more of them:
            // "a=1;b=x=y" gives a the value 1 and b the value x=y. Pieces without one are skipped.
            if (pair.contains('='))
                cookies.insert(pair.section('=', 0, 0).toLatin1(), pair.section('=', 1).toLatin1());
        }
        return m_service.Edit([&cookies](FakeState &state) { return state.SessionUser(cookies); });
    }

private slots:
    void initTestCase()
    {
        // The fake service acts as an HTTP proxy and the tests compare form fields as text, hence
        // neither HTTPS nor encoded requests.
        SettingManager::GetInstance()->SetUseHttps(false);
        SettingManager::GetInstance()->SetEncodeRequests(false);
        // The dialogs under test sign in as this account, so the service has to know it.
        m_service.Edit([](FakeState &state) { state.AddAccount(kUserId, "demo", "secret"); });
        QVERIFY(m_service.Start());
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void init()
    {
        m_twoStep.AddRoutes(m_service);
        m_service.ClearRequests();
        // Without this, a refused sign-in could find the user id of an earlier accepted row, and
        // the check for an empty id would fail.
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
    }

    void cleanupTestCase() { m_service.Stop(); }

    void maskedMobile_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("shown"); // null: the form's placeholder stays
        // The first three and last two characters stay and the rest become stars: 11 characters
        // give 3 + 6 stars + 2, the 14 with country code give 3 + 9 stars + 2, and five leave
        // nothing to hide.
        QTest::newRow("eleven digits") << "13812345678"
                                       << "138******78";
        QTest::newRow("five characters, no star") << "12345"
                                                  << "12345";
        QTest::newRow("with country code") << "+8613812345678"
                                           << "+86*********78";
        // Four characters are fewer than the 3 + 2 that stay readable, so the number is not shown
        // at all.
        QTest::newRow("four characters") << "1234" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void maskedMobile()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, shown);
        // A dialog without a number supplies the placeholder text, so the test need not repeat the
        // form's wording.
        twosteplogindialog placeholder(nullptr, "10001", QString());
        twosteplogindialog dialog(nullptr, "10001", mobile);
        const QString text = dialog.findChild<QLabel *>("labelMobile")->text();
        QCOMPARE(text,
                 shown.isNull() ? placeholder.findChild<QLabel *>("labelMobile")->text() : shown);
    }

    void countdown()
    {
        twosteplogindialog dialog(nullptr, QString::number(kUserId), "13812345678");
        dialog.show();
        QPushButton *button = Child<QPushButton>(&dialog, "btnVerifyCode");
        QTest::mouseClick(button, Qt::LeftButton);
        // The request is finished when the click returns, so the code can be read without waiting.
        QCOMPARE(m_twoStep.SentCode(kUserId).size(), 6);
        // The whole form is compared, so an extra field fails the test as much as a missing one.
        QCOMPARE(RequestsTo("/app/1.0/windows/1.0/code/sms/login")[0].form,
                 (QMap<QString, QString>{
                     {"tpl", "login_from_two_step"}, {"user_id", "10001"}, {"cv21", "2"}}));

        // Finds the countdown timer through the event dispatcher, which knows the timers
        // registered for the dialog itself. Its id is needed below to send ticks that the dialog
        // takes for its own.
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&dialog);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers[0].interval, 1000);
        QCOMPARE(timers[0].timerType, Qt::CoarseTimer);
        // The ticks are delivered by hand: 61 of them end the countdown.
        for (int tick = 0; tick <= 60; ++tick) {
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->text(), QStringLiteral("%1秒后重新获取").arg(60 - tick));
            QTimerEvent event(timers[0].timerId);
            QCoreApplication::sendEvent(&dialog, &event);
        }
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("重新获取验证码"));
        // The timer must be gone too, or it would go on firing after the countdown.
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(&dialog).isEmpty());
    }

    void codeReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        // Both true and the number 1 count as sent. The number 2 is refused although it is not
        // zero, so a mere test for a nonzero state would not do.
        QTest::newRow("state true") << QByteArray(R"({"state":true})") << true << QString();
        QTest::newRow("state 1") << QByteArray(R"({"state":1})") << true << QString();
        QTest::newRow("state 2") << QByteArray(R"({"state":2,"error":"x"})") << false << "x";
        QTest::newRow("refused") << QByteArray(R"({"state":false,"error":"发送太频繁"})") << false
                                 << "发送太频繁";
    }

    void codeReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        // Takes the place of the route added in init(), so the dialog gets exactly the reply of
        // this row.
        m_service.AddRoute(
            "POST",
            "passport",
            "/app/1.0/windows/1.0/code/sms/login",
            [reply](const FakeRequest &, FakeReply &out) { out.body = reply; },
            FakeService::Access::Open);
        twosteplogindialog dialog(nullptr, "10001", "13812345678");
        dialog.show();
        QPushButton *button = Child<QPushButton>(&dialog, "btnVerifyCode");
        QTest::mouseClick(button, Qt::LeftButton);
        // A refused request stops the countdown at once, so the user can ask again.
        QCOMPARE(button->isEnabled(), !sent);
        QCOMPARE(Tip(dialog)->isVisible(), !sent);
        if (!sent)
            QCOMPARE(Tip(dialog)->GetText(), error);
    }

    void signIn_data()
    {
        // "%1" stands for the code sent, "%2" for it with a blank inside.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("the code") << "%1" << true << QString();
        // With the code 123456 this becomes " 123 456 " and a tab, so blanks at the ends and in
        // the middle must go.
        QTest::newRow("the code with spaces") << " %2 \t" << true << QString();
        // Seven characters cannot equal the six-character code, whatever code the service happened
        // to send.
        QTest::newRow("a wrong code") << "000000x" << false << "短信验证码错误";
        QTest::newRow("only spaces") << "  " << false << "验证码不能为空";
    }

    // Requests a code, types a variant of it and checks three places: the dialog's result, the
    // login kept in DataCenter and the request that reached the service.
    void signIn()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        twosteplogindialog dialog(nullptr, QString::number(kUserId), "13812345678");
        dialog.show();
        Click(Child<QPushButton>(&dialog, "btnVerifyCode"));
        // The code exists only after the click above, so it has to be read here and cannot be part
        // of the data rows.
        const QString code = m_twoStep.SentCode(kUserId);
        EnterCode(dialog,
                  QString(typed)
                      .replace("%1", code)
                      .replace("%2", code.left(3) + QLatin1Char(' ') + code.mid(3)));

        QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        QCOMPARE(login.userId, accepted ? QStringLiteral("10001") : QString());
        const QList<FakeRequest> logins = RequestsTo("/app/1.0/windows/1.0/login/vip");
        // Input that is empty once its blanks are removed is refused on the client, so no login
        // request may be logged.
        if (error == QStringLiteral("验证码不能为空")) {
            QVERIFY(logins.isEmpty());
        } else {
            QCOMPARE(logins.size(), 1);
            // The accepted rows must send the bare code, which shows that the blanks were removed
            // before sending.
            QCOMPARE(logins[0].form.value("code"), accepted ? code : QStringLiteral("000000x"));
            QCOMPARE(logins[0].form.value("app"), QStringLiteral("windows"));
        }
        if (accepted) {
            // The stored login is a live session of the service.
            QCOMPARE(SessionUserOf(login), kUserId);
        } else {
            QVERIFY(Tip(dialog)->isVisible());
            QCOMPARE(Tip(dialog)->GetText(), error);
        }
    }
};

VYN_TEST_MAIN(TestTwoStepLoginDialog)
#include "tst_twosteplogindialog.moc"
