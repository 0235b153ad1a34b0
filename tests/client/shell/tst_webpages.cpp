// The website's pages that the signed-in client opens, as the fake service
// answers them: the main window's bars, panels and toolbox, and the help,
// appeal, VIP and agreement pages of its other windows. Each one a page whose
// title names the entry that opens it, so that the demo shows a page for
// every entry.
#include "client/api/Requester.h"
#include "client/api/ShareRequests.h"
#include "client/browser/FileSystemUI.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/TransferCodes.h"
#include "client/share/ShareFileDialog.h"
#include "client/shell/MoreToolWnd.h"
#include "client/shell/WebPages.h"
#include "client/transferui/CLinkTaskListView.h"
#include "client/transferui/CTransferDetailView.h"
#include "client/transferui/QuotaDetailWidget.h"
#include "client/widgets/CTipDialog.h"
#include "common/AppealLink.h"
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
// Upper limit for one reply in milliseconds (20 s), not a fixed delay: the wait in answersItsPage
// ends as soon as the reply has finished.
constexpr int kWaitMs = 20000;
} // namespace

// Two table-driven tests over one fake service. answersItsPage fetches every address and looks
// into the page's title; appealAddresses only compares text. Qt Test runs initTestCase first, then
// each _data slot before the test of the same name.
class TestWebPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

private slots:
    void initTestCase()
    {
        // A failed check in this slot makes Qt Test skip the tests, so no row waits for a service
        // that is not there.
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
        // Column names and types must match the QFETCH lines of answersItsPage, and each row
        // streams its values in this order.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        // For entries that WebPageUrl knows by enum value. The titles are UTF-8 literals, hence
        // fromUtf8.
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
        // Counts the buttons that gave a row, so that a toolbox yielding none fails instead of
        // quietly testing nothing.
        int entries = 0;
        // findChildren searches the whole tree below the toolbox, so buttons inside nested panels
        // are found too.
        for (CLabelButton *button : toolbox.findChildren<CLabelButton *>()) {
            const QString page = toolbox.PageOf(button);
            if (page.isEmpty())
                continue;
            ++entries;
            // The button's own text is the title expected, so a renamed button needs a page whose
            // title holds the new text.
            QTest::newRow(qPrintable(QStringLiteral("toolbox: ") + button->text()))
                << page << button->text();
        }
        // A failure here returns from the data function, so the rows below would not be added
        // either.
        QVERIFY(entries > 0);
        // The other windows' pages, as their own builders write them.
        const auto other = [](const char *name, const QString &url, const char *title) {
            // Same as row above, but for a finished address, since these builders are not reached
            // through WebPage.
            QTest::newRow(name) << url << QString::fromUtf8(title);
        };
        other("offline quota help", QuotaDetailWidget::HelpUrl(), "离线下载配额");
        // The upload ids are passed without a leading '&', while the download argument below
        // brings its own; appealAddresses_data shows both joined.
        other("upload appeal",
              CTransferDetailView::AppealUrl(TRANSFER_UPLOAD, QStringLiteral("want_appeal_ids=12")),
              "上传申诉");
        other("download appeal",
              CTransferDetailView::AppealUrl(TRANSFER_DOWNLOAD, QStringLiteral("&source_key=k9")),
              "下载申诉");
        other("offline task appeal",
              CLinkTaskListView::AppealUrl(QStringLiteral("abc123")),
              "离线任务申诉");
        other("share appeal", ShareFileDialog::AppealUrl(QStringLiteral("snap_1")), "分享申诉");
        other("share report",
              ShareFileDialog::ReportUrl(QStringLiteral("77"), QStringLiteral("snap_1")),
              "举报");
        other("extract appeal", CTipDialog::AppealUrl(7), "在线解压申诉");
        other("preview appeal",
              PreviewAppealUrl(QStringLiteral("&file_id=f1&sha1=s1&appeal_unique_ids=u1&label=l")),
              "预览申诉");
        other("security key", FileSystemUI::SecurityKeyPage(), "设置安全密钥");
        // The VIP box's 购买空间卡 and a transfer row's 扩容 open one page.
        other("space card", CUpgrateVipDlg::SpaceCardPage(), "购买空间卡");
        // The same address as the row before with another expected text, so the one title has to
        // hold both.
        other("a transfer row's space link", CUpgrateVipDlg::SpaceCardPage(), "扩容");
        other("trial VIP", CUpgrateVipDlg::TrialVipPage(), "购买体验VIP");
        other("video preview privilege", Requester::VideoPrivilegePage(), "在线预览视频特权");
        other("share agreement", ShareRequests::AgreementUrl(), "Vyn用户分享服务协议");
    }

    // Each window's appeal page, byte for byte: the service reads the query as
    // it is written, so a shared builder must keep every address.
    void appealAddresses_data()
    {
        // url is what the window's builder returns, address the text it has to equal.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        // Only the host comes from ServiceHosts; the scheme, path and query are spelled out, so a
        // change in a builder shows up here.
        const QString web = QStringLiteral("http://") + ServiceHosts::Host(ServiceHosts::kWeb);
        const auto row = [&web](const char *name, const QString &url, const char *path) {
            QTest::newRow(name) << url << web + QString::fromUtf8(path);
        };
        row("upload",
            CTransferDetailView::AppealUrl(TRANSFER_UPLOAD, QStringLiteral("want_appeal_ids=12")),
            "/?ct=public_share&ac=appeal&showType=uploadBatch&want_appeal_ids=12");
        // The comma arrives already encoded as %2C and has to stay so: encoding it a second time
        // would give %252C.
        row("upload, several ids",
            CTransferDetailView::AppealUrl(TRANSFER_UPLOAD,
                                           QStringLiteral("want_appeal_ids=1%2C2")),
            "/?ct=public_share&ac=appeal&showType=uploadBatch&want_appeal_ids=1%2C2");
        row("download",
            CTransferDetailView::AppealUrl(TRANSFER_DOWNLOAD, QStringLiteral("&source_key=k9")),
            "/?ct=public_share&ac=appeal&source=3&source_key=k9");
        // Here the builder does the encoding: "abc 1&2" becomes abc%201%262. Left raw, the '&'
        // would end info_hash after "abc 1".
        row("offline task",
            CLinkTaskListView::AppealUrl(QStringLiteral("abc 1&2")),
            "/?ct=public_share&ac=appeal&showType=offlineDownload&info_hash=abc%201%262");
        // The builder writes source_key itself from the bare id, whereas the download row passes
        // that parameter in ready made; source is 4 here and 3 there.
        row("share",
            ShareFileDialog::AppealUrl(QStringLiteral("snap_1")),
            "/?ct=public_share&ac=appeal&source=4&source_key=snap_1");
        row("extraction",
            CTipDialog::AppealUrl(7),
            "/?ct=public_share&ac=appeal&showType=yunUnzip&extract_id=7");
        // The argument starts with its own '&' and follows showType=preview unchanged, its four
        // parameters in the order given.
        row("preview",
            PreviewAppealUrl(QStringLiteral("&file_id=f1&sha1=s1&appeal_unique_ids=u1&label=l")),
            "/?ct=public_share&ac=appeal&showType=preview&file_id=f1&sha1=s1&appeal_unique_ids=u1"
            "&label=l");
    }

    // Compares plain strings and sends no request. Going through QUrl could hide a difference in
    // encoding, which is just what these rows are to catch.
    void appealAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, address);
        QCOMPARE(url, address);
    }

    // Follows one address from request to title. The checks run from the general to the
    // particular, so the first that fails tells how far the answer got.
    void answersItsPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        // Declared before the reply, so that the reply is destroyed first, also when a failed
        // check returns early.
        QNetworkAccessManager manager;
        // Qt leaves deleting the reply to the caller, hence the unique_ptr. TolerantMode lets QUrl
        // encode a character such as a space instead of rejecting the address.
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(url, QUrl::TolerantMode))));
        // Runs the event loop while it waits; without that the request would make no progress.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kWaitMs);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // error() reports 4xx and 5xx answers, but another success code such as 204 would pass it,
        // so the status is checked by itself.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Only the start is compared, because the header may go on with a charset.
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader)
                    .toString()
                    .startsWith(QLatin1String("text/html")));
        const QString page = QString::fromUtf8(reply->readAll());
        // The pattern wants at least one character, so an empty title counts as none; the check
        // below then prints the whole page.
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("<title>([^<]+)</title>")).match(page);
        QVERIFY2(match.hasMatch(), qPrintable(page));
        // contains, not equality: a title may name two entries, as the space card's page does for
        // 购买空间卡 and 扩容.
        QVERIFY2(match.captured(1).contains(title), qPrintable(match.captured(1)));
    }
};

VYN_TEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
