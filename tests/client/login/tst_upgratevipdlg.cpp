/*
 * Checks the VIP upgrade dialog: its layout with and without a second button and body text, the
 * pages its buttons and links open, and its use by Requester as the VIP tip. A URL handler
 * registered with QDesktopServices diverts http pages into m_opened, so no browser starts and the
 * tests compare the recorded addresses. The buttons and labels inspected have no object names, so
 * the helpers find them by caption or by bold type.
 */
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/UserInfo.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"

#include <QDesktopServices>
#include <QLabel>

class TestUpgrateVipDlg : public QObject
{
    Q_OBJECT

    QStringList m_opened;
    // Filled from inside the modal dialog and compared after it has closed. It is cleared
    // beforehand, so an empty value means that the dialog did not come up.
    QString m_shownHeading;

    static QList<CLabelButton *> Buttons(CUpgrateVipDlg &dialog)
    {
        QList<CLabelButton *> buttons;
        for (CLabelButton *button : dialog.findChildren<CLabelButton *>()) {
            if (button->objectName().isEmpty()) // not the title bar's
                buttons << button;
        }
        return buttons;
    }

    static CLabelButton *ButtonNamed(CUpgrateVipDlg &dialog, const QString &text)
    {
        for (CLabelButton *button : Buttons(dialog)) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // The heading is the label in bold.
    static QLabel *Label(CUpgrateVipDlg &dialog, bool heading)
    {
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            // Leaves out CLabelButtons that the search returns and labels with an object name, so
            // that weight alone tells heading from body.
            if (!qobject_cast<CLabelButton *>(label) && label->objectName().isEmpty()
                && label->font().bold() == heading) {
                return label;
            }
        }
        return nullptr;
    }

public slots:
    // QDesktopServices calls the handler by name, so it has to be a slot. It is kept out of the
    // private slots because Qt Test would run it there as a test.
    void OpenInBrowser(const QUrl &url) { m_opened << url.toString(); }

private slots:
    void initTestCase()
    {
        // Keeps the expected addresses independent of the environment the test is started from.
        qunsetenv("VYN_MAIN_DOMAIN");
        SettingManager::GetInstance()->SetUseHttps(false);
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
        // The handler covers the http scheme alone, which is why HTTPS is switched off above.
        QDesktopServices::setUrlHandler("http", this, "OpenInBrowser");
    }

    // Empties the record before each row, so a comparison sees just the pages opened by that row.
    void init() { m_opened.clear(); }

    void layout_data()
    {
        QTest::addColumn<bool>("showSecond");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("upgrade");
        QTest::addColumn<QRect>("second"); // null: hidden
        // A single button is centred in the 500 pixel width: 140 + 220 / 2 = 250. Two buttons
        // cover 105 to 245 and 255 to 395, which leaves 10 between them and 105 on either side.
        QTest::newRow("one button, no text")
            << false << QString() << QRect(140, 330, 220, 30) << QRect();
        QTest::newRow("two buttons, a text")
            << true << "升级为年费VIP可获得额外赠送存储空间。" << QRect(255, 330, 140, 30)
            << QRect(105, 330, 140, 30);
    }

    void layout()
    {
        QFETCH(bool, showSecond);
        QFETCH(QString, text);
        QFETCH(QRect, upgrade);
        QFETCH(QRect, second);
        CUpgrateVipDlg dialog(nullptr, "存储空间不足", text, showSecond, QString());
        dialog.show();
        QCOMPARE(dialog.size(), QSize(500, 390));
        QCOMPARE(ButtonNamed(dialog, "升级VIP会员")->geometry(), upgrade);
        CLabelButton *secondButton = ButtonNamed(dialog, "购买体验VIP");
        QCOMPARE(secondButton->isVisible(), !second.isNull());
        if (!second.isNull())
            QCOMPARE(secondButton->geometry(), second);

        QLabel *heading = Label(dialog, true);
        QLabel *body = Label(dialog, false);
        QCOMPARE(heading->text(), QStringLiteral("存储空间不足"));
        QCOMPARE(body->isVisible(), !text.isEmpty());
        if (text.isEmpty()) {
            // The heading fills the band down to the buttons.
            QCOMPARE(heading->geometry(), QRect(1, 190, 498, 140));
            return;
        }
        QCOMPARE(heading->geometry(), QRect(1, 190, 498, GetAppFontHeight() + 15));
        // QRect::bottom() is top + height - 1. With a font height of 16 the heading is 31 high and
        // its bottom is 220, so the text starts at 235 and is 330 - 235 - 10 = 85 high, ending 10
        // above the buttons.
        const int textTop = heading->geometry().bottom() + 15;
        QCOMPARE(body->geometry(), QRect(80, textTop, 340, 330 - textTop - 10));
        // Looks for the text inside the label's content, which leaves room for markup around it.
        QVERIFY(body->text().contains(text));
    }

    void purchasePage_data()
    {
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("page");
        // An empty second text gives that button its trial caption. The caption passed in also
        // decides the page: the space card leads to the coupons instead of the privilege card.
        QTest::newRow("upgrade opens the VIP root") << ""
                                                    << "升级VIP会员"
                                                    << "http://vip.vyn.example/";
        QTest::newRow("trial VIP opens the privilege card")
            << ""
            << "购买体验VIP"
            << "http://vip.vyn.example/?ct=order&ac=buyspace&bus_type=privilege_card&card_type=104";
        QTest::newRow("space card opens the coupons")
            << "购买空间卡"
            << "购买空间卡"
            << "http://vip.vyn.example/order/mycoupon/?t=space";
    }

    void purchasePage()
    {
        QFETCH(QString, secondText);
        QFETCH(QString, click);
        QFETCH(QString, page);
        CUpgrateVipDlg dialog(
            nullptr, "使用该功能，请升级至VIP进行体验", QString(), true, secondText);
        dialog.show();
        QTest::mouseClick(ButtonNamed(dialog, click), Qt::LeftButton);
        // Comparing the whole list also proves that one click opens one page.
        QCOMPARE(m_opened, QStringList{page});
        QVERIFY(dialog.isVisible()); // it stays open
    }

    void linkInText()
    {
        const QString link = "http://vip.vyn.example/?ct=info&ac=information&tab=review";
        CUpgrateVipDlg dialog(
            nullptr,
            "使用该功能，请升级至VIP进行体验",
            QString("请阅读<a href=\"%1\">《在线预览视频特权》</a>介绍").arg(link),
            false,
            QString());
        // The signal is emitted directly, which spares the test from finding where the link is
        // drawn.
        emit Label(dialog, false)->linkActivated(link);
        QCOMPARE(m_opened, QStringList{link});
    }

    void shownByTheVipTip()
    {
        // Requester reaches the dialog through this function pointer, so it must be set before the
        // tip is asked for. It is set back to null at the end because the Requester instance is
        // shared.
        Requester::SetUpgradeVipDialog(&CUpgrateVipDlg::Run);
        DataCenter::GetInstance()->SetUserInfo(UserInfo(), false, true); // no VIP
        m_shownHeading.clear();
        // Arranged before the tip is requested, since that call does not return until the dialog
        // is closed; the callback notes the heading and rejects the dialog.
        DialogTest::WhenModal<CUpgrateVipDlg>([this](CUpgrateVipDlg *dialog) {
            m_shownHeading = Label(*dialog, true)->text();
            dialog->reject();
        });
        QVERIFY(!Requester::GetInstance()->ShowArchiveVipTip(nullptr));
        QCOMPARE(m_shownHeading, QStringLiteral("使用该功能，请升级至VIP进行体验"));
        Requester::SetUpgradeVipDialog(nullptr);
    }
};

VYN_TEST_MAIN(TestUpgrateVipDlg)
#include "tst_upgratevipdlg.moc"
