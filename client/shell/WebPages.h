#pragma once

#include <QString>

// The pages of the service's website that the main window's bars and panels
// open in the browser.
enum class WebPage {
    Messages,
    Feedback,
    AccountSettings,
    SocialHome,
    Music,
    Notice,
    Album,
    Credentials,
    Notes,
    Recently,
    VipHome,
    VipPurchase,
    VipInformation,
    PasswordChange,
    ProductHome,
    OnlineHelp,
    UserAgreement,
    PrivacyPolicy,
    MakerHome,
};

QString WebPageUrl(WebPage page);
// OpenUrl with the page's address and no extra text.
void OpenWebPage(WebPage page);
