#include "WebPages.h"

#include "client/widgets/DesktopLinks.h"
#include "common/ServiceHosts.h"

namespace {
// Names the calling frame to the feedback page.
const char *const kFeedbackFrame = "/feedback/main?frame=client";

QString Https(const char *label, const QString &path)
{
    QString url = ServiceHosts::Url(label, path);
    return url.replace(0, 4, QStringLiteral("https"));
}
} // namespace

QString WebPageUrl(WebPage page)
{
    using namespace ServiceHosts;
    switch (page) {
    case WebPage::Messages:
        return Url(kMessage, QStringLiteral("/?ac=chat"));
    case WebPage::Feedback:
        return Url(kFeedback, QString::fromLatin1(kFeedbackFrame));
    case WebPage::AccountSettings:
        return Url(kWeb, QStringLiteral("/?mode=my_set"));
    case WebPage::SocialHome:
        return Url(kWeb, QStringLiteral("/home/"));
    case WebPage::Music:
        return Https(kWeb, QStringLiteral("/?ct=music#"));
    case WebPage::Notice:
        return Url(kWeb, QStringLiteral("/Vyn/notice.html"));
    case WebPage::Album:
        return Url(kAlbum, QStringLiteral("/"));
    case WebPage::Credentials:
        return Url(kVault, QStringLiteral("/#/"));
    case WebPage::Notes:
        return Url(kWeb, QStringLiteral("/?mode=note"));
    case WebPage::Recently:
        return Url(kLife, QStringLiteral("/lifetime?mode=lifeindex"));
    case WebPage::VipHome:
        return Url(kVip, QStringLiteral("/"));
    case WebPage::VipPurchase:
        return Url(kVip, QStringLiteral("/?ac=buy"));
    case WebPage::VipInformation:
        return Url(kVip, QStringLiteral("/?ac=privilege"));
    case WebPage::PasswordChange:
        return Url(kWeb, QStringLiteral("/?nav=safe&open=change_passwds&mode=my_set"));
    case WebPage::ProductHome:
        return Url(kWeb, QStringLiteral("/Vyn"));
    case WebPage::OnlineHelp:
        return Url(kFeedback, QStringLiteral("/feedback/main"));
    case WebPage::UserAgreement:
        return Url(kWeb, QStringLiteral("/agreement.html"));
    case WebPage::PrivacyPolicy:
        return Url(kWeb, QStringLiteral("/privacy.html"));
    case WebPage::MakerHome:
        return Url(kWeb, QStringLiteral("/5/"));
    }
    return QString();
}

void OpenWebPage(WebPage page)
{
    OpenUrl(WebPageUrl(page), QString());
}
