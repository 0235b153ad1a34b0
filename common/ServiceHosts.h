#pragma once

#include <QString>

class QUrl;

// The one place that names the service's hosts. Defaults lie under a reserved
// example domain; VYN_MAIN_DOMAIN and VYN_TEST_DOMAIN override them.
namespace ServiceHosts {
// Host labels under the main domain, by role.
inline constexpr const char *kApi = "webapi";
inline constexpr const char *kPassport = "passport";
inline constexpr const char *kWeb = "www";
inline constexpr const char *kSecurityCentre = "safe";
inline constexpr const char *kQrCode = "qrcodeapi";
inline constexpr const char *kUploadBroker = "uplb";
inline constexpr const char *kCaptcha = "captchaapi";
inline constexpr const char *kOfflineTask = "lixian";
inline constexpr const char *kProApi = "proapi";
inline constexpr const char *kVip = "vip";
inline constexpr const char *kMessage = "msg";
inline constexpr const char *kUpdate = "update";
inline constexpr const char *kTranscode = "transcode";
inline constexpr const char *kThumbnail = "thumb";
// The video site, whose play pages carry a pick code.
inline constexpr const char *kVideo = "v";
// The website's other sections, opened from the main window's bars.
inline constexpr const char *kLife = "life";
inline constexpr const char *kFeedback = "feedback";
inline constexpr const char *kAlbum = "album";
inline constexpr const char *kVault = "vault";

QString MainDomain();
QString TestDomain();
// label + "." + main domain, for example "webapi.vyn.example".
QString Host(const char *label);
// "http://" + Host(label): addresses are written with the plain scheme and the
// HTTP client applies the HTTPS and environment switches.
QString Url(const char *label, const QString &path = QString());
// The switches of the client's settings: the test environment moves a
// service host into the test domain; otherwise HTTPS turns "http" into "https".
void ApplySwitches(QUrl *url, bool testEnvironment, bool https);
// The object-storage endpoint host of the service's region; VYN_OSS_ENDPOINT overrides it.
QString ObjectStorageEndpoint();
// The second domain of the play links and subtitle files the API hands out.
// It is not a service host: the login cookie never goes there.
// VYN_PLAY_DOMAIN overrides it.
QString PlayDomain();
// Whether a host is the main or test domain itself or lies under one of them.
bool IsServiceHost(const QString &host);
} // namespace ServiceHosts
