/*
 * Drives the click-to-answer captcha dialog against a fake service that the test starts itself.
 * Clicks fill up to four places, the dialog reports the digits through signal_get_result, and a
 * parent widget posts them and hands the verdict to slot_get_result, which either accepts the
 * dialog or leaves it open on a new challenge. The fake captcha issues the challenges and also
 * checks the answers, so a test can ask it for the right one. The codec, routes and proxy set up
 * in initTestCase serve the whole run.
 */
#include "client/api/Requester.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/ChineseVerifyDialog.h"
#include "client/login/PassportRequests.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/ImageButton.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/EcBodyCodec.h"
#include "testing/fakeservice/FakeCaptcha.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/CaptchaClicks.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>

namespace {
const char kCodePath[] = "/app/1.0/windows/1.0/code/sms/mobile";

// The session the captcha host handed out, as the login form sends it.
QString SessionId()
{
    // The cookies are one text of name=value pairs split at semicolons. Section 1 runs from the
    // first equals sign to the end, so a value that contains another one stays whole. Without a
    // PHPSESSID pair the result is empty.
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    for (const QString &pair : login.cookies.value(QStringLiteral("cookie")).split(';')) {
        if (pair.startsWith(QLatin1String("PHPSESSID")))
            return pair.section(QLatin1Char('='), 1);
    }
    return QString();
}
} // namespace

// An owner as the login form is one: it repeats its request with each answer
// and hands the service's verdict back.
class CaptchaParent : public QWidget
{
    Q_OBJECT
public:
    // Not owned. The test sets it before the first answer arrives, because OnAnswer calls through
    // it.
    ChineseVerifyDialog *dialog = nullptr;
    // Each answer as code/type, such as 2468/0, in the order received.
    QStringList answers;

    void OnAnswer(QString code, int type)
    {
        answers << QStringLiteral("%1/%2").arg(code).arg(type);
        const QString form = Requester::FormText(
            {{"mobile", "13800000000"}, {"code", code}, {"sid", SessionId()}});
        QByteArray reply;
        // The verdict is given before this slot returns, so it reaches the dialog while its signal
        // is still being emitted. A failed request or a body that is not JSON counts as a refusal,
        // since an empty object yields false and an empty text.
        const bool answered = PassportRequests::Post(QString::fromLatin1(kCodePath), form, &reply);
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        dialog->slot_get_result(answered && object.value("state").toBool(),
                                object.value("error").toString());
    }
};

class TestChineseVerifyDialog : public QObject
{
    Q_OBJECT

    FakeService m_service;
    // Created in initTestCase and owned by this class; the passport route reads it when a request
    // comes in.
    FakeCaptcha *m_captcha = nullptr;

    static int FilledPlaces(ChineseVerifyDialog &dialog)
    {
        // An empty place holds a null pixmap, so the pixmaps that are set number the digits still
        // chosen.
        int filled = 0;
        for (const char *name : {"pic1", "pic2", "pic3", "pic4"}) {
            const QPixmap picture = dialog.findChild<QLabel *>(name)->pixmap(Qt::ReturnByValue);
            filled += picture.isNull() ? 0 : 1;
        }
        return filled;
    }

    static QLabel *ErrorTip(ChineseVerifyDialog &dialog)
    {
        return dialog.findChild<QLabel *>("error_tip");
    }

private slots:
    void initTestCase()
    {
        // The settings come first because the codec configuration is built from them. Plain HTTP
        // lets the fake, acting as the proxy, receive the request itself; HTTPS would ask it for a
        // tunnel instead.
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetUseHttps(false);
        settings->SetEncodeRequests(true);
        StringEncrypt::Configure(CodecConfig(settings));
        StringEncrypt::GetInstance()->Init();
        m_service.SetCodec(std::make_shared<EcBodyCodec>());
        m_captcha = new FakeCaptcha;
        m_captcha->AddRoutes(m_service);
        m_service.AddRoute(
            "POST",
            "passport",
            kCodePath,
            [this](const FakeRequest &request, FakeReply &reply) {
                // The request goes along with the code because it carries the sid of the session
                // that is answering.
                if (m_captcha->Check(request, request.form.value("code")))
                    reply.SetJson({{"state", true}});
                else
                    reply.SetJson({{"state", false}, {"errno", 40103000}, {"error", "验证码错误"}});
            },
            FakeService::Access::Open);
        QVERIFY(m_service.Start());
        // The port can be read only once the service runs. As the application's proxy, the fake
        // gets requests for whatever host the client addresses.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void cleanupTestCase()
    {
        // The service stops first, since its route calls into the captcha that is deleted next.
        m_service.Stop();
        delete m_captcha;
    }

    void gridHitTest_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("id");
        // Five columns take 5 * 56 + 4 = 284 pixels and two rows 2 * 49 + 2 = 100. Column c begins
        // at 57 * c, and an id is row * 5 + column, or -1 outside the cells.
        const QSize grid(284, 100); // columns of 56 with 1-pixel gaps, rows of 49 with 2
        QTest::newRow("top left") << QPoint(0, 0) << grid << 0;
        QTest::newRow("right edge of column 0") << QPoint(56, 20) << grid << 0;
        QTest::newRow("the pixel after it is column 1") << QPoint(57, 20) << grid << 1;
        QTest::newRow("right edge of the last column") << QPoint(284, 20) << grid << 4;
        QTest::newRow("beyond the last column") << QPoint(285, 20) << grid << -1;
        QTest::newRow("bottom of row 0") << QPoint(10, 49) << grid << 0;
        QTest::newRow("gap between the rows") << QPoint(10, 50) << grid << -1;
        QTest::newRow("top of row 1") << QPoint(10, 51) << grid << 5;
        QTest::newRow("last cell") << QPoint(284, 100) << grid << 9;
        QTest::newRow("below the grid") << QPoint(10, 101) << grid << -1;
        // At 144 by 52 a cell measures 28 by 25, so column 1 begins at 29 and row 1 at 27; the
        // point is in cell 5 + 1 = 6.
        QTest::newRow("another size") << QPoint(30, 27) << QSize(144, 52) << 6;
    }

    void gridHitTest()
    {
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(int, id);
        QCOMPARE(ChineseVerifyDialog::GridIdAt(pos, size), id);
    }

    void answerDigits_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<QString>("answer");
        QTest::newRow("one") << QList<int>{9} << 0 << "9";
        QTest::newRow("three, one taken back") << QList<int>{3, 7, 1} << 1 << "37";
        // The four places are full after 2468, so the 0 is dropped and does not replace the last
        // digit.
        QTest::newRow("fifth click changes nothing") << QList<int>{2, 4, 6, 8, 0} << 0 << "2468";
        // Two clicks and three deletes: the last delete finds nothing left to take back.
        QTest::newRow("all taken back") << QList<int>{5, 6} << 3 << "";
    }

    void answerDigits()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, deletes);
        QFETCH(QString, answer);
        ChineseVerifyDialog dialog(nullptr, 0);
        // The first value returns as the type in signal_get_result; the second is the mode, whose
        // looks modes() checks.
        dialog.SetRequestKind(2, 1);
        dialog.show();
        QSignalSpy answers(&dialog, &ChineseVerifyDialog::signal_get_result);
        for (int id : clicks)
            CaptchaClicks::Cell(dialog, id);
        for (int i = 0; i < deletes; ++i)
            QTest::mouseClick(dialog.findChild<ImageButton *>("delete_pic"), Qt::LeftButton);
        QCOMPARE(FilledPlaces(dialog), answer.size());

        // Return confirms like the button; it never accepts unchecked.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        if (answer.isEmpty()) {
            QCOMPARE(answers.size(), 0);
            QVERIFY(ErrorTip(dialog)->isVisible());
            QCOMPARE(ErrorTip(dialog)->text(), QStringLiteral("请选择下方文字输入验证码"));
        } else {
            // No owner is connected to give a verdict, so the dialog stays open and shows no
            // error.
            QCOMPARE(answers.size(), 1);
            QCOMPARE(answers[0], (QVariantList{answer, 2}));
            QVERIFY(!ErrorTip(dialog)->isVisible());
        }
    }

    void verdictRoundTrip()
    {
        CaptchaParent parent;
        // Counts are taken relative to this one, since the fake serves the other tests' dialogs
        // too.
        const int issued = m_captcha->ChallengesIssued();
        ChineseVerifyDialog dialog(&parent, 0);
        parent.dialog = &dialog;
        connect(
            &dialog, &ChineseVerifyDialog::signal_get_result, &parent, &CaptchaParent::OnAnswer);
        dialog.show();
        QCOMPARE(m_captcha->ChallengesIssued(), issued + 1);
        // The grid comes only to the session the picture opened.
        QVERIFY(
            !dialog.findChild<ImageButton *>("verify_code")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(
            !dialog.findChild<ImageButton *>("actual_code")->pixmap(Qt::ReturnByValue).isNull());

        const QString right = m_captcha->LastAnswer();
        QString wrong = right;
        std::reverse(wrong.begin(), wrong.end());
        CaptchaClicks::Choose(dialog, wrong);
        // The connection is direct, so the post and the verdict are over when the click returns
        // and the checks below need no waiting.
        CaptchaClicks::Confirm(dialog);
        QCOMPARE(parent.answers, QStringList{wrong + "/0"});
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so it is the visibility
        // check above that shows the refusal left it open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(ErrorTip(dialog)->isVisible());
        QCOMPARE(ErrorTip(dialog)->text(), QStringLiteral("验证码错误"));
        QCOMPARE(FilledPlaces(dialog), 0);
        QCOMPARE(m_captcha->ChallengesIssued(), issued + 2);

        // The refusal brought a new challenge, so the answer is read again; the one kept in right
        // belongs to the old picture.
        CaptchaClicks::Choose(dialog, m_captcha->LastAnswer());
        CaptchaClicks::Confirm(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("confirmText");
        QTest::newRow("login") << 0 << false << "登录";
        QTest::newRow("SMS code") << 1 << false << "获取手机验证码";
        QTest::newRow("account abnormal") << 2 << true << "确定";
        // A mode without a look of its own is shown like mode 2.
        QTest::newRow("any other mode") << 7 << true << "确定";
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, notice);
        QFETCH(QString, confirmText);
        // The second pass builds the dialog in the opposite layout, 2 for a mode without the
        // notice and 0 for one with it. SetRequestKind must then show or hide the notice and move
        // the rest itself.
        for (bool reused : {false, true}) {
            ChineseVerifyDialog dialog(nullptr, reused ? (notice ? 0 : 2) : mode);
            if (reused)
                dialog.SetRequestKind(0, mode);
            dialog.show();
            auto *warning = dialog.findChild<QLabel *>("warntip");
            auto *main = dialog.findChild<QWidget *>("widget_main");
            QCOMPARE(warning->isVisible(), notice);
            QCOMPARE(dialog.findChild<QPushButton *>("btn_confirm")->text(), confirmText);
            // The notice takes 65 pixels: the height grows from 360 to 425 and the main part moves
            // down from 1 to 66.
            QCOMPARE(dialog.height(), notice ? 360 + 65 : 360);
            QCOMPARE(main->y(), notice ? 66 : 1);
        }
    }
};

VYN_TEST_MAIN(TestChineseVerifyDialog)
#include "tst_chineseverifydialog.moc"
