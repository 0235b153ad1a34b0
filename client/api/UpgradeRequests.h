#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the update host offers.
struct VersionInfo
{
    QString version_code;
    QString version_url;
    qint64 version_size = 0;
    QString version_desc;
    uint8_t version_type = 0;
    // Not in every reply: when present the installer must have this digest.
    QString version_sha256;
};

// The version check on the update host without a window.
namespace UpgradeRequests {
// The check's address at a time, signed with the update salt setting.
QString CheckUrl(qint64 unixSeconds);
// One GET of the check at that time; true when an offer was read into *info.
bool QueryVersion(qint64 unixSeconds, VersionInfo *info);
// An offer: true with its fields when "state" is true; a refusal or no JSON
// false, *info untouched.
bool ParseVersionReply(const QByteArray &reply, VersionInfo *info);
} // namespace UpgradeRequests
