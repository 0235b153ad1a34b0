// The website's pages that the main window's bars, panels and toolbox open,
// as the fake service answers them: each one a page whose title names the
// entry that opens it, so that the demo shows a page for every entry.
#include "client/shell/MoreToolWnd.h"
#include "client/shell/WebPages.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "testing/fakeservice/FakeDocumentRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <memory>

namespace {
constexpr int kWaitMs = 20000;
} // namespace

class TestWebPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void initTestCase()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // The music page's address is HTTPS.
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kWeb)}));
    }

    void cleanupTestCase() { m_api.reset(); }

    // The title names the entry; where two entries open one address, it
    // names both.
    void answersItsPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        const auto row = [](const char *name, WebPage page, const char *title) {
            QTest::newRow(name) << WebPageUrl(page) << QString::fromUtf8(title);
        };
        row("messages", WebPage::Messages, "消息");
        row("feedback", WebPage::Feedback, "意见反馈");
        row("account settings", WebPage::AccountSettings, "账号设置");
        row("social home", WebPage::SocialHome, "社交");
        row("music", WebPage::Music, "音乐");
        row("notice", WebPage::Notice, "净网2023 严打不良信息");
        row("album", WebPage::Album, "设备");
        row("credentials", WebPage::Credentials, "密档");
        row("notes", WebPage::Notes, "记录");
        row("recently", WebPage::Recently, "最近浏览");
        row("vip home", WebPage::VipHome, "扩容");
        row("vip purchase", WebPage::VipPurchase, "升级会员");
        row("vip information", WebPage::VipInformation, "会员特权");
        row("password change", WebPage::PasswordChange, "修改密码");
        row("product home", WebPage::ProductHome, "Vyn官网");
        row("online help", WebPage::OnlineHelp, "在线帮助");
        row("user agreement", WebPage::UserAgreement, "Vyn用户服务协议");
        row("privacy policy", WebPage::PrivacyPolicy, "Vyn隐私政策");
        row("maker home", WebPage::MakerHome, "关于我们");
        // The web host's root still answers the share's report page.
        QTest::newRow("the share's report page")
            << FakeDocumentRoutes::ReportPageUrl() << QStringLiteral("举报");
        // Every entry of the toolbox, as its buttons open them.
        MoreToolWnd toolbox(nullptr, nullptr);
        int entries = 0;
        for (CLabelButton *button : toolbox.findChildren<CLabelButton *>()) {
            const QString page = toolbox.PageOf(button);
            if (page.isEmpty())
                continue;
            ++entries;
            QTest::newRow(qPrintable(QStringLiteral("toolbox: ") + button->text()))
                << page << button->text();
        }
        QVERIFY(entries > 0);
    }

    void answersItsPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(url, QUrl::TolerantMode))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kWaitMs);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader)
                    .toString()
                    .startsWith(QLatin1String("text/html")));
        const QString page = QString::fromUtf8(reply->readAll());
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("<title>([^<]+)</title>")).match(page);
        QVERIFY2(match.hasMatch(), qPrintable(page));
        QVERIFY2(match.captured(1).contains(title), qPrintable(match.captured(1)));
    }
};

VYN_TEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
